// Bar codes and two-dimensional symbols.
#include "velpra.h"
#include "velpra/api/call_frame.h"
#include "velpra/api/call_lock.h"
#include "velpra/commands/commands.h"

using namespace velpra;

namespace {

constexpr int kRefused = -2;  // an argument out of range, too much data or no settings

// Turns the outcome of the work into the client's number: 1 printed, -2 refused, 0 not printed.
// The switch has no default, so a compiler that checks enum switches can point out a SymbolResult
// added later; without a case of its own it would come out as 0.
int SymbolCode(SymbolResult result) {
  switch (result) {
    case SymbolResult::Printed:
      return 1;
    case SymbolResult::Refused:
      return kRefused;
    case SymbolResult::NotPrinted:
      break;
  }
  return 0;
}

// Shared body of the exports that take only the data. The lock is declared first, so it is
// released last, after the result line is written. A null `data` is logged as "(null)" but reaches
// PrintBarcode as an empty text.
int PrintOne(const char* name, Symbology symbology, const char* data) {
  const CallLock callLock;
  LogCallName(name);
  const LoggedText t = ShowText(data);
  // "%.*s" takes the length as an int just before the pointer. A text too long for the line buffer
  // is cut in the log only; PrintBarcode still gets the caller's whole text.
  LogCallArgs("HLI {\"%.*s\"}", t.length, t.text);
  return LogCallResult(SymbolCode(PrintBarcode(gDevice, symbology, OrEmpty(data))));
}

}  // namespace

extern "C" {

int VELPRA_CALL ConfiguraCodigoBarras(int height, int moduleWidth, int hriPosition, int fourth, int fifth) {
  const CallLock callLock;
  LogCallName("ConfiguraCodigoBarras");
  LogCallArgs("HLI {\"%d\",\"%d\",\"%d\",\"%d\",\"%d\"}", height, moduleWidth, hriPosition, fourth, fifth);
  // A failure here is -2, not 0: this export has no "not printed" outcome.
  return LogCallResult(ConfigureBarcodes(gDevice, height, moduleWidth, hriPosition, fourth, fifth) ? 1 : kRefused);
}

int VELPRA_CALL ImprimeCodigoBarrasUPCA(const char* d) {
  return PrintOne("ImprimeCodigoBarrasUPCA", Symbology::UpcA, d);
}
int VELPRA_CALL ImprimeCodigoBarrasUPCE(const char* d) {
  return PrintOne("ImprimeCodigoBarrasUPCE", Symbology::UpcE, d);
}
int VELPRA_CALL ImprimeCodigoBarrasEAN13(const char* d) {
  return PrintOne("ImprimeCodigoBarrasEAN13", Symbology::Ean13, d);
}
int VELPRA_CALL ImprimeCodigoBarrasEAN8(const char* d) {
  return PrintOne("ImprimeCodigoBarrasEAN8", Symbology::Ean8, d);
}
int VELPRA_CALL ImprimeCodigoBarrasCODE39(const char* d) {
  return PrintOne("ImprimeCodigoBarrasCODE39", Symbology::Code39, d);
}
int VELPRA_CALL ImprimeCodigoBarrasITF(const char* d) { return PrintOne("ImprimeCodigoBarrasITF", Symbology::Itf, d); }
int VELPRA_CALL ImprimeCodigoBarrasCODABAR(const char* d) {
  return PrintOne("ImprimeCodigoBarrasCODABAR", Symbology::Codabar, d);
}
int VELPRA_CALL ImprimeCodigoBarrasCODE93(const char* d) {
  return PrintOne("ImprimeCodigoBarrasCODE93", Symbology::Code93, d);
}
int VELPRA_CALL ImprimeCodigoBarrasCODE128(const char* d) {
  return PrintOne("ImprimeCodigoBarrasCODE128", Symbology::Code128, d);
}

int VELPRA_CALL ImprimeCodigoBarrasPDF417(int errorLevel, int rowHeight, int moduleWidth, int columns,
                                          const char* data) {
  const CallLock callLock;
  LogCallName("ImprimeCodigoBarrasPDF417");
  const LoggedText t = ShowText(data);
  // No space follows the commas here, while ImprimeCodigoQRCODE writes one after each; a tool that
  // reads the log has to accept both.
  LogCallArgs("HLI {\"%d\",\"%d\",\"%d\",\"%d\",\"%.*s\"}", errorLevel, rowHeight, moduleWidth, columns, t.length,
              t.text);
  return LogCallResult(SymbolCode(PrintPdf417(gDevice, errorLevel, rowHeight, moduleWidth, columns, OrEmpty(data))));
}

int VELPRA_CALL ImprimeCodigoQRCODE(int errorLevel, int moduleSize, int third, int fourth, int fifth,
                                    const char* data) {
  const CallLock callLock;
  LogCallName("ImprimeCodigoQRCODE");
  const LoggedText t = ShowText(data);
  LogCallArgs("HLI {\"%d\", \"%d\", \"%d\", \"%d\", \"%d\", \"%.*s\"}", errorLevel, moduleSize, third, fourth, fifth,
              t.length, t.text);
  // All five numbers are handed on as received, and the result goes through SymbolCode, so a
  // refusal (-2) stays distinct from a symbol not printed (0).
  return LogCallResult(SymbolCode(PrintQrCode(gDevice, errorLevel, moduleSize, third, fourth, fifth, OrEmpty(data))));
}

}  // extern "C"
