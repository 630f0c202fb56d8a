// The rotation driven through the channel, as the library runs it: by taking a folder and
// by the first line of a new day. Every archive is read back by independent readers.
#include <string>
#include <vector>

#include "tests/log_rotation/rotation_fixture.h"
#include "velpra/log/rotation_switch.h"

namespace velpra::testing {
namespace {

using Names = std::vector<std::string>;

TEST_F(RotationTest, FolderWithOnlyTodaysFileIsLeftAsItIs) {
  Today(5);
  const std::string today = PutDayFile(5, 5);
  TakeFolder();
  WriteLine(channel_, "HLI later", 1);
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_05.txt"}));
  EXPECT_EQ(ReadFile(DayFile(5)).substr(0, today.size()), today);
}

TEST_F(RotationTest, FirstLineOfTheDayPacksEveryOtherDayIntoItsOwnArchive) {
  Today(4);
  TakeFolder();
  WriteLine(channel_, "HLI on the fourth", 1);
  const std::string third = PutDayFile(3);
  const std::string fourth = ReadFile(DayFile(4));
  ASSERT_NE(fourth.find("HLI on the fourth"), std::string::npos);

  Today(5);
  WriteLine(channel_, "HLI on the fifth", 1);

  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.zip", "tvlog_04.zip", "tvlog_05.txt"}));
  EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));
  EXPECT_TRUE(ArchiveHolds(Archive(4), "tvlog_04.txt", fourth));
  EXPECT_NE(ReadFile(DayFile(5)).find("HLI on the fifth"), std::string::npos);
}

TEST_F(RotationTest, SwitchKeepsOldDayFilesAsTextUntilItIsSetBackToZero) {
  Today(5);
  const std::string third = PutDayFile(3);
  const std::string fourth = PutDayFile(4);

  SetSwitch(1);
  TakeFolder();
  WriteLine(channel_, "HLI while switched off", 1);
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.txt", "tvlog_04.txt", "tvlog_05.txt"}));
  EXPECT_EQ(ReadFile(DayFile(3)), third);
  EXPECT_EQ(ReadFile(DayFile(4)), fourth);
  EXPECT_EQ(channel_.deleteArchived, 0);

  SetSwitch(0);
  TakeFolder();
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.zip", "tvlog_04.zip", "tvlog_05.txt"}));
  EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));
  EXPECT_TRUE(ArchiveHolds(Archive(4), "tvlog_04.txt", fourth));
  EXPECT_EQ(channel_.deleteArchived, 1);
}

TEST_F(RotationTest, EachFormOfTheSwitchTurnsArchivingOffOrLeavesItOn) {
  Today(5);
  for (const RawSwitchCase& setting : RawSwitchCases()) {
    SCOPED_TRACE(setting.label);
    ClearSwitch();
    const std::string third = PutDayFile(3);
    setting.apply();
    EXPECT_EQ(ReadNoArchiveSwitch() != 0, setting.archivingOff);
    TakeFolder();
    if (setting.archivingOff) {
      EXPECT_EQ(ReadFile(DayFile(3)), third);
      EXPECT_FALSE(FileExists(Archive(3)));
    } else {
      EXPECT_FALSE(FileExists(DayFile(3)));
      EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));
    }
    std::remove(Archive(3).c_str());
    std::remove(DayFile(3).c_str());
  }
}

// The 28th of last month comes back as tvlog_28 on the 5th; its archive replaces whatever
// stands under that name: last month's archive, a partial archive, or nothing.
TEST_F(RotationTest, DayFileOfLastMonthReplacesTheArchiveOfItsDayNumber) {
  enum class Before { kNothing, kOlderArchive, kPartialArchive };
  for (Before before : {Before::kNothing, Before::kOlderArchive, Before::kPartialArchive}) {
    SCOPED_TRACE(static_cast<int>(before));
    if (before != Before::kNothing) {
      Today(5, 4);
      PutDayFile(28, 3);
      TakeFolder();
      ASSERT_TRUE(FileExists(Archive(28)));
      if (before == Before::kPartialArchive) {
        const std::string whole = ReadFile(Archive(28));
        WriteFile(Archive(28), whole.substr(0, whole.size() / 2));
      }
    }
    Today(28, 4);
    TakeFolder();
    WriteLine(channel_, "HLI on the 28th of April", 1);
    const std::string april28 = ReadFile(DayFile(28));

    Today(5, 5);
    WriteLine(channel_, "HLI on the 5th of May", 1);
    EXPECT_FALSE(FileExists(DayFile(28)));
    EXPECT_TRUE(ArchiveHolds(Archive(28), "tvlog_28.txt", april28));
    EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_05.txt", "tvlog_28.zip"}));
    std::remove(Archive(28).c_str());
    std::remove(DayFile(5).c_str());
  }
}

// Seven day files left as text (the switch was on while they were written); a week later
// the first line packs every one of them.
TEST_F(RotationTest, FirstLineAfterAWeekUnusedPacksEveryDayFileFound) {
  SetSwitch(1);
  Today(20, 5);
  TakeFolder();
  for (int day = 20; day <= 26; ++day) {
    Today(day, 5);
    WriteLine(channel_, ("HLI on day " + std::to_string(day)).c_str(), 1);
  }
  std::vector<std::string> written;
  for (int day = 20; day <= 26; ++day) written.push_back(ReadFile(DayFile(day)));
  ClearSwitch();

  Today(2, 6);
  WriteLine(channel_, "HLI back in June", 1);
  Names expected{"temp.txt", "tvlog.lock", "tvlog_02.txt"};
  for (int day = 20; day <= 26; ++day) {
    EXPECT_TRUE(ArchiveHolds(Archive(day), BaseName(day) + ".txt", written[static_cast<size_t>(day - 20)]));
    expected.push_back(BaseName(day) + ".zip");
  }
  EXPECT_EQ(Files(), expected);
}

// A day file that cannot be read (here a folder under its name: a real file opened by
// another program is the Windows-only case) stays where it is; the others are packed.
TEST_F(RotationTest, DayFileThatCannotBeReadStays) {
  Today(5);
  ASSERT_TRUE(CreateFolder(DayFile(3)));
  const std::string fourth = PutDayFile(4);
  TakeFolder();
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.txt", "tvlog_04.zip"}));
  EXPECT_TRUE(ArchiveHolds(Archive(4), "tvlog_04.txt", fourth));
}

// An archive that cannot be written (a folder stands under its name) leaves the day file
// whole, and no partial file behind; the next rotation packs it.
TEST_F(RotationTest, DayFileStaysWhenItsArchiveCannotBeWritten) {
  Today(5);
  const std::string third = PutDayFile(3);
  ASSERT_TRUE(CreateFolder(Archive(3)));
  TakeFolder();
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.txt", "tvlog_03.zip"}));
  EXPECT_EQ(ReadFile(DayFile(3)), third);

  ASSERT_TRUE(RemoveFolder(Archive(3)));
  TakeFolder();
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.zip"}));
  EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));
}

}  // namespace
}  // namespace velpra::testing
