// Functions kept for compatibility with clients written for other printers: they send
// nothing, open nothing and change no state. Most still log their call; the frameless
// ones at the end log nothing and read none of their arguments.
#include "velpra.h"
#include "velpra/api/call_frame.h"
#include "velpra/api/call_lock.h"

using namespace velpra;

// An alias names its target by the symbol the compiler gave it, and 32-bit Windows gives a
// stdcall function its argument bytes after an "@". It takes over what the compiler knows of
// the body (that it cannot throw), as an alias must promise no less than its target.
// Clang (the fuzzing build) has no `copy` attribute; its aliases need none.
#if defined(__clang__)
#define BODY_ATTRIBUTES_OF(body)
#else
#define BODY_ATTRIBUTES_OF(body) , copy(body)
#endif
#if defined(_WIN32) && defined(__i386__)
#define SAME_BODY_AS(body, argumentBytes) __attribute__((alias(#body "@" #argumentBytes) BODY_ATTRIBUTES_OF(body)))
#else
#define SAME_BODY_AS(body, argumentBytes) __attribute__((alias(#body) BODY_ATTRIBUTES_OF(body)))
#endif

extern "C" {

int VELPRA_CALL AbrePorta(const char* a, const char* b) {
  const CallLock callLock;
  LogCallName("AbrePorta");
  const LoggedText ta = ShowText(a), tb = ShowText(b);
  LogCallArgs("HLI {\"%.*s\", \"%.*s\"}", ta.length, ta.text, tb.length, tb.text);
  return LogCallResult(1);
}

int VELPRA_CALL AcionaGaveta(void) {
  const CallLock callLock;
  LogCallName("AcionaGaveta");
  return LogCallResult(1);
}

int VELPRA_CALL AvancaPapel(int lines) {
  const CallLock callLock;
  LogCallName("AvancaPapel");
  LogCallArgs("HLI {\"%d\"}", lines);
  return LogCallResult(1);
}

int VELPRA_CALL CortaPapel(void) {
  const CallLock callLock;
  LogCallName("CortaPapel");
  return LogCallResult(1);
}

static int FixedWithText(const char* name, const char* text, int result) {
  const CallLock callLock;
  LogCallName(name);
  const LoggedText t = ShowText(text);
  LogCallArgs("HLI {\"%.*s\"}", t.length, t.text);
  return LogCallResult(result);
}

int VELPRA_CALL Define1NVBitmap(const char* path) { return FixedWithText("Define1NVBitmap", path, 1); }
int VELPRA_CALL DefineDLBitmap(const char* path) { return FixedWithText("DefineDLBitmap", path, 1); }
int VELPRA_CALL VerificaEstadoResumido(const char* text) { return FixedWithText("VerificaEstadoResumido", text, 1); }
int VELPRA_CALL ImprimeCodigoBarrasISBN(const char* data) { return FixedWithText("ImprimeCodigoBarrasISBN", data, -1); }
int VELPRA_CALL ImprimeCodigoBarrasMSI(const char* data) { return FixedWithText("ImprimeCodigoBarrasMSI", data, -1); }
int VELPRA_CALL ImprimeCodigoBarrasPLESSEY(const char* data) {
  return FixedWithText("ImprimeCodigoBarrasPLESSEY", data, -1);
}

// The second argument is ignored and not logged.
int VELPRA_CALL DefineNVBitmap(int count, int) {
  const CallLock callLock;
  LogCallName("DefineNVBitmap");
  LogCallArgs("HLI {\"%d\"}", count);
  return LogCallResult(1);
}

int VELPRA_CALL ImprimeBitmap(const char* path, int mode) {
  const CallLock callLock;
  LogCallName("ImprimeBitmap");
  const LoggedText t = ShowText(path);
  LogCallArgs("HLI {\"%.*s\", \"%d\"}", t.length, t.text, mode);
  return LogCallResult(1);
}

int VELPRA_CALL ImprimeCodigoBarras(int a, int b, int c, int d, int e, const char* data) {
  const CallLock callLock;
  LogCallName("ImprimeCodigoBarras");
  const LoggedText t = ShowText(data);
  LogCallArgs("HLI {\"%d\", \"%d\", \"%d\", \"%d\", \"%d\", \"%.*s\"}", a, b, c, d, e, t.length, t.text);
  return LogCallResult(1);
}

int VELPRA_CALL ImprimeLogo(int a, int b) {
  const CallLock callLock;
  LogCallName("ImprimeLogo");
  LogCallArgs("HLI {\"%d\", \"%d\"}", a, b);
  return LogCallResult(1);
}

int VELPRA_CALL PrintDLBitmap(int mode) {
  const CallLock callLock;
  LogCallName("PrintDLBitmap");
  LogCallArgs("HLI {\"%d\"}", mode);
  return LogCallResult(1);
}

int VELPRA_CALL PrintNVBitmap(int number, int mode) {
  const CallLock callLock;
  LogCallName("PrintNVBitmap");
  LogCallArgs("HLI {\"%d\", \"%d\"}", number, mode);
  return LogCallResult(1);
}

int VELPRA_CALL SelectDithering(int mode) {
  const CallLock callLock;
  LogCallName("SelectDithering");
  LogCallArgs("HLI {\"%d\"}", mode);
  return LogCallResult(1);
}

// Without a frame: one body for each group of names, which are aliases of it, so every name
// of a group is the same address in the export table.
int VELPRA_CALL FramelessWithOneArgument(int);
int VELPRA_CALL FramelessWithTwoArguments(int, int);
int VELPRA_CALL FramelessWithoutArguments(void);
int VELPRA_CALL FramelessWithOneArgument(int) { return 1; }
int VELPRA_CALL FramelessWithTwoArguments(int, int) { return 1; }
int VELPRA_CALL FramelessWithoutArguments(void) { return 1; }

int VELPRA_CALL AjustaLarguraPapel(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL AtualizaFirmware(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL ConfiguraModeloImpressora(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL ConfiguraTamanhoExtrato(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL EsperaImpressao(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL HabilitaEsperaImpressao(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL HabilitaExtratoLongo(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL HabilitaPresenterRetratil(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL IoControl(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL ProgramaPresenterRetratil(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL SelecionaQualidadeImpressao(int) SAME_BODY_AS(FramelessWithOneArgument, 4);
int VELPRA_CALL AutenticaDoc(int, int) SAME_BODY_AS(FramelessWithTwoArguments, 8);
int VELPRA_CALL CaracterGrafico(int, int) SAME_BODY_AS(FramelessWithTwoArguments, 8);
int VELPRA_CALL DocumentInserted(void) SAME_BODY_AS(FramelessWithoutArguments, 0);
int VELPRA_CALL PrinterReset(void) SAME_BODY_AS(FramelessWithoutArguments, 0);
int VELPRA_CALL VerificaPapelPresenter(void) SAME_BODY_AS(FramelessWithoutArguments, 0);

}  // extern "C"
