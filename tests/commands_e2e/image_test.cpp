// ImprimeBmpEspecial end to end: the image the printer draws is the image in the file, dot
// for dot, for the classic BMP layout and for the larger header that ImageMagick writes.
#include "tests/commands_e2e/commands_fixture.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/native_tool/native_tool.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 100;

// A pattern that differs from its mirror images, so a flipped or shifted print shows: a
// block in the top-left corner, slanting stripes and a frame on three sides.
bool Black(int x, int y) {
  if (y < 12 && x < 200) return true;
  if (x == 0 || x == kWidth - 1 || y == kHeight - 1) return true;
  return (x * 3 + y * 5) % 11 < 4;
}

// The picture as rows of text for the BMP fixture ('#' black).
std::vector<std::string> Picture() {
  std::vector<std::string> rows;
  for (int y = 0; y < kHeight; ++y) {
    std::string row;
    for (int x = 0; x < kWidth; ++x) row += Black(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The same picture as a PBM file (1 is black, rows packed as the printer takes them), for
// ImageMagick to turn into a BMP.
std::string Pbm() {
  const Bytes packed = PackedRows(Picture());
  return "P4\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n" +
         std::string(packed.begin(), packed.end());
}

Bytes ExpectedCommands() {
  return Join({{0x1D, 0x38, 0x4C, 0x2A, 0x1C, 0x00, 0x00, 0x30, 0x70, 0x30, 0x01, 0x01, 0x31, 0x40, 0x02, 0x64, 0x00},
               PackedRows(Picture()),
               {0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32}});
}

class ImageTest : public VirtualPrinterCommandsTest {};

TEST_F(ImageTest, A576By100ImageIsDrawnDotForDotFromBothHeaderSizes) {
  TempFolder files;
  // The classic layout: the 40-byte header, white first in the palette, rows bottom-up.
  WriteFile(files.file("classic.bmp"), MakeBmp({Picture(), {kWhite, kBlack}, 2}));
  WriteFile(files.file("picture.pbm"), Pbm());
  // ImageMagick writes its BMP with a 108-byte header and black first in the palette, so
  // palette and pixels lie elsewhere than in the classic layout and the polarity is reversed.
  const NativeRun converted = RunNativeScript("convert " + ShellQuote(NativePath(files.file("picture.pbm"))) +
                                              " -type bilevel " + ShellQuote(NativePath(files.file("magick.bmp"))));
  ASSERT_EQ(converted.status, 0) << converted.output;
  const std::string magick = ReadFile(files.file("magick.bmp"));
  ASSERT_GT(magick.size(), 54u);
  ASSERT_NE(static_cast<uint8_t>(magick[14]), 40)
      << "ImageMagick wrote the classic header; this case needs the larger one";

  VprinterPeer printer(TestAddress(40));
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(Open(printer), 1);
  EXPECT_EQ(ImprimeBmpEspecial(files.file("classic.bmp").c_str(), 0, 0, 0), 1);
  EXPECT_EQ(AcionaGuilhotina(0), 1);
  EXPECT_EQ(ImprimeBmpEspecial(files.file("magick.bmp").c_str(), 1, 2, 3), 1);
  EXPECT_EQ(AcionaGuilhotina(0), 1);
  EXPECT_EQ(ImprimeBmpEspecial(files.file("missing.bmp").c_str(), 0, 0, 0), 0);
  CloseAndWait(printer);

  const Bytes commands = ExpectedCommands();
  const Bytes cut{0x1D, 0x56, 0x41, 0x00};
  EXPECT_TRUE(SameBytes(printer.received(), Join({{0x10, 0x04, 0x02}, commands, cut, commands, cut})))
      << "no ready check, nothing for the missing file";

  ASSERT_TRUE(printer.waitForJobs(2));
  for (int job = 1; job <= 2; ++job) {
    SCOPED_TRACE(job == 1 ? "classic header" : "ImageMagick's header");
    const std::vector<DrawnArea> drawn = DrawnAreas(printer.jobJson(job), "graphics_print");
    ASSERT_EQ(drawn.size(), 1u) << printer.jobJson(job);
    EXPECT_EQ(drawn[0].width, kWidth);
    EXPECT_EQ(drawn[0].height, kHeight);
    std::string why;
    const Bytes pixels = ReadPngPixels(printer.jobPng(job), drawn[0].x, drawn[0].y, kWidth, kHeight, &why);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight)) << why;
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if ((pixels[static_cast<size_t>(y * kWidth + x)] == 1) != Black(x, y) && wrong++ == 0) {
          firstX = x;
          firstY = y;
        }
    EXPECT_EQ(wrong, 0) << "first wrong dot at " << firstX << "," << firstY;
  }
}

}  // namespace
}  // namespace velpra::testing
