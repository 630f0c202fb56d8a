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

#include "tools/demo/receipt.h"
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
    case 24:
      return "ready";
    case 9:
      return "cover open";
    case 32:
      return "out of paper";
    case 5:
      return "paper near its end";
    default:
      return "no answer";
  }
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

  if (!demo::WriteLogo(logo)) {
    std::printf("could not write the logo %s; the receipt is printed without it\n", logo.c_str());
  }
  Call("Habilita_Log(1, folder)", Habilita_Log(1, logs.c_str()), 1);
  const int opened = Call("IniciaPorta(port)", IniciaPorta(port), 1,
                          "the port did not open, or no printer answered its status probe (the day file says which)");
  if (opened == 1) {
    demo::PrintReceipt(logo, [](const std::string& call, int result, int wanted) { Call(call, result, wanted); });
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
