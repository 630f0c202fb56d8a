// A write that fails part-way: the path is a link to /dev/full, which opens but takes no
// byte. Linux only: under Wine such a link is a device that Windows calls cannot delete,
// so it cannot stand for a full disk there; the code under test is the same on both builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "tests/support/temp_folder.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

namespace fs = std::filesystem;

TEST(QrBmpFile, FailedWriteGivesZeroAndRemovesTheShortFile) {
  TempFolder folder;
  const std::string path = folder.file("full.bmp");
  fs::create_symlink("/dev/full", path);
  EXPECT_EQ(GerarQRCodeArquivo(path.c_str(), "abc"), 0);
  std::error_code error;
  EXPECT_EQ(fs::symlink_status(path, error).type(), fs::file_type::not_found);
  EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
}  // namespace velpra::testing
