#include "prepared_day.h"

#include <initializer_list>

namespace replaytest {
namespace {

const std::vector<std::uint8_t> kCut = {0x1D, 'V', 65, 0};

// The lines of one call, as the call frame writes them around its work.
class Till {
 public:
  explicit Till(DayLogText& log) : log_(log) {}

  Till& call(const std::string& time, const std::string& name, const char* arguments = nullptr) {
    time_ = time;
    log_.entry(time, "HLI " + name);
    if (arguments != nullptr) log_.entry(time, std::string("HLI {") + arguments + "}");
    return *this;
  }
  Till& sent(const std::vector<std::uint8_t>& bytes) {
    log_.dump(time_, bytes);
    return *this;
  }
  // A status request of the library and the reply the port log shows.
  Till& status(int request, int reply) {
    log_.dump(time_, {0x10, 0x04, static_cast<std::uint8_t>(request)});
    log_.dump(time_, {static_cast<std::uint8_t>(reply)}, "LLI");
    return *this;
  }
  Till& result(int value) {
    log_.entry(time_, "HLO {\"" + std::to_string(value) + "\"}");
    return *this;
  }
  Till& open(const std::string& time) {
    call(time, "IniciaPorta", "\"127.0.0.1\"");
    log_.entry(time, "Trying Connect ETHERNET").entry(time, "127.0.0.1");
    return result(1);
  }
  Till& close(const std::string& time) { return call(time, "FechaPorta").result(1); }
  Till& readStatus(const std::string& time, int offline, int paper) {
    call(time, "Le_Status").status(2, offline).status(4, paper);
    const bool again = (offline & 0x04) != 0 || (paper & 0x6C) != 0;
    if (again) status(2, offline).status(4, paper);
    return result((offline & 0x04) ? 9 : (paper & 0x60) ? 32 : (paper & 0x0C) ? 5 : 24);
  }
  Till& printText(const std::string& time, const std::string& logged, const std::string& printed) {
    call(time, "ImprimeTexto", ("\"" + logged + "\"").c_str()).status(2, 0x12);
    return sent({0x1B, 't', 16}).sent(Bytes(printed)).result(1);
  }
  Till& cut(const std::string& time) { return call(time, "AcionaGuilhotina", "\"0\"").sent(kCut).result(1); }

 private:
  DayLogText& log_;
  std::string time_;
};

}  // namespace

DayLogText PreparedDay() {
  DayLogText log;
  log.header("17/12/2026");
  // Habilita_Log switching the log on writes only its last two lines.
  log.entry("08:59:58", "LIB VERSION: 01 01 00").entry("08:59:58", "HLO {\"1\"}");
  Till till(log);
  // Opening the shop: the printer is asked, nothing printed.
  till.open("09:00:00").readStatus("09:00:01", 0x12, 0x12).close("09:00:02");
  // A receipt whose text a client filled with markup; the text is in Windows-1252.
  const std::string markup = "<script>alert('x')</script> P\xE3o & Cia";
  till.open("10:00:05").printText("10:00:06", markup + "\nTotal: R$ 10,00", markup + "\nTotal: R$ 10,00\n");
  till.cut("10:00:07").close("10:00:08");
  // The paper ran out: the ready check is refused, nothing is printed.
  till.open("11:15:00").call("11:15:01", "ImprimeTexto", "\"Pedido 42\"").status(2, 0x32).result(0);
  till.close("11:15:03");
  // New paper: the order goes out, its bar code data is refused, and the roll is at its
  // end again before the cut.
  till.open("11:20:00").printText("11:20:01", "Pedido 42 (de novo)", "Pedido 42 (de novo)\n");
  till.call("11:20:02", "ImprimeCodigoBarrasEAN13", "\"12345\"").result(-2);
  till.readStatus("11:20:03", 0x12, 0x72).cut("11:20:04").close("11:20:05");
  // A pass-through run from another program on the same till.
  till.open("11:40:00")
      .call("11:40:01", "ComandoTX",
            "\"ABC\n\x1D"
            "VA\", \"8\"")
      .sent({'A', 'B', 'C', '\n', 0x1D, 'V', 65, 0});
  till.result(1).close("11:40:02");
  return log;
}

}  // namespace replaytest
