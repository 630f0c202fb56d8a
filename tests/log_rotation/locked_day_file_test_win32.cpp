// Windows only: a day file held open by another program at packing time.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/log_rotation/rotation_fixture.h"

namespace velpra::testing {
namespace {

using Names = std::vector<std::string>;

// Holds a file open with the given sharing until destroyed.
class HeldOpen {
 public:
  HeldOpen(const std::string& path, DWORD sharing)
      : handle_(
            CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { Release(); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

TEST_F(RotationTest, DayFileLockedWithoutSharingStaysAndIsPackedOnceReleased) {
  Today(5);
  const std::string third = PutDayFile(3);
  const std::string fourth = PutDayFile(4);
  HeldOpen lock(DayFile(3), 0);
  ASSERT_TRUE(lock.held());
  TakeFolder();
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.txt", "tvlog_04.zip"}));
  EXPECT_TRUE(ArchiveHolds(Archive(4), "tvlog_04.txt", fourth));

  lock.Release();
  EXPECT_EQ(ReadFile(DayFile(3)), third);
  TakeFolder();
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.zip", "tvlog_04.zip"}));
  EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));
}

// Shared for reading but not for deleting: the archive is written, the day file cannot be
// deleted and stays; the next rotation packs it again and deletes it.
TEST_F(RotationTest, DayFileThatCannotBeDeletedStaysBesideItsArchive) {
  Today(5);
  const std::string third = PutDayFile(3);
  HeldOpen lock(DayFile(3), FILE_SHARE_READ);
  ASSERT_TRUE(lock.held());
  TakeFolder();
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.txt", "tvlog_03.zip"}));
  EXPECT_EQ(ReadFile(DayFile(3)), third);
  EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));

  lock.Release();
  TakeFolder();
  EXPECT_EQ(Files(), (Names{"temp.txt", "tvlog.lock", "tvlog_03.zip"}));
  EXPECT_TRUE(ArchiveHolds(Archive(3), "tvlog_03.txt", third));
}

}  // namespace
}  // namespace velpra::testing
