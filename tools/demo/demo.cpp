// A small client of the library, as an integrator would write one: switches logging on,
// opens the printer named on the command line, prints a municipal fee receipt (logo, title,
// formatted lines, two bar codes, a QR Code, a cut), reads the status and closes the port.
// Every call and its result is shown, and the last lines say plainly what failed.
//   velpra-demo FOLDER [PORT]   FOLDER receives log/ and logo.bmp; PORT defaults to 127.0.0.1
// Exit status: 0 when every call did what it should, 1 otherwise, 2 for a usage error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "velpra.h"

namespace {

struct Failure {
  std::string call;
  int result;
  std::string meaning;
};

std::vector<Failure> failures;
int calls = 0;

// Shows a call and its result; a result other than `wanted` is remembered as a failure.
int Call(const std::string& call, int result, int wanted, const char* meaning = nullptr) {
  ++calls;
  std::printf("  %-52s -> %d%s\n", call.c_str(), result, result == wanted ? "" : "   FAILED");
  if (result != wanted) {
    std::string why = meaning != nullptr ? meaning : "";
    if (why.empty()) {
      if (result == 0) why = "the printer was not ready or a write to it failed";
      if (result == -1) why = "the symbology is not supported";
      if (result == -2) why = "an argument was out of range or the bar code settings were missing";
    }
    failures.push_back({call, result, why});
  }
  return result;
}

const char* StatusMeaning(int status) {
  switch (status) {
    case 24: return "ready";
    case 9: return "cover open";
    case 32: return "out of paper";
    case 5: return "paper near its end";
    default: return "no answer";
  }
}

// The town's crest as a one-bit BMP (the classic 40-byte header, white first in the
// palette, rows bottom-up): a shield with a castle of three towers and an arched gate.
bool WriteLogo(const std::string& path) {
  const int width = 160, height = 128, stride = (width / 8 + 3) / 4 * 4;
  auto black = [&](int x, int y) {
    const int cx = width / 2, dx = x > cx ? x - cx : cx - x;
    // Shield: straight sides down to row 80, then narrowing to a point at row 124.
    const int half = y < 80 ? 70 : 70 * (124 - y) / 44;
    if (y < 4 || y > 124 || dx > half) return false;
    const bool edge = y < 8 || dx > half - 4 || (y >= 80 && dx > half - 6);
    if (edge) return true;
    // Castle: a wall from row 62 to 100 and three towers with battlements above it.
    const bool wall = y >= 62 && y < 100 && dx < 50;
    const bool middle = y >= 24 && y < 100 && dx < 14;
    const bool sides = y >= 40 && y < 100 && dx >= 30 && dx < 50;
    const bool battlement = (y >= 18 && y < 24 && dx < 14 && (dx / 5) % 2 == 0) ||
                            (y >= 34 && y < 40 && dx >= 30 && dx < 50 && ((dx - 30) / 5) % 2 == 0) ||
                            (y >= 56 && y < 62 && dx >= 14 && dx < 30 && ((dx - 14) / 4) % 2 == 0);
    const int gy = y - 82, gate = gy >= 0 ? 10 : 10 - (gy * gy) / 10;
    const bool gateway = y >= 72 && y < 100 && dx < gate;
    const bool window = (y >= 32 && y < 44 && dx < 3) || (y >= 50 && y < 58 && dx >= 38 && dx < 42);
    return (wall || middle || sides || battlement) && !gateway && !window;
  };
  std::string bmp = "BM";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](uint16_t v) {
    bmp += static_cast<char>(v & 0xFF);
    bmp += static_cast<char>(v >> 8);
  };
  put32(static_cast<uint32_t>(62 + stride * height));
  put32(0);
  put32(62);
  put32(40);
  put32(width);
  put32(height);
  put16(1);
  put16(1);
  put32(0);
  put32(static_cast<uint32_t>(stride * height));
  put32(2835);
  put32(2835);
  put32(2);
  put32(0);
  put32(0x00FFFFFF);
  put32(0x00000000);
  for (int y = height - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(stride), '\0');
    for (int x = 0; x < width; ++x)
      if (black(x, y)) row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
    bmp += row;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
  return std::fclose(file) == 0 && written;
}

int Raw(const char* call, const char* bytes, int count) { return Call(call, ComandoTX(bytes, count), 1); }

void PrintReceipt(const std::string& logo) {
  char today[16] = "";
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%d/%m/%Y", std::localtime(&now));
  const std::string issued = std::string("Guia: 2026-000123            Emiss\xe3o: ") + today + "\n";

  Raw("ComandoTX(ESC @)  initialise", "\x1b@", 2);
  Raw("ComandoTX(ESC a 1)  centre", "\x1b" "a\x01", 3);
  Call("ImprimeBmpEspecial(logo.bmp, 0, 0, 0)", ImprimeBmpEspecial(logo.c_str(), 0, 0, 0), 1);
  Call("ImprimeTexto(title: bold, double size)",
       ImprimeTexto("\n<AN><AA><AL>PREFEITURA MUNICIPAL<DL><DN>\n<AN><AA><AL>DE VELPRA<DA><DN>\n"), 1);
  Call("FormataTX(\"Secretaria da Fazenda\", font B)", FormataTX("Secretaria da Fazenda\n", 1, 0, 0, 0, 0), 1);
  Call("FormataTX(\"GUIA DE RECOLHIMENTO\", bold)", FormataTX("GUIA DE RECOLHIMENTO DE TAXAS\n\n", 0, 0, 0, 0, 1), 1);
  Raw("ComandoTX(ESC a 0)  left", "\x1b" "a\x00", 3);
  Call("ImprimeTexto(issue lines)", ImprimeTexto(issued.c_str()), 1);
  Call("ImprimeTexto(taxpayer)", ImprimeTexto("Contribuinte: Maria Aparecida da Concei\xe7\xe3o\n"
                                              "Inscri\xe7\xe3o municipal: 48.213-7\n"
                                              "------------------------------------------------\n"), 1);
  Call("ImprimeTexto(fees, total in bold)",
       ImprimeTexto("Taxa de licen\xe7" "a de funcionamento     R$   125,40\n"
                    "Taxa de coleta de res\xed" "duos           R$    48,00\n"
                    "Multa por atraso (10%)               R$    12,54\n"
                    "------------------------------------------------\n"
                    "<AN>TOTAL A PAGAR                        R$   185,94<DN>\n"
                    "Vencimento: 30/12/2026\n\n"),
       1);
  Call("FormataTX(payment note, underlined)",
       FormataTX("Pague em qualquer ag\xea" "ncia ou pelo QR Code\n\n", 0, 0, 1, 0, 0), 1);
  Raw("ComandoTX(ESC a 1)  centre", "\x1b" "a\x01", 3);
  Call("ConfiguraCodigoBarras(60, 1, 2, 0, 0)", ConfiguraCodigoBarras(60, 1, 2, 0, 0), 1);
  Call("ImprimeCodigoBarrasCODE128(\"2026-000123\")", ImprimeCodigoBarrasCODE128("2026-000123"), 1);
  Call("ImprimeTexto(\"\\n\")", ImprimeTexto("\n"), 1);
  Call("ImprimeCodigoBarrasEAN13(\"7891234567895\")", ImprimeCodigoBarrasEAN13("7891234567895"), 1);
  Call("ImprimeTexto(\"\\n\")", ImprimeTexto("\n"), 1);
  Call("ImprimeCodigoQRCODE(1, 6, 0, 1, 0, url)",
       ImprimeCodigoQRCODE(1, 6, 0, 1, 0, "https://prefeitura.invalid/guia/2026-000123"), 1);
  Call("ImprimeTexto(closing lines)", ImprimeTexto("Documento sem valor fiscal - demonstra\xe7\xe3o\n\n\n"), 1);
  Raw("ComandoTX(ESC a 0)  left", "\x1b" "a\x00", 3);
  Call("AcionaGuilhotina(0)", AcionaGuilhotina(0), 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velpra-demo FOLDER [PORT]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const char* port = argc > 2 ? argv[2] : "127.0.0.1";
  const std::string logs = folder + "/log";
  const std::string logo = folder + "/logo.bmp";
  std::printf("Velpra demo: printer on %s, logging into %s\n", port, logs.c_str());

  if (!WriteLogo(logo)) {
    std::printf("could not write the logo %s; the receipt is printed without it\n", logo.c_str());
  }
  Call("Habilita_Log(1, folder)", Habilita_Log(1, logs.c_str()), 1);
  const int opened = Call("IniciaPorta(port)", IniciaPorta(port), 1,
                          "the port did not open, or no printer answered its status probe (the day file says which)");
  if (opened == 1) {
    PrintReceipt(logo);
    const int status = Le_Status();
    Call("Le_Status()", status, 24, StatusMeaning(status));
    std::printf("  printer status: %s\n", StatusMeaning(status));
  }
  // A port that never opened has nothing to close; the call only tidies up then.
  const int closed = FechaPorta();
  if (opened == 1) Call("FechaPorta()", closed, 1);

  std::printf("\n");
  if (failures.empty()) {
    std::printf("All %d calls succeeded: the receipt went to the printer.\n", calls);
    return 0;
  }
  std::printf("%zu of %d calls failed:\n", failures.size(), calls);
  for (const Failure& f : failures) std::printf("  %s returned %d: %s\n", f.call.c_str(), f.result, f.meaning.c_str());
  if (opened != 1) std::printf("Nothing was printed: the port on %s did not open.\n", port);
  return 1;
}
