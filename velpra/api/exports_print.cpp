// Text, paper, pass-through and images.
#include "velpra.h"
#include "velpra/api/call_frame.h"
#include "velpra/api/call_lock.h"
#include "velpra/commands/commands.h"
#include "velpra/tags/print_tagged_text.h"

using namespace velpra;

extern "C" {

int VELPRA_CALL ImprimeTexto(const char* text) {
  const CallLock callLock;
  LogCallName("ImprimeTexto");
  const LoggedText t = ShowText(text);
  LogCallArgs("HLI {\"%.*s\"}", t.length, t.text);
  // A null text is logged as "(null)" and then printed as an empty one, so the result is whatever
  // PrintText reports for that.
  return LogCallResult(PrintText(gDevice, OrEmpty(text)) ? 1 : 0);
}

int VELPRA_CALL ImprimeTextoTag(const char* text) {
  const CallLock callLock;
  LogCallName("ImprimeTextoTag");
  const LoggedText t = ShowText(text);
  LogCallArgs("HLI {\"%.*s\"}", t.length, t.text);
  return LogCallResult(PrintTaggedText(gDevice, OrEmpty(text)) ? 1 : 0);
}

int VELPRA_CALL FormataTX(const char* text, int fontB, int noEffect, int underline, int doubleWidth, int bold) {
  const CallLock callLock;
  LogCallName("FormataTX");
  const LoggedText t = ShowText(text);
  LogCallArgs("HLI {\"%.*s\",\"%d\",\"%d\",\"%d\",\"%d\",\"%d\"}", t.length, t.text, fontB, noEffect, underline,
              doubleWidth, bold);
  // The five numbers are passed on as they came, `noEffect` included; nothing is checked or turned
  // into a bool at this level.
  return LogCallResult(PrintFormatted(gDevice, OrEmpty(text), fontB, noEffect, underline, doubleWidth, bold) ? 1 : 0);
}

// The bytes need not hold a zero: the argument line shows them up to the first zero byte
// and never past the count.
int VELPRA_CALL ComandoTX(const char* bytes, int count) {
  const CallLock callLock;
  LogCallName("ComandoTX");
  // The log can show less than is sent: for the bytes 1B 40 00 41 and a count of 4 it shows the
  // first two, while PassThrough is given all four. A count of zero or less shows an empty text.
  const LoggedText t = ShowText(bytes, count);
  LogCallArgs("HLI {\"%.*s\", \"%d\"}", t.length, t.text, count);
  // OrEmpty would not do here: an empty text has one readable byte, and PassThrough is told to
  // expect `count` of them. The null is already logged as "(null)" by now.
  if (bytes == nullptr) return LogCallResult(0);
  return LogCallResult(PassThrough(gDevice, reinterpret_cast<const uint8_t*>(bytes), count) ? 1 : 0);
}

int VELPRA_CALL AcionaGuilhotina(int loggedOnly) {
  const CallLock callLock;
  LogCallName("AcionaGuilhotina");
  LogCallArgs("HLI {\"%d\"}", loggedOnly);
  // The argument goes no further than the log; CutPaper is given the device alone.
  return LogCallResult(CutPaper(gDevice) ? 1 : 0);
}

int VELPRA_CALL ImprimeBmpEspecial(const char* bmpPath, int a, int b, int c) {
  const CallLock callLock;
  LogCallName("ImprimeBmpEspecial");
  const LoggedText t = ShowText(bmpPath);
  LogCallArgs("HLI {\"%.*s\", \"%d\", \"%d\", \"%d\"}", t.length, t.text, a, b, c);
  // Only the path reaches the work; `a`, `b` and `c` end in the argument line.
  return LogCallResult(PrintBmpSpecial(gDevice, OrEmpty(bmpPath)) ? 1 : 0);
}

}  // extern "C"
