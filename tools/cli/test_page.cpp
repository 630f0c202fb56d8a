// The built-in test page: one of everything the library prints, each part labelled, so that
// an installer sees at a glance which part a printer gets wrong.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "velpra.h"

namespace velpra::cli {
namespace {

struct Part {
  const char* label;
  int (*print)();
  bool optional;  // the library does not offer this symbology: -1 is expected
};

// A 96 x 48 dot picture in the printer's raster format (GS v 0): a frame with a diagonal.
std::string TestImage() {
  const int width = 96, height = 48, rowBytes = width / 8;
  std::string image = {0x1D, 'v', '0', 0, static_cast<char>(rowBytes), 0, static_cast<char>(height), 0};
  for (int y = 0; y < height; ++y) {
    std::vector<unsigned char> row(rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      const bool frame = y < 2 || y >= height - 2 || x < 2 || x >= width - 2;
      const bool diagonal = x / 2 == y || (width - 1 - x) / 2 == y;
      if (frame || diagonal) row[std::size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    image.append(row.begin(), row.end());
  }
  image += '\n';
  return image;
}

const Part kParts[] = {
    {"UPC-A", [] { return ImprimeCodigoBarrasUPCA("01234567890"); }, false},
    {"UPC-E", [] { return ImprimeCodigoBarrasUPCE("01234565"); }, false},
    {"EAN-13", [] { return ImprimeCodigoBarrasEAN13("789123456789"); }, false},
    {"EAN-8", [] { return ImprimeCodigoBarrasEAN8("7891234"); }, false},
    {"CODE39", [] { return ImprimeCodigoBarrasCODE39("VELPRA-39"); }, false},
    {"CODE93", [] { return ImprimeCodigoBarrasCODE93("VELPRA93"); }, false},
    {"CODABAR", [] { return ImprimeCodigoBarrasCODABAR("A123456A"); }, false},
    {"ITF", [] { return ImprimeCodigoBarrasITF("12345678"); }, false},
    {"CODE128", [] { return ImprimeCodigoBarrasCODE128("Velpra-128"); }, false},
    {"ISBN", [] { return ImprimeCodigoBarrasISBN("9788535902778"); }, true},
    {"MSI", [] { return ImprimeCodigoBarrasMSI("1234"); }, true},
    {"PLESSEY", [] { return ImprimeCodigoBarrasPLESSEY("1234"); }, true},
    {"QR Code", [] { return ImprimeCodigoQRCODE(1, 5, 0, 1, 0, "Velpra test page"); }, false},
    {"PDF417", [] { return ImprimeCodigoBarrasPDF417(2, 3, 2, 4, "Velpra test page PDF417"); }, false},
};

}  // namespace

int RunTestPage(const Invocation& inv) {
  const std::string& port = inv.args[0];
  if (int code = OpenPrinter(inv)) return code;
  int failures = 0;
  // A part that failed is listed with the library's result and counted.
  auto failed = [&](const char* what, int result) {
    if (result == 1) return false;
    std::printf("%-12s FAILED (%d)\n", what, result);
    ++failures;
    return true;
  };
  auto check = [&](const char* what, int result) {
    if (!failed(what, result)) std::printf("%-12s sent\n", what);
  };
  // The labels on the paper are not listed; only a failed one is.
  auto label = [&](const std::string& text) { failed("label", ImprimeTexto(text.c_str())); };
  check("title", ImprimeTextoTag("<ce><xl>VELPRA</xl></ce>\n<ce>test page</ce>\n\n"));
  check("tag styles", ImprimeTextoTag("<b>bold</b> <s>underline</s> <e>wide</e> <c>font B</c>\n<da>tall</da>\n"));
  check("attributes", ImprimeTexto("<AN>bold<DN> <AS>underline<DS> <AI>reverse<DI> <AC>font B<DC>\n"
                                   "<AA>double height<DA> <AL>wide<DL>\n"
                                   "Latin-1: \xE7\xE3\xE9\xFC \x80\n\n"));
  check("bar code set", ConfiguraCodigoBarras(60, 1, 2, 0, 0));
  for (const Part& part : kParts) {
    if (!part.optional) {
      label(std::string(part.label) + "\n");
      check(part.label, part.print());
      continue;
    }
    // Symbologies the library answers with -1 send nothing; the page says so.
    const int result = part.print();
    if (result == -1) {
      std::printf("%-12s not offered by the library (-1)\n", part.label);
    } else {
      check(part.label, result);
    }
    label(std::string(part.label) + (result == -1 ? ": not offered by the library\n" : "\n"));
  }
  const std::string image = TestImage();
  label("Image\n");
  check("image", ComandoTX(image.data(), static_cast<int>(image.size())));
  check("cut", AcionaGuilhotina(0));
  ClosePrinter(inv, kOk);
  if (failures > 0) {
    std::fprintf(stderr, "velpra: %d part%s of the test page not printed\n", failures, failures == 1 ? "" : "s");
    return kNotPrinted;
  }
  std::printf("test page printed on %s\n", port.c_str());
  return kOk;
}

}  // namespace velpra::cli
