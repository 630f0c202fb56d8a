// A one-bit BMP written by ImageMagick, as logos reach the library from common tools: a
// larger info header, a black first colour entry, the pixels where the file says.
#include "tests/support/bmp_fixture.h"
#include "tests/commands/commands_fixture.h"
#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"
#include "velpra/commands/commands.h"

namespace velpra::testing {
namespace {

TEST(BmpFromConvertTest, PrintsWhatWasDrawn) {
  TempFolder folder;
  const std::string path = folder.file("drawn.bmp");
  const NativeRun run = RunNativeScript(
      "convert -size 21x7 xc:white -fill black -draw 'rectangle 3,1 10,4' "
      "-draw 'point 20,6' -monochrome " +
      ShellQuote(NativePath(path)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string file = ReadFile(path);
  ASSERT_GT(file.size(), 54u);
  // The point of the test: a header larger than the classic 40 bytes puts the palette and
  // the pixels elsewhere than a reader with fixed offsets expects.
  EXPECT_GT(static_cast<unsigned char>(file[14]), 40);
  EXPECT_EQ(file[28], 1) << "one bit per pixel";

  const std::vector<std::string> drawn = {".....................", "...########..........", "...########..........",
                                          "...########..........", "...########..........", ".....................",
                                          "....................#"};
  const Bytes raster = PackedRows(drawn);
  Bytes out;
  ASSERT_TRUE(AppendBmpFileCommands(path.c_str(), out));
  ASSERT_EQ(out.size(), raster.size() + 24);
  EXPECT_EQ(Bytes(out.begin() + 17, out.end() - 7), raster);
  EXPECT_EQ(Bytes(out.begin() + 13, out.begin() + 17), B({21, 0, 7, 0}));
}

}  // namespace
}  // namespace velpra::testing
