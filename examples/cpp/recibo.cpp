/*
 * A small Velpra client in C++: the port is held by an object that closes it when it goes
 * out of scope, prints a short tagged receipt and reads the printer's status.
 *
 *   recibo_cpp PORT
 *
 * PORT is what IniciaPorta takes: COM3, USB, or the printer's IPv4 address such as
 * 192.0.2.10 (TCP port 9100).
 *
 * velpra.h is a C header usable from C++ as it is: it declares the functions extern "C",
 * so the names the compiler refers to are the ones the import library offers.
 * Building it:
 *   Visual C++:  cl /EHsc recibo.cpp /Iinclude velpra.lib
 *   MinGW:       i686-w64-mingw32-g++ recibo.cpp -Iinclude -L. -lvelpra -o recibo_cpp.exe
 *   Linux:       c++ recibo.cpp $(pkg-config --cflags --libs velpra) -o recibo_cpp
 * velpra.dll goes beside the program (or on the DLL search path).
 *
 * The sample uses only the C library's stdio, so it builds with any C++ toolchain.
 * Exit status: 0 when the receipt was printed and the printer reports paper and cover in
 * order, 1 when printing failed or the printer reports a problem, 2 when the port did not
 * open.
 */
#include <stdio.h>

#include "velpra.h"

namespace {

// Opens the port on construction and closes it on destruction, whichever way main ends.
class Printer {
 public:
  explicit Printer(const char *port) : open_(IniciaPorta(port) == 1) {}
  ~Printer() {
    if (open_) FechaPorta();
  }
  Printer(const Printer &) = delete;
  Printer &operator=(const Printer &) = delete;

  bool IsOpen() const { return open_; }
  bool Print(const char *taggedText) const { return ImprimeTextoTag(taggedText) == 1; }

 private:
  bool open_;
};

// The status calls, taken by address: the pointer type carries the calling convention
// (VELPRA_CALL), as every call through a table of library functions must. The first one
// answers for paper and cover.
using StatusCall = int(VELPRA_CALL *)();
struct StatusQuery {
  const char *name;
  StatusCall call;
};
constexpr StatusQuery kQueries[] = {
    {"Le_Status", Le_Status},
    {"Le_Status_Gaveta", Le_Status_Gaveta},
};

constexpr char kReceipt[] =
    "<ce><b>CAFETERIA MODELO</b></ce>\n"
    "Caf\xE9 expresso            R$ 4,50\n"
    "<ce><qrcode>PEDIDO 17 4,50<lmodulo>4</lmodulo></qrcode></ce>"
    "<l><gui>";

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "uso: %s PORTA\n", argv[0]);
    return 2;
  }
  const Printer printer(argv[1]);
  if (!printer.IsOpen()) {
    printf("IniciaPorta=0 (a porta %s nao abriu)\n", argv[1]);
    return 2;
  }
  printf("IniciaPorta=1\n");

  const bool printed = printer.Print(kReceipt);
  printf("ImprimeTextoTag=%d\n", printed ? 1 : 0);

  int paper = -1;
  for (const StatusQuery &query : kQueries) {
    const int answer = query.call();
    printf("%s=%d\n", query.name, answer);
    if (paper < 0) paper = answer;
  }
  return printed && paper == 24 ? 0 : 1;
}
