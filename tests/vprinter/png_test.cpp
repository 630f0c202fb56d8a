// The PNG encoder, read back by libpng (an independent decoder), and the job files written
// with it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "vprinter/bitmap.h"
#include "vprinter/job.h"

namespace {

using velpra::testing::TempFolder;
using vprinter::Bitmap;

struct Picture {
  const char* name;
  int width, height;
  // The dot at x, y: 0 is white, anything else black.
  std::uint8_t (*dot)(int x, int y);
};

std::uint8_t White(int, int) { return 0; }
std::uint8_t Black(int, int) { return 1; }
std::uint8_t Checker(int x, int y) { return static_cast<std::uint8_t>((x + y) % 2); }
// Black dots of any value: the renderer writes 1, a stored image may hold other bytes.
std::uint8_t AnyValue(int x, int y) {
  const unsigned h = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
  return static_cast<std::uint8_t>(h >> 13 & 0xFF);
}
// Text-like: short black runs on white rows, a white margin at the right.
std::uint8_t Receipt(int x, int y) { return static_cast<std::uint8_t>(x < 500 && y % 24 < 16 && (x * 7 + y) % 11 < 4); }

Bitmap Make(const Picture& p) {
  Bitmap b(p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) b.row(y)[x] = p.dot(x, y);
  return b;
}

const Picture kPictures[] = {
    {"one dot", 1, 1, Black},
    {"seven wide, the last byte partly padding", 7, 5, Checker},
    {"eight wide", 8, 3, AnyValue},
    {"nine wide", 9, 4, AnyValue},
    {"paper, all white", 576, 40, White},
    {"paper, all black", 576, 40, Black},
    // Longer than one batch of rows handed to the compressor (about 450 rows of 576).
    {"a long receipt", 576, 3000, Receipt},
    {"odd width, many rows", 577, 1200, AnyValue},
};

TEST(PngEncoder, EveryPictureReadsBackDotForDot) {
  TempFolder dir;
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    const Bitmap picture = Make(p);
    std::string error;
    const std::string path = dir.file("p.png");
    ASSERT_TRUE(vprinter::WritePng(path, picture, &error)) << error;
    Bitmap back;
    ASSERT_TRUE(vprinter::ReadPng(path, back, &error)) << error;
    ASSERT_EQ(back.width, p.width);
    ASSERT_EQ(back.height, p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        ASSERT_EQ(back.row(y)[x], picture.row(y)[x] != 0 ? 1 : 0) << "dot " << x << "," << y;
  }
}

// A writer thread encodes job after job with one encoder: nothing of a picture may reach the
// next one's file.
TEST(PngEncoder, AnEncoderUsedAgainWritesWhatAFreshOneWrites) {
  vprinter::PngEncoder reused;
  for (int round = 0; round < 2; ++round)
    for (const Picture& p : kPictures) {
      SCOPED_TRACE(std::string(p.name) + ", round " + std::to_string(round));
      const Bitmap picture = Make(p);
      vprinter::PngEncoder fresh;
      std::string error;
      const std::vector<std::uint8_t>* want = fresh.encode(picture, &error);
      ASSERT_NE(want, nullptr) << error;
      const std::vector<std::uint8_t>* got = reused.encode(picture, &error);
      ASSERT_NE(got, nullptr) << error;
      EXPECT_EQ(*got, *want);
    }
}

TEST(PngEncoder, AnEmptyPictureIsRefused) {
  vprinter::PngEncoder encoder;
  std::string error;
  EXPECT_EQ(encoder.encode(Bitmap(0, 10), &error), nullptr);
  EXPECT_EQ(error, "empty picture");
  TempFolder dir;
  EXPECT_FALSE(vprinter::WritePng(dir.file("e.png"), Bitmap(576, 0), &error));
  EXPECT_FALSE(velpra::testing::FileExists(dir.file("e.png")));
}

TEST(JobFiles, AFileAlreadyThereIsReplacedWholeAndAFailureNamesTheFile) {
  TempFolder dir;
  vprinter::Job job;
  job.bytes = {'H', 'i', '\n', 0x1D, 'V', 1};
  job.paper = Bitmap(576, 30);
  // Longer files than the job's own stand where its files go: nothing of them may stay.
  const std::string base = dir.file("10-00-01");
  for (const char* ext : {".bin", ".json", ".png"}) velpra::testing::WriteFile(base + ext, std::string(100000, 'x'));
  vprinter::JobFileWriter files;
  std::string error;
  ASSERT_TRUE(files.write(job, base, &error)) << error;
  EXPECT_EQ(velpra::testing::ReadBytes(job.binPath), job.bytes);
  EXPECT_EQ(velpra::testing::ReadFile(job.jsonPath), vprinter::JobToJson(job));
  Bitmap back;
  ASSERT_TRUE(vprinter::ReadPng(job.pngPath, back, &error)) << error;
  EXPECT_EQ(back.dots, job.paper.dots);

  const std::string missing = dir.file("no-such-folder") + "/10-00-02";
  EXPECT_FALSE(files.write(job, missing, &error));
  EXPECT_EQ(error.rfind(missing + ".bin: ", 0), 0u) << error;
}

}  // namespace
