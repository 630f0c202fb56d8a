// The out-of-memory handlers: each call whose large area cannot be had returns its documented
// failure, logs it in its result line and sends nothing of what it could not build; a port
// dump that cannot be composed is lost alone. The allocator is made to refuse every area of
// 32 KiB or more (tests/support/failing_allocation.h) around the one call under test.
#include <functional>
#include <string>
#include <vector>

#include "tests/commands/commands_fixture.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/day_file_entries.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

// Larger than any log line (8 KiB), smaller than the area each call below needs.
constexpr size_t kSmallestFailing = 32 * 1024;

class OutOfMemoryTest : public ScriptedCommandsTest {
 protected:
  void SetUp() override {
    ScriptedCommandsTest::SetUp();
    Habilita_Log(1, log_.path().c_str());
  }

  std::vector<std::string> Entries() const {
    char name[32];
    std::snprintf(name, sizeof name, "tvlog_%02d.txt", fake::CurrentLocalTime().day);
    return DayFileEntries(log_.file(name));
  }
  std::string LastEntry() const {
    const std::vector<std::string> all = Entries();
    return all.empty() ? std::string() : all.back();
  }
  size_t Dumps() const {
    size_t count = 0;
    for (const std::string& e : Entries()) {
      if (e.rfind("LLO\n", 0) == 0) ++count;
    }
    return count;
  }

  TempFolder log_;
  TempFolder files_;
};

TEST_F(OutOfMemoryTest, ACallWhoseAreaCannotBeHadReturnsItsFailureAndSendsNothingOfIt) {
  const std::string longText(256 * 1024, 'x');
  const std::string longData(65000, 'A');
  const std::string bmpPath = files_.file("wide.bmp");
  WriteFile(bmpPath, SolidBlackBmp(2080, 400));  // 104,000 bytes of pixel rows

  struct Case {
    const char* what;
    std::function<int()> call;
    Script printer;
    Bytes sent;  // what goes out before the area is needed
  };
  const std::vector<Case> cases = {
      {"ImprimeTexto: the converted text (not even the ready check goes out)",
       [&] { return ImprimeTexto(longText.c_str()); },
       {},
       {}},
      {"ImprimeTextoTag: the interpreted receipt, after the check and the resets",
       [&] { return ImprimeTextoTag(longText.c_str()); }, Then({Ready(), Takes(2)}),
       Join({kStatusRequest, B({0x1B, 0x40, 0x1B, 0x74, 0x10})})},
      {"ImprimeCodigoBarrasPDF417: the symbol's writes",
       [&] { return ImprimeCodigoBarrasPDF417(2, 3, 3, 0, longData.c_str()); },
       {},
       {}},
      {"ImprimeBmpEspecial: the image's rows", [&] { return ImprimeBmpEspecial(bmpPath.c_str(), 0, 0, 0); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_os::Play(c.printer);
    int result = -1;
    size_t refused = 0;
    {
      const LargeAllocationsFail noRoom(kSmallestFailing);
      result = c.call();
      refused = noRoom.refused();
    }
    EXPECT_GT(refused, 0u) << "the call never asked for its large area";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(LastEntry(), "HLO {\"0\"}");
    EXPECT_EQ(fake_os::Written(), c.sent);
    EXPECT_EQ(fake_os::StepsLeft(), 0u);
  }
}

TEST_F(OutOfMemoryTest, APortDumpThatCannotBeComposedIsLostAloneAndTheRunStillGoesOut) {
  // A zero byte first keeps the argument line empty; the dump of 8,192 bytes needs 39 KB.
  Bytes run(8192, 0x41);
  run[0] = 0x00;
  for (bool room : {true, false}) {
    SCOPED_TRACE(room ? "with room" : "without room");
    fake_os::Play(Takes());
    const size_t dumpsBefore = Dumps();
    int result = -1;
    size_t refused = 0;
    {
      const LargeAllocationsFail noRoom(room ? SIZE_MAX : kSmallestFailing);
      result = ComandoTX(reinterpret_cast<const char*>(run.data()), static_cast<int>(run.size()));
      refused = noRoom.refused();
    }
    EXPECT_EQ(refused, room ? 0u : 1u);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(LastEntry(), "HLO {\"1\"}");
    EXPECT_EQ(fake_os::Written(), run);
    EXPECT_EQ(Dumps() - dumpsBefore, room ? 1u : 0u);
  }
}

}  // namespace
}  // namespace velpra::testing
