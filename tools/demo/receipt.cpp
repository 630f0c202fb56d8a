/*
 * Draws a small logo from arithmetic, saves it as a bitmap file, and sends a fixed sample receipt
 * through the library's exports. The two functions share only the logo's path, so WriteLogo has to
 * run first for the image call to find its file. PrintReceipt expects an open port and hands each
 * result to the callback with the expected value 1. It ignores the outcome itself, so a failed
 * call does not stop the later ones.
 */
#include "tools/demo/receipt.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "velpra.h"

namespace demo {

// The town's crest as a one-bit BMP (the classic 40-byte header, white first in the
// palette, rows bottom-up): a shield with a castle of three towers and an arched gate.
bool WriteLogo(const std::string& path) {
  // BMP rows are padded to a multiple of 4 bytes: 160 dots give 20 bytes, already a multiple,
  // while 168 would give 21 and be padded to 24. A width that is not a multiple of 8 would lose
  // its last partial byte here.
  const int width = 160, height = 128, stride = (width / 8 + 3) / 4 * 4;
  // Takes y from the top down and measures x as a distance from the centre column, so one half of
  // the drawing defines both.
  auto black = [&](int x, int y) {
    const int cx = width / 2, dx = x > cx ? x - cx : cx - x;
    // Shield: straight sides down to row 80, then narrowing to a point at row 124.
    const int half = y < 80 ? 70 : 70 * (124 - y) / 44;
    if (y < 4 || y > 124 || dx > half) return false;
    // The border is 4 dots wide on the straight sides (dx 67 to 70) and 6 on the slanted ones,
    // where a horizontal cut through the line is longer.
    const bool edge = y < 8 || dx > half - 4 || (y >= 80 && dx > half - 6);
    if (edge) return true;
    // Castle: a wall from row 62 to 100 and three towers with battlements above it.
    const bool wall = y >= 62 && y < 100 && dx < 50;
    const bool middle = y >= 24 && y < 100 && dx < 14;
    const bool sides = y >= 40 && y < 100 && dx >= 30 && dx < 50;
    const bool battlement = (y >= 18 && y < 24 && dx < 14 && (dx / 5) % 2 == 0) ||
                            (y >= 34 && y < 40 && dx >= 30 && dx < 50 && ((dx - 30) / 5) % 2 == 0) ||
                            (y >= 56 && y < 62 && dx >= 14 && dx < 30 && ((dx - 14) / 4) % 2 == 0);
    // The arch is a parabola in integer arithmetic: the half-width is 0 at row 72, 8 at row 77 (10
    // - 25 / 10) and 10 from row 82 down.
    const int gy = y - 82, gate = gy >= 0 ? 10 : 10 - (gy * gy) / 10;
    const bool gateway = y >= 72 && y < 100 && dx < gate;
    const bool window = (y >= 32 && y < 44 && dx < 3) || (y >= 50 && y < 58 && dx >= 38 && dx < 42);
    return (wall || middle || sides || battlement) && !gateway && !window;
  };
  std::string bmp = "BM";
  // Writes the low byte first, as BMP requires, whatever the host's byte order: 62 becomes 3E 00
  // 00 00.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](uint16_t v) {
    bmp += static_cast<char>(v & 0xFF);
    bmp += static_cast<char>(v >> 8);
  };
  // Pixels start at byte 62: 14 of file header, 40 of info header and 8 of palette. With 20 * 128
  // bytes of rows the file is 2622 bytes long.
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
    // The leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1. Untouched bits stay 0, the
    // white palette entry.
    for (int x = 0; x < width; ++x)
      if (black(x, y))
        row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
    bmp += row;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
  // Closing comes first in the expression so that the file is closed even after a short write; it
  // also flushes, so a late write error still gives false.
  return std::fclose(file) == 0 && written;
}

void PrintReceipt(const std::string& logo, const CallCheck& check) {
  // The length is passed explicitly because some commands contain a zero byte, which would end a C
  // string early.
  auto Raw = [&](const char* call, const char* bytes, int count) { check(call, ComandoTX(bytes, count), 1); };
  char today[16] = "";
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%d/%m/%Y", std::localtime(&now));
  const std::string issued = std::string("Guia: 2026-000123            Emiss\xe3o: ") + today + "\n";

  Raw("ComandoTX(ESC @)  initialise", "\x1b@", 2);
  // The literal is split because a hex escape takes as many hex digits as follow, and the letter a
  // is one.
  Raw("ComandoTX(ESC a 1)  centre",
      "\x1b"
      "a\x01",
      3);
  check("ImprimeBmpEspecial(logo.bmp, 0, 0, 0)", ImprimeBmpEspecial(logo.c_str(), 0, 0, 0), 1);
  check("ImprimeTexto(title: bold, double size)",
        ImprimeTexto("\n<AN><AA><AL>PREFEITURA MUNICIPAL<DL><DN>\n<AN><AA><AL>DE VELPRA<DA><DN>\n"), 1);
  check("FormataTX(\"Secretaria da Fazenda\", font B)", FormataTX("Secretaria da Fazenda\n", 1, 0, 0, 0, 0), 1);
  check("FormataTX(\"GUIA DE RECOLHIMENTO\", bold)", FormataTX("GUIA DE RECOLHIMENTO DE TAXAS\n\n", 0, 0, 0, 0, 1), 1);
  Raw("ComandoTX(ESC a 0)  left",
      "\x1b"
      "a\x00",
      3);
  check("ImprimeTexto(issue lines)", ImprimeTexto(issued.c_str()), 1);
  check("ImprimeTexto(taxpayer)",
        ImprimeTexto("Contribuinte: Maria Aparecida da Concei\xe7\xe3o\n"
                     "Inscri\xe7\xe3o municipal: 48.213-7\n"
                     "------------------------------------------------\n"),
        1);
  // The fee lines are padded by hand to the 48 columns of the dashed rule. The sums agree: 125,40
  // + 48,00 + 12,54 = 185,94, the fine being 10% of the first fee.
  check("ImprimeTexto(fees, total in bold)",
        ImprimeTexto("Taxa de licen\xe7"
                     "a de funcionamento     R$   125,40\n"
                     "Taxa de coleta de res\xed"
                     "duos           R$    48,00\n"
                     "Multa por atraso (10%)               R$    12,54\n"
                     "------------------------------------------------\n"
                     "<AN>TOTAL A PAGAR                        R$   185,94<DN>\n"
                     "Vencimento: 30/12/2026\n\n"),
        1);
  check("FormataTX(payment note, underlined)",
        FormataTX("Pague em qualquer ag\xea"
                  "ncia ou pelo QR Code\n\n",
                  0, 0, 1, 0, 0),
        1);
  Raw("ComandoTX(ESC a 1)  centre",
      "\x1b"
      "a\x01",
      3);
  // Comes before both bar codes, which rely on these settings.
  check("ConfiguraCodigoBarras(60, 1, 2, 0, 0)", ConfiguraCodigoBarras(60, 1, 2, 0, 0), 1);
  check("ImprimeCodigoBarrasCODE128(\"2026-000123\")", ImprimeCodigoBarrasCODE128("2026-000123"), 1);
  check("ImprimeTexto(\"\\n\")", ImprimeTexto("\n"), 1);
  // The last digit is the EAN-13 check digit: the weighted sum of the first twelve is 36 + 3 * 33
  // = 135, and 5 brings it to 140.
  check("ImprimeCodigoBarrasEAN13(\"7891234567895\")", ImprimeCodigoBarrasEAN13("7891234567895"), 1);
  check("ImprimeTexto(\"\\n\")", ImprimeTexto("\n"), 1);
  check("ImprimeCodigoQRCODE(1, 6, 0, 1, 0, url)",
        ImprimeCodigoQRCODE(1, 6, 0, 1, 0, "https://prefeitura.invalid/guia/2026-000123"), 1);
  check("ImprimeTexto(closing lines)", ImprimeTexto("Documento sem valor fiscal - demonstra\xe7\xe3o\n\n\n"), 1);
  // Alignment persists in the printer, so it is put back to left for whatever is printed next.
  Raw("ComandoTX(ESC a 0)  left",
      "\x1b"
      "a\x00",
      3);
  check("AcionaGuilhotina(0)", AcionaGuilhotina(0), 1);
}

}  // namespace demo
