#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"
#include "velpra.h"

namespace velpra::cli {
namespace {

// Files larger than this are refused rather than read into memory; no receipt comes near.
constexpr long kMaxFileBytes = 64L << 20;

bool IsComPort(const std::string& port) { return port.compare(0, 3, "COM") == 0 || port.compare(0, 3, "com") == 0; }

int Finish(int code) {
  FechaPorta();
  return code;
}

const char* PaperWords(unsigned block1) {
  const bool out = (block1 & 0x08) != 0, near = (block1 & 0x40) != 0;
  if (out) return near ? "out (the sensors show near end and end)" : "out";
  return near ? "near its end" : "present";
}

}  // namespace

int ReadInput(const std::string& path, std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "velpra: %s: cannot be read (%s)\n", path.c_str(), std::strerror(errno));
    return kInputFile;
  }
  content.clear();
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    content.append(buffer, got);
    if (static_cast<long>(content.size()) > kMaxFileBytes) {
      std::fclose(f);
      std::fprintf(stderr, "velpra: %s: larger than %ld MiB, not sent\n", path.c_str(), kMaxFileBytes >> 20);
      return kInputFile;
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    std::fprintf(stderr, "velpra: %s: read error\n", path.c_str());
    return kInputFile;
  }
  return kOk;
}

// A failed IniciaPorta leaves the connection open when the printer only failed to answer,
// so FechaPorta then tells a silent printer from a missing one.
int OpenPrinter(const Invocation& inv) {
  const std::string& port = inv.args[0];
  // The library opens a COM port only at a speed stored beforehand.
  if (IsComPort(port)) ConfiguraTaxaSerial(inv.baud);
  if (IniciaPorta(port.c_str()) == 1) return kOk;
  if (FechaPorta() == 1) {
    std::fprintf(stderr, "velpra: %s opened, but the printer did not answer the status request\n", port.c_str());
    return kSilentPrinter;
  }
  std::fprintf(stderr, "velpra: no printer at %s: the port could not be opened\n", port.c_str());
  return kNoPrinter;
}

// Nothing more is needed before closing a COM port: the library never purges bytes a write
// reported as sent, also where a write ends before they have left the port.
int ClosePrinter(const Invocation&, int code) { return Finish(code); }

int RunStatus(const Invocation& inv) {
  const std::string& port = inv.args[0];
  const int open = OpenPrinter(inv);
  if (open != kOk) return open;
  const int status = Le_Status();
  const int drawer = Le_Status_Gaveta();
  char block[8] = {};
  LeituraStatusEstendido(block);
  const unsigned b1 = static_cast<unsigned char>(block[1]);
  std::printf("port:    %s, the printer answers\n", port.c_str());
  if (status == 0) {
    std::printf("status:  no answer to the status requests (Le_Status 0)\n");
    return Finish(kSilentPrinter);
  }
  const bool coverOpen = status == kStatusCoverOpen;
  std::printf("paper:   %s (Le_Status %d)\n", PaperWords(b1), status);
  std::printf("cover:   %s\n", coverOpen ? "open" : "closed");
  std::printf("drawer:  sensor %s (Le_Status_Gaveta %d)\n", drawer == 2 ? "high" : "low", drawer);
  std::printf("codes:   extended status %02X %02X %02X %02X %02X\n", static_cast<unsigned char>(block[0]), b1,
              static_cast<unsigned char>(block[2]), static_cast<unsigned char>(block[3]),
              static_cast<unsigned char>(block[4]));
  int code = kOk;
  if (coverOpen) {
    code = kCoverOpen;
  } else if (status == kStatusPaperEnd) {
    code = kPaperOut;
  } else if (status == kStatusPaperNearEnd) {
    code = kPaperNearEnd;
  }
  std::printf("state:   %s\n", code == kOk             ? "ready"
                               : code == kPaperNearEnd ? "ready, paper near its end"
                                                       : "not ready");
  return Finish(code);
}

namespace {

// Both kinds of text go to the library as a C string, which ends at the first NUL: a file
// holding one is refused rather than printed in part.
int PrintTextFile(const Invocation& inv, const char* kind, const char* call, decltype(&ImprimeTexto) print) {
  std::string text;
  if (int code = ReadInput(inv.args[1], text)) return code;
  if (text.find('\0') != std::string::npos) {
    std::fprintf(stderr, "velpra: %s holds a NUL byte; %s ends there. Use 'velpra raw' for bytes\n",
                 inv.args[1].c_str(), kind);
    return kInputFile;
  }
  if (int code = OpenPrinter(inv)) return code;
  // ImprimeTexto prints a text of any length whole, in one ready check.
  const int result = print(text.c_str());
  if (result != 1) {
    std::fprintf(stderr, "velpra: not printed (%s returned %d)\n", call, result);
    return Finish(kNotPrinted);
  }
  std::printf("printed %zu bytes of %s from %s\n", text.size(), kind, inv.args[1].c_str());
  return ClosePrinter(inv, kOk);
}

}  // namespace

int RunPrint(const Invocation& inv) { return PrintTextFile(inv, "tagged text", "ImprimeTextoTag", ImprimeTextoTag); }

int RunText(const Invocation& inv) { return PrintTextFile(inv, "text", "ImprimeTexto", ImprimeTexto); }

int RunRaw(const Invocation& inv) {
  std::string bytes;
  if (int code = ReadInput(inv.args[1], bytes)) return code;
  if (int code = OpenPrinter(inv)) return code;
  const int result = ComandoTX(bytes.data(), static_cast<int>(bytes.size()));
  if (result != 1) {
    std::fprintf(stderr, "velpra: not sent (ComandoTX returned %d)\n", result);
    return Finish(kNotPrinted);
  }
  std::printf("sent %zu bytes from %s\n", bytes.size(), inv.args[1].c_str());
  return ClosePrinter(inv, kOk);
}

int RunQrFile(const Invocation& inv) {
  const int result = GerarQRCodeArquivo(inv.args[0].c_str(), inv.args[1].c_str());
  if (result != 1) {
    std::fprintf(stderr, "velpra: %s not written (GerarQRCodeArquivo returned %d)\n", inv.args[0].c_str(), result);
    return kOutputFile;
  }
  std::printf("wrote %s\n", inv.args[0].c_str());
  return kOk;
}

}  // namespace velpra::cli
