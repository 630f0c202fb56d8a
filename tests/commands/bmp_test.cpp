// BMP files to raster graphics commands: every layout of a one-bit picture prints the same
// rows, files that are not one-bit pictures are refused before anything is sent, and the
// three parts of an image go out in order and stop at a failed write.
#include <climits>

#include "tests/support/bmp_fixture.h"
#include "tests/commands/commands_fixture.h"
#include "tests/support/temp_folder.h"
#include "velpra.h"
#include "velpra/commands/bmp_reader.h"
#include "velpra/commands/commands.h"

namespace velpra::testing {
namespace {

// Prints the image that the store command has put into the printer's graphics memory. It closes
// each converted image, so the raster lies between StoreCommand's bytes and these seven.
const Bytes kPrintCommand = B({0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});

// GS 8 L with the count from m, raster format, monochrome, scale 1, colour 1, then the size.
Bytes StoreCommand(uint32_t width, uint32_t height, uint32_t k) {
  // The ten bytes counted besides the raster are the six parameters from 0x30 to 0x31 and the four
  // size bytes. A picture of 8 by 1 has one raster byte, so its count is 11.
  const uint32_t count = k + 10;
  return B({0x1D, 0x38, 0x4C, static_cast<int>(count & 0xFF), static_cast<int>((count >> 8) & 0xFF),
            static_cast<int>((count >> 16) & 0xFF), static_cast<int>(count >> 24), 0x30, 0x70, 0x30, 0x01, 0x01, 0x31,
            static_cast<int>(width & 0xFF), static_cast<int>(width >> 8), static_cast<int>(height & 0xFF),
            static_cast<int>(height >> 8)});
}

// Builds the expected output from the drawn rows alone, without going through the BMP reader. The
// rows must not be empty and must share one width, since the first row gives the width for all.
Bytes CommandsFor(const std::vector<std::string>& rows) {
  const Bytes raster = PackedRows(rows);
  return Join({StoreCommand(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()),
                            static_cast<uint32_t>(raster.size())),
               raster, kPrintCommand});
}

// Adds picture files to the scripted printer fixture. The files live in a temporary folder owned
// by the test object.
class BmpTest : public ScriptedCommandsTest {
 protected:
  std::string Write(const std::string& bytes) {
    // The running number gives each picture its own file, so a case can't read what an earlier one
    // left behind.
    const std::string path = folder_.file("picture" + std::to_string(files_++) + ".bmp");
    WriteFile(path, bytes);
    return path;
  }
  TempFolder folder_;
  int files_ = 0;
};

TEST_F(BmpTest, EveryLayoutOfAOneBitPicturePrintsTheSameRows) {
  struct Case {
    const char* what;
    BmpPicture picture;
  };
  // 13 pixels need 2 bytes, but BMP rows are padded to a multiple of 4. The padding must not reach
  // the printer, and a width that is not a multiple of 8 also leaves unused bits in the last byte.
  const auto odd = Pattern(13, 5);  // R = 2, S = 4: two padding bytes a row
  // After the rows, the values are the colour entries, the colour count, the header size, bits per
  // pixel, compression, the top-down flag, the padding byte and the gap before the pixels. A
  // reader that ignored any of these would print shifted, inverted or upside-down rows. 2080 is
  // the widest picture accepted; 2081 is refused in a later test.
  const std::vector<Case> cases = {
      {"white first, count 2", {odd, {kWhite, kBlack}, 2}},
      {"white first, count 0", {odd, {kWhite, kBlack}, 0}},
      {"black first", {odd, {kBlack, kWhite}, 2}},
      {"one colour entry", {odd, {kWhite}, 1}},
      {"top-down", {odd, {kWhite, kBlack}, 0, 40, 1, 0, true}},
      {"top-down, black first", {odd, {kBlack, kWhite}, 0, 40, 1, 0, true}},
      {"108-byte header", {odd, {kBlack, kWhite}, 2, 108}},
      {"124-byte header", {odd, {kWhite, kBlack}, 0, 124}},
      {"padding of ones", {odd, {kWhite, kBlack}, 0, 40, 1, 0, false, 0xFF}},
      {"a gap before the pixels", {odd, {kWhite, kBlack}, 0, 40, 1, 0, false, 0xA5, 10}},
      {"100 wide (R 13, S 16)", {Pattern(100, 4)}},
      {"32 wide, no padding", {Pattern(32, 3)}},
      {"1 pixel", {{"#"}}},
      {"1 wide, black first", {{"#", ".", "#", "#"}, {kBlack, kWhite}}},
      {"2080 wide", {Pattern(2080, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = MakeBmp(c.picture);
    // The two bytes already in the buffer show that the commands are appended and earlier content
    // is kept.
    Bytes out = B({0xAB, 0xCD});
    ASSERT_TRUE(AppendBmpFileCommands(Write(bytes).c_str(), out));
    EXPECT_EQ(out, Join({B({0xAB, 0xCD}), CommandsFor(c.picture.rows)}));
    // The same conversion from a file held in memory.
    Bytes fromMemory;
    const Bytes file(bytes.begin(), bytes.end());
    EXPECT_EQ(AppendBmpCommands(file.data(), file.size(), fromMemory), BmpVerdict::Usable);
    EXPECT_EQ(fromMemory, CommandsFor(c.picture.rows));
  }
  EXPECT_TRUE(fake_os::Journal().empty()) << "buffer mode sends nothing";
}

// The bits go out as stored when the first entry is not black and inverted when it is. Black means
// that all four bytes are 0, including the reserved one.
TEST_F(BmpTest, TheFirstColourEntryDecidesThePolarity) {
  // One row of 8 pixels stored as 0x0F.
  const std::vector<std::pair<uint32_t, int>> cases = {
      {0x00000000, 0xF0},  // black: every bit inverted
      {0x00FFFFFF, 0x0F},  // white
      {0x00404040, 0x0F},  // dark grey is not black
      {0x01000000, 0x0F},  // black with a reserved byte set
  };
  for (const auto& [entry, printed] : cases) {
    SCOPED_TRACE(entry);
    std::string bytes = MakeBmp({{"........"}});
    // The first colour entry starts at 14 + 40 = 54, after the file header and the info header.
    // Two entries of 4 bytes put the pixels at 62.
    PutLe32(bytes, 54, entry);
    bytes[62] = 0x0F;
    Bytes out;
    ASSERT_TRUE(AppendBmpFileCommands(Write(bytes).c_str(), out));
    EXPECT_EQ(out, Join({StoreCommand(8, 1, 1), B({printed}), kPrintCommand}));
  }
}

TEST_F(BmpTest, FilesThatAreNotOneBitPicturesAreRefusedAndNothingIsSentOrAppended) {
  // Overwrites one 32-bit field of a valid picture, so that this field alone causes the refusal.
  // Offset 14 is the header size, 18 the width and 22 the height.
  auto with = [](BmpPicture picture, size_t offset, uint32_t value) {
    std::string bytes = MakeBmp(picture);
    PutLe32(bytes, offset, value);
    return bytes;
  };
  const auto small = Pattern(16, 4);
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101;
  struct Case {
    const char* what;
    std::string bytes;
    BmpVerdict reason;
  };
  // The sizes sit close to the limits. Cutting at 56 bytes ends the file inside the first colour
  // entry, which covers 54 to 57. 65536 rows no longer fit the two height bytes of the store
  // command. A negative height is allowed and means top-down, but 0x80000000 has no positive
  // counterpart in 32 bits, and a negative width has no meaning.
  const std::vector<Case> cases = {
      {"empty", "", BmpVerdict::NotBmp},
      {"not a BMP", "\x89PNG\r\n\x1A\n" + std::string(100, '\0'), BmpVerdict::NotBmp},
      {"BM and no header", "BM" + std::string(30, '\0'), BmpVerdict::TooShort},
      {"ends before the first colour entry", MakeBmp({small}).substr(0, 56), BmpVerdict::TooShort},
      {"12-byte header", with({small}, 14, 12), BmpVerdict::UnknownHeader},
      {"8-bit, 256 colours", MakeBmp({small, grey, 256, 40, 8}), BmpVerdict::NotOneBit},
      {"8-bit, colour count 0", MakeBmp({small, grey, 0, 40, 8}), BmpVerdict::NotOneBit},
      {"24-bit", MakeBmp({small, {}, 0, 40, 24}), BmpVerdict::NotOneBit},
      {"32-bit", MakeBmp({small, {}, 0, 124, 32}), BmpVerdict::NotOneBit},
      {"compressed", MakeBmp({small, {kWhite, kBlack}, 2, 40, 1, 1}), BmpVerdict::Compressed},
      {"colour count 3", MakeBmp({small, {kWhite, kBlack}, 3}), BmpVerdict::TooManyColours},
      {"colour count 256", MakeBmp({small, {kWhite, kBlack}, 256}), BmpVerdict::TooManyColours},
      {"colour count with the top bit set", MakeBmp({small, {kWhite, kBlack}, 0xFFFFFFFF}), BmpVerdict::TooManyColours},
      {"width 0", with({small}, 18, 0), BmpVerdict::BadSize},
      {"negative width", with({small}, 18, static_cast<uint32_t>(-16)), BmpVerdict::BadSize},
      {"height 0", with({small}, 22, 0), BmpVerdict::BadSize},
      {"2081 wide", MakeBmp({Pattern(2081, 2)}), BmpVerdict::BadSize},
      {"65536 rows", with({small}, 22, 65536), BmpVerdict::BadSize},
      {"the most negative height", with({small}, 22, 0x80000000u), BmpVerdict::BadSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled beforehand, so the check below also shows that a refusal leaves the caller's buffer
    // as it was.
    Bytes out = B({0x01, 0x02});
    const Bytes file(c.bytes.begin(), c.bytes.end());
    // The conversion from memory names the reason, while the file version can only say that it
    // failed.
    EXPECT_EQ(AppendBmpCommands(file.data(), file.size(), out), c.reason);
    const std::string path = Write(c.bytes);
    EXPECT_FALSE(AppendBmpFileCommands(path.c_str(), out));
    EXPECT_EQ(out, B({0x01, 0x02}));
    fake_os::Play({});
    EXPECT_EQ(ImprimeBmpEspecial(path.c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(fake_os::Journal().empty());
  }
  Bytes out;
  EXPECT_FALSE(AppendBmpFileCommands(folder_.file("missing.bmp").c_str(), out));
  // A null path is refused like a missing file and does not crash.
  EXPECT_FALSE(AppendBmpFileCommands(nullptr, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ImprimeBmpEspecial(folder_.file("missing.bmp").c_str(), 0, 0, 0), 0);
  EXPECT_EQ(ImprimeBmpEspecial(nullptr, 0, 0, 0), 0);
  EXPECT_TRUE(fake_os::Journal().empty());
}

TEST_F(BmpTest, RowsMissingFromAShortFileReadAsZeroBitsAsStored) {
  // Bottom-up: the file holds the bottom row only, so the two rows above it read as 0.
  const std::vector<std::string> rows = {"#.#.#.#.", "##..##..", "########"};
  const std::string whole = MakeBmp({rows});
  Bytes out;
  // Each 8-pixel row takes 4 bytes in the file, so 62 + 4 keeps the headers and the first stored
  // row, which is the bottom one. It prints as 0xFF, and the two rows above it as 0x00.
  ASSERT_TRUE(AppendBmpFileCommands(Write(whole.substr(0, 62 + 4)).c_str(), out));
  EXPECT_EQ(out, Join({StoreCommand(8, 3, 3), B({0x00, 0x00, 0xFF}), kPrintCommand}));
  // Past the end of the file entirely.
  std::string far = whole;
  // Offset 10 holds the position of the pixels. Pointing it far beyond the file leaves no row to
  // read, yet the picture keeps its size and prints as three empty rows.
  PutLe32(far, 10, 0x7FFFFFF0);
  out.clear();
  ASSERT_TRUE(AppendBmpFileCommands(Write(far).c_str(), out));
  EXPECT_EQ(out, Join({StoreCommand(8, 3, 3), B({0x00, 0x00, 0x00}), kPrintCommand}));
}

TEST_F(BmpTest, A576By100ImageGoesOutAsStoreRasterAndPrint) {
  const auto rows = Pattern(576, 100);
  fake_os::Play(Takes(3));
  // The arguments 7, 8 and 9 leave no trace in the bytes. Unlike a bar code, the image starts
  // without a status request, so three writes are all the printer has to take.
  EXPECT_EQ(ImprimeBmpEspecial(Write(MakeBmp({rows})).c_str(), 7, 8, 9), 1);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 3u);
  // 576 pixels are 72 bytes a row, so the raster has 7200 bytes and the count is 7210 = 0x1C2A.
  // The width 576 is 0x0240, and both go out low byte first.
  EXPECT_EQ(runs[0],
            B({0x1D, 0x38, 0x4C, 0x2A, 0x1C, 0x00, 0x00, 0x30, 0x70, 0x30, 0x01, 0x01, 0x31, 0x40, 0x02, 0x64, 0x00}));
  EXPECT_EQ(runs[1], PackedRows(rows));
  EXPECT_EQ(runs[2], kPrintCommand);
}

TEST_F(BmpTest, ATallImageIsCutIntoWritesAndAFailedPartEndsIt) {
  const auto rows = Pattern(576, 300);  // 21,600 raster bytes
  const std::string path = Write(MakeBmp({rows}));
  fake_os::Play(Takes(5));
  EXPECT_TRUE(PrintBmpSpecial(gDevice, path.c_str()));
  // The raster is cut at 8192 bytes: 21,600 = 8192 + 8192 + 5216. The 17-byte store command and
  // the 7-byte print command are writes of their own.
  EXPECT_EQ(TriedWrites(), (std::vector<int>{17, 8192, 8192, 5216, 7}));
  EXPECT_EQ(fake_os::Written(), CommandsFor(rows));

  // The printer refuses the store command, the second piece of the raster and the print command in
  // turn. The refused write is counted among the tried ones, so each list ends with it and shows
  // that nothing was sent afterwards.
  const std::vector<std::pair<Script, std::vector<int>>> failures = {
      {Refuses(), {17}},
      {Then({Takes(2), Refuses()}), {17, 8192, 8192}},
      {Then({Takes(4), Refuses()}), {17, 8192, 8192, 5216, 7}},
  };
  for (const auto& [printer, tried] : failures) {
    SCOPED_TRACE(::testing::PrintToString(tried));
    fake_os::Play(printer);
    EXPECT_FALSE(PrintBmpSpecial(gDevice, path.c_str()));
    EXPECT_EQ(TriedWrites(), tried);
  }
}

}  // namespace
}  // namespace velpra::testing
