// The rotation in a folder that other programs log into too: the same day's archive is
// never replaced by one that holds less, the archive is on disk before the day file goes,
// and temporary archives of a packing that was ended are removed by the next rotation.
#include <string>
#include <vector>

#include "tests/log_rotation/rotation_fixture.h"
#include "tests/support/log_files_journal.h"

namespace velpra::testing {
namespace {

using Names = std::vector<std::string>;

LocalTime At(int day, int month, int hour, int minute, int second) { return {2026, month, day, hour, minute, second}; }

// Another program's late entry, as in the two-process test: its clock still showed the 4th
// when it opened the day file, after this channel's rotation had packed and deleted it.
TEST_F(RotationTest, LateEntryOfAnotherProgramIsAddedToTheSameDaysArchive) {
  LogChannel late;
  Today(4);
  TakeFolder();
  SetFolder(late, folder_.path().c_str());
  WriteLine(channel_, "HLI on the fourth", 1);
  const std::string fourth = ReadFile(DayFile(4));

  fake::SetLocalTime(At(5, 5, 0, 0, 0));
  WriteLine(channel_, "HLI first of the fifth", 1);
  ASSERT_FALSE(FileExists(DayFile(4)));
  ASSERT_TRUE(ArchiveHolds(Archive(4), "tvlog_04.txt", fourth));

  fake::SetLocalTime(At(4, 5, 23, 59, 59));
  WriteLine(late, "HLI late on the fourth", 1);
  const std::string again = ReadFile(DayFile(4));
  ASSERT_NE(again.find("HLI late on the fourth"), std::string::npos);

  fake::SetLocalTime(At(5, 5, 0, 0, 1));
  WriteLine(late, "HLI the other program on the fifth", 1);
  EXPECT_TRUE(ArchiveHolds(Archive(4), "tvlog_04.txt", fourth + again));
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_04.zip", "tvlog_05.txt"}));
}

// The week rule: an archive of the same day number written less than a week before is the
// same day's and keeps its text; an older one (last month's) or one dated after the clock
// is replaced. A recent archive that cannot be read is never replaced: the day file stays.
TEST_F(RotationTest, ArchiveOfTheSameDayNumberIsKeptOrReplacedByItsAge) {
  struct Case {
    const char* label;
    LocalTime firstPacking, secondPacking;
    bool keepsEarlier;
  };
  const Case cases[] = {
      {"a day later", At(4, 5, 10, 0, 0), At(5, 5, 10, 0, 0), true},
      {"a second short of a week", At(4, 5, 10, 0, 0), At(11, 5, 9, 59, 59), true},
      {"a week later", At(4, 5, 10, 0, 0), At(11, 5, 10, 0, 0), false},
      {"a month later", At(4, 4, 10, 0, 0), At(4, 5, 10, 0, 0), false},
      {"written after the clock's time", At(6, 5, 10, 0, 0), At(5, 5, 10, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake::SetLocalTime(c.firstPacking);
    const std::string earlier = PutDayFile(3, 4);
    TakeFolder();
    ASSERT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", earlier));
    fake::SetLocalTime(c.secondPacking);
    const std::string later = "Arquivo criado em 03/05/2026 \r\n10:00:00  HLI later\r\n";
    WriteFile(DayFile(3), later);
    TakeFolder();
    EXPECT_FALSE(FileExists(DayFile(3)));
    EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", c.keepsEarlier ? earlier + later : later));
    std::remove(Archive(3).c_str());
  }

  // A recent archive cut in half: dated now by the file system, so the clock is moved there
  // (to another day than the 3rd, whose file is to be packed).
  Today(4);
  PutDayFile(3, 4);
  TakeFolder();
  const std::string packed = ReadFile(Archive(3));
  WriteFile(Archive(3), packed.substr(0, packed.size() / 2));
  const std::string day = PutDayFile(3, 5);
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  ASSERT_NE(local, nullptr);
  fake::SetLocalTime({local->tm_year + 1900, local->tm_mon + 1, local->tm_mday == 3 ? 4 : local->tm_mday,
                      local->tm_hour, local->tm_min, local->tm_sec});
  TakeFolder();
  EXPECT_EQ(ReadFile(DayFile(3)), day) << "a recent archive that cannot be read was replaced";
  EXPECT_EQ(ReadFile(Archive(3)), packed.substr(0, packed.size() / 2));
}

// A day file whose deletion did not happen after it was packed (a power cut, another
// program holding it): the archive already ends with it, and it is not added twice.
TEST_F(RotationTest, DayFileAlreadyAtTheEndOfItsArchiveIsNotAddedTwice) {
  Today(5);
  const std::string third = PutDayFile(3);
  TakeFolder();
  ASSERT_FALSE(FileExists(DayFile(3)));
  WriteFile(DayFile(3), third);
  TakeFolder();
  EXPECT_FALSE(FileExists(DayFile(3)));
  EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));
}

// The order of the steps, read back from the file seam: all under the folder's lock, the
// archive put on disk (written to a temporary file, flushed, moved over the old one with the
// move on disk too) before the day file is deleted, and the day file never opened to write.
TEST_F(RotationTest, ArchiveIsOnDiskBeforeTheDayFileIsDeleted) {
  Today(5);
  const std::string fourth = PutDayFile(4);
  LogFilesJournal journal;
  TakeFolder();
  const std::vector<std::string>& steps = journal.steps();
  const int lock = StepIndex(steps, "lock tvlog.lock");
  const int commit = StepIndex(steps, "commit tvlog_04.zip.tmp tvlog_04.zip");
  const int remove = StepIndex(steps, "remove tvlog_04.txt");
  const int unlock = StepIndex(steps, "unlock");
  ASSERT_GE(lock, 0);
  EXPECT_LT(lock, commit);
  EXPECT_LT(commit, remove);
  EXPECT_LT(remove, unlock);
  EXPECT_EQ(StepIndex(steps, "open tvlog_04.txt"), -1);
  EXPECT_TRUE(ArchiveHolds(Archive(4), "tvlog_04.txt", fourth));
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_04.zip"}));
}

// Temporary archives of packings that were ended (the ZIP writer's own, "tvlog_NN.zip.XXXXXX",
// and the rotation's, "tvlog_NN.zip.tmp") are removed by the next rotation, under the lock;
// other files are left alone.
TEST_F(RotationTest, NextRotationRemovesTemporaryArchivesOfEndedPackings) {
  Today(5);
  for (const char* name : {"tvlog_03.zip.a1B2c3", "tvlog_03.zip.tmp", "tvlog_17.zip.4f3a2b1c", "tvlog_03.zipper",
                           "notes.zip.tmp", "tvlog_3.zip.x"}) {
    WriteFile(folder_.file(name), "left");
  }
  const std::string third = PutDayFile(3);
  TakeFolder();
  EXPECT_EQ(Files(),
            (Names{"notes.zip.tmp", "temp.txt", "tvlog.lock", "tvlog_03.zip", "tvlog_03.zipper", "tvlog_3.zip.x"}));
  EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));
}

}  // namespace
}  // namespace velpra::testing
