// The log folder goes away, becomes unwritable or fills up, or another program holds the
// day file, while the library logs. Logging
// never makes a call fail: every call gives its usual result and its bytes reach the
// printer; once the fault clears the next call is logged again, and what the day file held
// before the fault is still there, unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/reliability/file_lock.h"
#include "tests/support/file_size_limit.h"
#include "tests/reliability/reliability_fixture.h"
#include "tests/support/day_file_entries.h"
#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vprinter_peer/vprinter_peer.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

struct LogFault {
  const char* name;
  int host;
  // Makes the fault; false (and `why`) when this machine cannot.
  std::function<bool(const std::string& folder, const std::string& dayFile, std::string& why)> begin;
  std::function<void(const std::string& folder, const std::string& dayFile)> end;
  bool keepsFile;  // whether what was written before can still be there
};

bool Chattr(const std::string& flag, const std::string& path, std::string& why) {
  const NativeRun run = RunNativeScript("chattr " + flag + " " + ShellQuote(NativePath(path)));
  why = "chattr: " + run.output;
  return run.status == 0;
}

size_t CountCalls(const std::vector<std::string>& entries, const std::string& name) {
  size_t n = 0;
  for (const std::string& entry : entries) {
    if (entry == "HLI " + name) ++n;
  }
  return n;
}

TEST(LogFaultsTest, CallsKeepWorkingAndTheDayFileKeepsWhatItHeld) {
  const LogFault faults[] = {
      {"folder deleted", 50,
       [](const std::string& folder, const std::string&, std::string&) {
         std::filesystem::remove_all(folder);
         return !std::filesystem::exists(folder);
       },
       [](const std::string& folder, const std::string&) { std::filesystem::create_directories(folder); }, false},
      // Immutable: unwritable even for root, whom permission bits do not stop.
      {"folder and day file read-only", 51,
       [](const std::string& folder, const std::string& dayFile, std::string& why) {
         return Chattr("+i", dayFile, why) && Chattr("+i", folder, why);
       },
       [](const std::string& folder, const std::string& dayFile) {
         std::string ignored;
         Chattr("-i", folder, ignored);
         Chattr("-i", dayFile, ignored);
       },
       true},
      {"disk full (file size limit)", 52,
       [](const std::string&, const std::string& dayFile, std::string& why) {
         why = "no file size limit on this platform";
         return LimitFileSize(std::filesystem::file_size(dayFile) + 100);
       },
       [](const std::string&, const std::string&) { LiftFileSizeLimit(); }, true},
      {"day file held open by another program", 53,
       [](const std::string&, const std::string& dayFile, std::string& why) {
         why = "no file lock that stops other opens on this platform";
         return LockFileAgainstOthers(dayFile);
       },
       [](const std::string&, const std::string& dayFile) {
         ReleaseFileLock();
         // Only the call before the lock: the calls during it could not write.
         EXPECT_EQ(CountCalls(DayFileEntries(dayFile), "ComandoTX"), 1u) << "the lock did not stop the writes";
       },
       true},
  };
  for (const LogFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    TempFolder log;
    VprinterPeer printer(ReliabilityAddress(fault.host));
    ASSERT_TRUE(printer.listening()) << printer.error();
    ASSERT_EQ(Habilita_Log(1, log.path().c_str()), 1);
    ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
    const std::string job = "before the fault\n";
    ASSERT_EQ(ComandoTX(job.data(), static_cast<int>(job.size())), 1);
    const std::string dayFile = FindDayFile(log.path());
    ASSERT_FALSE(dayFile.empty());
    const std::string before = LoggedText(log.path());

    std::string why;
    if (!fault.begin(log.path(), dayFile, why)) {
      fault.end(log.path(), dayFile);
      FechaPorta();
      Habilita_Log(0, log.path().c_str());
      std::printf("[ skipped ] %s: %s\n", fault.name, why.c_str());
      continue;
    }
    // During the fault: results as always, every byte at the printer.
    size_t sent = 3 + job.size();
    for (int i = 0; i < 20; ++i) {
      const std::string line = "during the fault " + std::to_string(i) + "\n";
      EXPECT_EQ(ComandoTX(line.data(), static_cast<int>(line.size())), 1);
      sent += line.size();
      EXPECT_EQ(Le_Status_Gaveta(), 1);
      sent += 3;
    }
    EXPECT_EQ(AvancaPapel(1), 1);
    fault.end(log.path(), dayFile);

    // After it: the next call is logged, nothing written before is lost.
    EXPECT_EQ(ImprimeTexto("after the fault\n"), 1);
    EXPECT_TRUE(printer.waitForBytes(sent + 16));
    EXPECT_TRUE(WaitFor(std::chrono::seconds(10), [&] {
      const std::vector<uint8_t> got = printer.received();
      return std::string(got.begin(), got.end()).find("after the fault\n") != std::string::npos;
    }));
    const std::string after = LoggedText(log.path());
    if (fault.keepsFile) {
      ASSERT_GE(after.size(), before.size());
      EXPECT_EQ(after.compare(0, before.size(), before), 0) << "what the day file held was changed";
    }
    EXPECT_EQ(CountCalls(LoggedEntries(log.path()), "ImprimeTexto"), 1u) << "the call after the fault was not logged";
    const std::vector<uint8_t> received = printer.received();
    const std::string stream(received.begin(), received.end());
    for (int i = 0; i < 20; ++i) {
      EXPECT_NE(stream.find("during the fault " + std::to_string(i) + "\n"), std::string::npos) << i;
    }
    EXPECT_NE(stream.find("after the fault\n"), std::string::npos);
    EXPECT_EQ(FechaPorta(), 1);
    Habilita_Log(0, log.path().c_str());
  }
}

}  // namespace
}  // namespace velpra::testing
