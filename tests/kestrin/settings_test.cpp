// The server address check, the value check, the lines of Config.cfg and the three files
// written into a real folder, on both builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/settings.h"
#include "core/settings_store.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace kestrin {
namespace {

using velpra::testing::FileExists;
using velpra::testing::LiftFileSizeLimit;
using velpra::testing::LimitFileSize;
using velpra::testing::ListFolder;
using velpra::testing::ReadFile;
using velpra::testing::TempFolder;
using velpra::testing::WriteFile;

// Checks the settings from the typed address to the files on disk. The first tests cover pure text
// functions: trimming, the value check with its conversion to Windows-1252, the parent folder and
// the lines of Config.cfg. The later ones call SaveSettings on a temporary folder and compare
// whole files. Several of them block or overfill a file and then require that every file has its
// old bytes and that no temporary file remains.
TEST(AddressCheck, TrimsBlanksAndControlCharactersOnly) {
  const struct {
    const char* typed;
    const char* trimmed;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"\t\r\n \x01", ""},
      {"  srv01  ", "srv01"},
      {"\tapp.example.org\r\n", "app.example.org"},
      {"10.0.0.5", "10.0.0.5"},
      {" a b ", "a b"},
      {"\xA0srv\xA0", "\xA0srv\xA0"},  // a no-break space is text, not a blank
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimAddress(c.typed), c.trimmed) << "typed \"" << c.typed << "\"";
    // Both functions are checked against the same column, so an address is blank exactly when
    // trimming leaves nothing of it.
    EXPECT_EQ(IsBlankAddress(c.typed), std::string(c.trimmed).empty()) << "typed \"" << c.typed << "\"";
  }
}

TEST(ValueCheck, RefusesWhatCannotBeWrittenExactlyAndNamesIt) {
  const struct {
    // The value goes in as UTF-8 and is expected out as Windows-1252. The third column stays empty
    // for refused rows, where it is not read.
    std::string utf8;
    const char* problem;  // a part of the message; "" when the value is accepted
    std::string cp1252;
  } cases[] = {
      {"srv01.example", "", "srv01.example"},
      {"", "", ""},
      {"srv01\\", "", "srv01\\"},  // a trailing backslash is text
      {"/? x", "", "/? x"},
      {"S\xC3\xA3o Jo\xC3\xA3o \xE2\x82\xAC\xC5\xB8", "", "S\xE3o Jo\xE3o \x80\x9F"},  // accents, euro, Y diaeresis
      {std::string(32000, 'k'), "", std::string(32000, 'k')},
      {"srv01\nchave", "controle (U+000A) na posi\xE7\xE3o 6", ""},
      {"srv01\r", "controle (U+000D) na posi\xE7\xE3o 6", ""},
      {"a\tb", "controle (U+0009)", ""},
      {"a\x7F", "controle (U+007F)", ""},
      {"a\xC2\x85", "controle (U+0085)", ""},  // NEXT LINE, a C1 control
      {"srv01\" /chave=1", "aspas (\") na posi\xE7\xE3o 6", ""},
      {"\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8", "fora do Windows-1252 (U+670D) na posi\xE7\xE3o 1", ""},
      {"x\xF0\x9F\x98\x80", "fora do Windows-1252 (U+1F600) na posi\xE7\xE3o 2", ""},
      {"a\xC2\x81", "controle (U+0081)", ""},
      {"a\xE3o", "n\xE3o s\xE3o UTF-8 na posi\xE7\xE3o 2", ""},  // Windows-1252 bytes, not UTF-8
      {"a\xC0\xAF", "UTF-8", ""},                                // an overlong '/'
      {"a\xED\xA0\x80", "UTF-8", ""},                            // a surrogate
      {"a\xE2\x82", "UTF-8", ""},                                // cut short
  };
  for (const auto& c : cases) {
    const std::string problem = ValueProblem(c.utf8);
    // The cut keeps the 32000-character value out of the failure output.
    SCOPED_TRACE(c.utf8.substr(0, 40));
    if (std::string(c.problem).empty()) {
      EXPECT_EQ(problem, "");
      // Acceptance promises an exact conversion: the two bytes C3 A3 become the single byte E3,
      // and the three bytes of the euro sign become 80.
      EXPECT_EQ(Windows1252FromUtf8(c.utf8), c.cp1252);
    } else {
      // The expected parts are Windows-1252 bytes, as the messages are. Positions count from 1: in
      // \"srv01\\nchave\" the line feed is number 6.
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

TEST(ConfigFile, ParentFolderRule) {
  const struct {
    const char* folder;
    const char* parent;
  } cases[] = {
      {"C:\\Apps\\Client\\Setup\\", "C:\\Apps\\Client"},
      {"C:\\Apps\\", "C:"},
      {"C:\\", ""},
      {"D:\\Programas Municipais\\Cliente\\", "D:\\Programas Municipais"},
      {"\\\\server\\share\\app\\", "\\\\server\\share"},
  };
  // The results fit a rule on the text alone: drop the final backslash, then everything from the
  // last one left. \"C:\\Apps\\\" gives \"C:\", while \"C:\\\" has no second backslash and gives
  // an empty parent.
  for (const auto& c : cases) EXPECT_EQ(ParentFolder(c.folder), c.parent) << c.folder;
}

TEST(ConfigFile, FiveLinesForAProgramFolder) {
  // The update folder is the program folder with a name put straight after it, so the folder must
  // come with its final separator. The application folder is the parent and has none.
  EXPECT_EQ(ConfigFileText("C:\\Apps\\Client\\Setup\\", "srv01.example.org"),
            "Host=srv01.example.org\r\n"
            "UseProxy=True\r\n"
            "Projeto=Tessaluna\r\n"
            "PastaAtualizacao=C:\\Apps\\Client\\Setup\\Atualizacao\r\n"
            "PastaAplicacao=C:\\Apps\\Client\r\n");
}

TEST(ConfigFile, ProgramInTheRootOfADrive) {
  // A root has no parent, and the last line is still written, with an empty value.
  EXPECT_EQ(ConfigFileText("E:\\", "10.1.2.3"),
            "Host=10.1.2.3\r\n"
            "UseProxy=True\r\n"
            "Projeto=Tessaluna\r\n"
            "PastaAtualizacao=E:\\Atualizacao\r\n"
            "PastaAplicacao=\r\n");
}

TEST(ConfigFile, AddressIsWrittenAsTypedWithItsBlanksAndAccents) {
  const std::vector<std::string> lines = ConfigLines("C:\\K\\", "  S\xE3o Jo\xE3o  ");
  // Must hold before lines[0] is read, since indexing an empty vector is undefined.
  ASSERT_EQ(lines.size(), 5u);
  // The lines come without line ends, and nothing on this path trims the address.
  EXPECT_EQ(lines[0], "Host=  S\xE3o Jo\xE3o  ");
}

// Writing the three files into a folder of the real file system.
class SaveSettingsTest : public ::testing::Test {
 protected:
  // These helpers read the disk on every call, so they show the state after the latest save.
  std::string Config() { return ReadFile(dir_.file(kConfigFileName)); }
  std::string Local() { return ReadFile(dir_.file(kLocalParametersFileName)); }
  std::string Servers() { return ReadFile(dir_.file(kServersFileName)); }
  // GoogleTest makes a new fixture object for each test, so every test starts with a folder of its
  // own.
  TempFolder dir_;
};

TEST_F(SaveSettingsTest, WritesTheThreeFilesAndNothingElse) {
  SaveSettings(dir_.pathWithSeparator(), "srv01", "3550308");
  // The folder differs from run to run, so the expected text is computed; its exact form is fixed
  // by the ConfigFile tests above.
  EXPECT_EQ(Config(), ConfigFileText(dir_.pathWithSeparator(), "srv01"));
  EXPECT_EQ(Local(), "[Conexao]\r\nIdMunicipio=3550308\r\n");
  EXPECT_EQ(Servers(), "[DataSnapServer1]\r\nHost=srv01\r\n");
  // Listing the whole folder also catches a temporary file left behind.
  EXPECT_EQ(ListFolder(dir_.path()),
            (std::vector<std::string>{"Config.cfg", "ParametrosLocais.ini", "Servidores.ini"}));
}

TEST_F(SaveSettingsTest, EmptyAccessKeyWritesAnEmptyValue) {
  SaveSettings(dir_.pathWithSeparator(), "srv01", "");
  // An empty key keeps its line with nothing after the equals sign, so the entry is not simply
  // left out.
  EXPECT_EQ(Local(), "[Conexao]\r\nIdMunicipio=\r\n");
}

TEST_F(SaveSettingsTest, AddressWithSurroundingBlanksIsWrittenWithThem) {
  SaveSettings(dir_.pathWithSeparator(), "  srv01  ", "1");
  // 5 characters of \"Host=\", 9 of the address with its blanks and 2 of the line end make 16. The
  // lines after that depend on the folder.
  EXPECT_EQ(Config().substr(0, 16), "Host=  srv01  \r\n");
  EXPECT_EQ(Servers(), "[DataSnapServer1]\r\nHost=  srv01  \r\n");
}

TEST_F(SaveSettingsTest, SecondRunReplacesTheFirstRunsValues) {
  SaveSettings(dir_.pathWithSeparator(), "first.example", "111");
  // This save finds existing files, so it must change the values in place and not add a second
  // line or section.
  SaveSettings(dir_.pathWithSeparator(), "second.example", "222");
  EXPECT_EQ(Config(), ConfigFileText(dir_.pathWithSeparator(), "second.example"));
  EXPECT_EQ(Local(), "[Conexao]\r\nIdMunicipio=222\r\n");
  EXPECT_EQ(Servers(), "[DataSnapServer1]\r\nHost=second.example\r\n");
  EXPECT_EQ(ListFolder(dir_.path()).size(), 3u) << "no temporary file may stay behind";
}

TEST_F(SaveSettingsTest, OtherSectionsKeysAndCommentsSurvive) {
  // The key to change stands between a comment, another section and a neighbouring key, so a
  // rewrite that loses or reorders any of them shows up.
  WriteFile(dir_.file(kLocalParametersFileName),
            "; kept by the client\r\n[Impressora]\r\nPorta=USB\r\n[Conexao]\r\nIdMunicipio=0\r\nTimeout=30\r\n"
            "[Usuario]\r\nUltimo=maria\r\n");
  WriteFile(dir_.file(kServersFileName),
            "[DataSnapServer1]\r\nPort=211\r\nHOST=old.example\r\n[DataSnapServer2]\r\nHost=backup.example\r\n");
  WriteFile(dir_.file(kConfigFileName), "Host=old.example\r\nSomethingElse=1\r\n");
  SaveSettings(dir_.pathWithSeparator(), "new.example", "4106902");
  EXPECT_EQ(Local(),
            "; kept by the client\r\n[Impressora]\r\nPorta=USB\r\n[Conexao]\r\nIdMunicipio=4106902\r\nTimeout=30\r\n"
            "[Usuario]\r\nUltimo=maria\r\n");
  // The key is found whatever its case and keeps its spelling, HOST. The Host of the second
  // section stays as it was, so the section must be matched as well as the key.
  EXPECT_EQ(Servers(),
            "[DataSnapServer1]\r\nPort=211\r\nHOST=new.example\r\n[DataSnapServer2]\r\nHost=backup.example\r\n");
  // Config.cfg is Kestrin's alone and is written whole.
  EXPECT_EQ(Config(), ConfigFileText(dir_.pathWithSeparator(), "new.example"));
}

TEST_F(SaveSettingsTest, ConfigThatCannotBeReplacedStopsBeforeTheIniFiles) {
  // A folder in the place of Config.cfg cannot be replaced by a file.
  std::filesystem::create_directory(dir_.file(kConfigFileName));
  try {
    SaveSettings(dir_.pathWithSeparator(), "srv01", "1");
    // Without this the test would pass when nothing is thrown, since the checks on the error are
    // inside the handler.
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    // The message must hold the full path and not just the file name.
    EXPECT_NE(std::string(e.what()).find(dir_.file(kConfigFileName)), std::string::npos) << e.what();
  }
  // The one entry is the folder made above, not a saved file.
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{"Config.cfg"})
      << "no INI file and no temporary file may be left";
}

// The three files are one configuration: a file that cannot be replaced leaves all three as
// they were, whichever of them it is.
TEST_F(SaveSettingsTest, AnyFileThatCannotBeReplacedLeavesAllThreeAsTheyWere) {
  for (const char* blocked : {kConfigFileName, kLocalParametersFileName, kServersFileName}) {
    SCOPED_TRACE(blocked);
    // A fresh folder for each round: the last round left a directory where this one needs a file.
    TempFolder dir;
    const std::map<std::string, std::string> before = {
        {kConfigFileName, "Host=old.example\r\nUseProxy=True\r\n"},
        {kLocalParametersFileName, "[Conexao]\r\nIdMunicipio=1\r\nTimeout=30\r\n[Outro]\r\nA=1\r\n"},
        {kServersFileName, "[DataSnapServer1]\r\nHost=old.example\r\n"}};
    for (const auto& [name, bytes] : before) {
      // The blocked name is left free here because the directory made below takes it.
      if (name != blocked) WriteFile(dir.file(name), bytes);
    }
    std::filesystem::create_directory(dir.file(blocked));
    // Receives the names of the files written. After a failure it must be empty, as none of them
    // has been changed.
    std::vector<std::string> written;
    EXPECT_THROW(SaveSettings(dir.pathWithSeparator(), "new.example", "2", &written), FileWriteError);
    EXPECT_TRUE(written.empty());
    for (const auto& [name, bytes] : before) {
      if (name != blocked) {
        EXPECT_EQ(ReadFile(dir.file(name)), bytes) << name;
      }
    }
    // Two files and the blocking directory make three.
    EXPECT_EQ(ListFolder(dir.path()).size(), 3u) << "a temporary file was left";
  }
}

TEST_F(SaveSettingsTest, TemporaryNamesAreNoLongerThanTheShortestFile) {
  // 0xFFFF is the last number of four hex digits and 0x12345 needs five, so the length must hold
  // even when the number outgrows four.
  for (unsigned n : {0u, 0xFFFFu, 0x12345u}) EXPECT_EQ(TemporaryName(n).size(), kTemporaryNameLength);
  for (const char* name : {kConfigFileName, kLocalParametersFileName, kServersFileName}) {
    // If the final path fits into a length limit, the temporary one then fits too. The shortest
    // name, Config.cfg, allows 10 characters.
    EXPECT_LE(kTemporaryNameLength, std::string(name).size()) << name;
  }
}

// A disk that fills while a file is written (here: a file size limit, as a full disk would
// act): the failure is reported and every file keeps what it had, the other keys and
// sections of the INI files above all. One case for each file being the one too big.
TEST_F(SaveSettingsTest, AFullDiskDuringAnyFileLeavesEveryFileAsItWas) {
  // More than the limit of 16384 set below, so whichever text holds it cannot be written in full.
  const std::string bulk(20000, 'x');
  for (const char* big : {kConfigFileName, kLocalParametersFileName, kServersFileName}) {
    SCOPED_TRACE(big);
    TempFolder dir;
    std::map<std::string, std::string> before = {
        {kConfigFileName, "Host=old.example\r\nUseProxy=True\r\n"},
        {kLocalParametersFileName, "[Conexao]\r\nIdMunicipio=1\r\nTimeout=30\r\n[Outro]\r\nA=1\r\n"},
        {kServersFileName, "[DataSnapServer1]\r\nHost=old.example\r\n[DataSnapServer2]\r\nHost=b\r\n"}};
    // The new text of `big` is larger than the limit; the old one was written before it.
    const std::string host = std::string(big) == kConfigFileName ? "new-" + bulk : "new.example";
    if (std::string(big) != kConfigFileName) before[big] += "[Grande]\r\nDados=" + bulk + "\r\n";
    // Has to come before the limit is set, because the old INI text with the bulk is itself over
    // it.
    for (const auto& [name, bytes] : before) WriteFile(dir.file(name), bytes);
    if (!LimitFileSize(16384)) GTEST_SKIP() << "no limit on file sizes on this system";
    bool failed = false;
    try {
      SaveSettings(dir.pathWithSeparator(), host, "2");
    } catch (const FileWriteError& e) {
      // Just notes the result, so that the checks run after the limit is lifted. The message must
      // name the file that was too big, not one of the other two.
      failed = std::string(e.what()).find(big) != std::string::npos;
    }
    // Must happen in every round, or the next one could not write its own 20000-character file.
    LiftFileSizeLimit();
    EXPECT_TRUE(failed) << "the failed write was not reported, or not as the file's";
    // Includes the big file itself: a partly written new text must not have taken its place.
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFile(dir.file(name)), bytes) << name;
    EXPECT_EQ(ListFolder(dir.path()).size(), 3u) << "a temporary file was left";
  }
}

TEST_F(SaveSettingsTest, AnIniFileThatCannotBeReadIsNotReplaced) {
  WriteFile(dir_.file(kConfigFileName), "old\r\n");
  // A directory under this name cannot be read as a file. Treating that as an empty INI file would
  // lose whatever was there.
  std::filesystem::create_directory(dir_.file(kLocalParametersFileName));
  try {
    SaveSettings(dir_.pathWithSeparator(), "srv01", "1");
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(kLocalParametersFileName), std::string::npos) << e.what();
  }
  // Config.cfg could have been written without trouble, so its old text shows that the unreadable
  // INI file is noticed before anything is replaced.
  EXPECT_EQ(Config(), "old\r\n");
  // This file did not exist before and must not appear through a save that failed.
  EXPECT_FALSE(FileExists(dir_.file(kServersFileName)));
}

TEST_F(SaveSettingsTest, MissingFolderNamesConfigAndCreatesNothing) {
  // Takes the separator from the temporary folder's own path, so the name is right on both builds.
  // The folder is never created.
  const std::string missing = dir_.file("absent") + dir_.pathWithSeparator().back();
  try {
    SaveSettings(missing, "srv01", "1");
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    // With no folder none of the files can be written, and the error names Config.cfg with its
    // full path.
    EXPECT_NE(std::string(e.what()).find(missing + kConfigFileName), std::string::npos) << e.what();
  }
  // The save must not create the missing folder either.
  EXPECT_TRUE(ListFolder(dir_.path()).empty());
}

}  // namespace
}  // namespace kestrin
