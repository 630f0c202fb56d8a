// A small client of the library, as an integrator would write one: switches logging on,
// opens the printer named on the command line, prints a short receipt, reads the status
// and closes the port, printing every result.
//   velpra-demo LOG_FOLDER [PORT]        PORT defaults to 127.0.0.1 (the virtual printer)
#include <cstdio>

#include "velpra.h"

namespace {

int Show(const char* call, int result) {
  std::printf("  %-40s -> %d\n", call, result);
  return result;
}

const char kReceipt[] =
    "<ce><b>PREFEITURA MUNICIPAL</b></ce>\n"
    "<ce>Guia de recolhimento</ce>\n"
    "------------------------------------------------\n"
    "Taxa de licen\xe7" "a                        R$ 125,40\n"
    "Multa                                    R$  12,54\n"
    "<b>Total                                    R$ 137,94</b>\n"
    "<qrcode>https://example.invalid/guia/2026/000123</qrcode>\n"
    "<gui></gui>";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velpra-demo LOG_FOLDER [PORT]\n");
    return 2;
  }
  const char* folder = argv[1];
  const char* port = argc > 2 ? argv[2] : "127.0.0.1";
  std::printf("Velpra demo: logging into %s, printer on %s\n", folder, port);
  Show("Habilita_Log(1, folder)", Habilita_Log(1, folder));
  Show("ConfiguraTaxaSerial(9600)", ConfiguraTaxaSerial(9600));
  const int opened = Show("IniciaPorta(port)", IniciaPorta(port));
  Show("ImprimeTextoTag(receipt)", ImprimeTextoTag(kReceipt));
  Show("ConfiguraCodigoBarras(80, 1, 2, 0, 0)", ConfiguraCodigoBarras(80, 1, 2, 0, 0));
  Show("ImprimeCodigoBarrasCODE128(\"{B2026-000123\")", ImprimeCodigoBarrasCODE128("{B2026-000123"));
  Show("AcionaGuilhotina(0)", AcionaGuilhotina(0));
  Show("Le_Status()", Le_Status());
  Show("ImprimeCodigoBarrasMSI(\"123\") (not supported)", ImprimeCodigoBarrasMSI("123"));
  Show("FechaPorta()", FechaPorta());
  std::printf("%s\n", opened == 1 ? "The printer answered; see the day file and the rendered receipt."
                                   : "No printer answered on that port; see the day file for why.");
  return 0;
}
