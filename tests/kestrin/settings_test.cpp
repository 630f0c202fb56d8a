// The server address check, the lines of Config.cfg and the three files written into a
// real folder, on both builds (the Windows build writes the INI files through the
// private-profile functions).
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "core/settings.h"
#include "core/settings_store.h"
#include "tests/support/temp_folder.h"
#include "under_wine.h"

namespace kestrin {
namespace {

using velpra::testing::FileExists;
using velpra::testing::ListFolder;
using velpra::testing::ReadFile;
using velpra::testing::TempFolder;
using velpra::testing::WriteFile;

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
    EXPECT_EQ(IsBlankAddress(c.typed), std::string(c.trimmed).empty()) << "typed \"" << c.typed << "\"";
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
  for (const auto& c : cases) EXPECT_EQ(ParentFolder(c.folder), c.parent) << c.folder;
}

TEST(ConfigFile, FiveLinesForAProgramFolder) {
  EXPECT_EQ(ConfigFileText("C:\\Apps\\Client\\Setup\\", "srv01.example.org"),
            "Host=srv01.example.org\r\n"
            "UseProxy=True\r\n"
            "Projeto=Tessaluna\r\n"
            "PastaAtualizacao=C:\\Apps\\Client\\Setup\\Atualizacao\r\n"
            "PastaAplicacao=C:\\Apps\\Client\r\n");
}

TEST(ConfigFile, ProgramInTheRootOfADrive) {
  EXPECT_EQ(ConfigFileText("E:\\", "10.1.2.3"),
            "Host=10.1.2.3\r\n"
            "UseProxy=True\r\n"
            "Projeto=Tessaluna\r\n"
            "PastaAtualizacao=E:\\Atualizacao\r\n"
            "PastaAplicacao=\r\n");
}

TEST(ConfigFile, AddressIsWrittenAsTypedWithItsBlanksAndAccents) {
  const std::vector<std::string> lines = ConfigLines("C:\\K\\", "  S\xE3o Jo\xE3o  ");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Host=  S\xE3o Jo\xE3o  ");
}

// Writing the three files into a folder of the real file system.
class SaveSettingsTest : public ::testing::Test {
 protected:
  std::string Config() { return ReadFile(dir_.file(kConfigFileName)); }
  std::string Local() { return ReadFile(dir_.file(kLocalParametersFileName)); }
  std::string Servers() { return ReadFile(dir_.file(kServersFileName)); }
  TempFolder dir_;
};

TEST_F(SaveSettingsTest, WritesTheThreeFilesAndNothingElse) {
  SaveSettings(dir_.pathWithSeparator(), "srv01", "3550308");
  EXPECT_EQ(Config(), ConfigFileText(dir_.pathWithSeparator(), "srv01"));
  EXPECT_EQ(Local(), "[Conexao]\r\nIdMunicipio=3550308\r\n");
  EXPECT_EQ(Servers(), "[DataSnapServer1]\r\nHost=srv01\r\n");
  EXPECT_EQ(ListFolder(dir_.path()),
            (std::vector<std::string>{"Config.cfg", "ParametrosLocais.ini", "Servidores.ini"}));
}

TEST_F(SaveSettingsTest, EmptyAccessKeyWritesAnEmptyValue) {
  SaveSettings(dir_.pathWithSeparator(), "srv01", "");
  EXPECT_EQ(Local(), "[Conexao]\r\nIdMunicipio=\r\n");
}

TEST_F(SaveSettingsTest, AddressWithSurroundingBlanksIsWrittenWithThem) {
  SaveSettings(dir_.pathWithSeparator(), "  srv01  ", "1");
  EXPECT_EQ(Config().substr(0, 16), "Host=  srv01  \r\n");
  // Wine's private-profile functions drop the blanks in front of a value (Windows and the
  // Linux build keep them); the blanks after it survive everywhere.
  EXPECT_EQ(Servers(), testing::UnderWine() ? "[DataSnapServer1]\r\nHost=srv01  \r\n"
                                            : "[DataSnapServer1]\r\nHost=  srv01  \r\n");
}

TEST_F(SaveSettingsTest, SecondRunReplacesTheFirstRunsValues) {
  SaveSettings(dir_.pathWithSeparator(), "first.example", "111");
  SaveSettings(dir_.pathWithSeparator(), "second.example", "222");
  EXPECT_EQ(Config(), ConfigFileText(dir_.pathWithSeparator(), "second.example"));
  EXPECT_EQ(Local(), "[Conexao]\r\nIdMunicipio=222\r\n");
  EXPECT_EQ(Servers(), "[DataSnapServer1]\r\nHost=second.example\r\n");
  EXPECT_EQ(ListFolder(dir_.path()).size(), 3u) << "no temporary file may stay behind";
}

TEST_F(SaveSettingsTest, OtherSectionsKeysAndCommentsSurvive) {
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
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(dir_.file(kConfigFileName)), std::string::npos) << e.what();
  }
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{"Config.cfg"})
      << "no INI file and no temporary file may be left";
}

#ifndef _WIN32
// A write that fails halfway (here: a file size limit, as a full disk would) must leave the
// old Config.cfg whole: it is replaced only once the new one is written completely.
TEST_F(SaveSettingsTest, WriteFailingHalfwayKeepsTheOldConfig) {
  const std::string old = "Host=old.example\r\nUseProxy=True\r\n";
  WriteFile(dir_.file(kConfigFileName), old);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 40;  // less than the new Config.cfg
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    SaveSettings(dir_.pathWithSeparator(), "a-rather-long-server-name.example", "1");
  } catch (const FileWriteError&) {
    failed = true;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(failed) << "the failed write was not reported";
  EXPECT_EQ(Config(), old);
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{"Config.cfg"});
}
#endif

TEST_F(SaveSettingsTest, FailedIniStopsBeforeTheLaterFile) {
  WriteFile(dir_.file(kConfigFileName), "old\r\n");
  std::filesystem::create_directory(dir_.file(kLocalParametersFileName));
  try {
    SaveSettings(dir_.pathWithSeparator(), "srv01", "1");
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(kLocalParametersFileName), std::string::npos) << e.what();
  }
  EXPECT_EQ(Config(), ConfigFileText(dir_.pathWithSeparator(), "srv01"));
  EXPECT_FALSE(FileExists(dir_.file(kServersFileName)));
}

TEST_F(SaveSettingsTest, MissingFolderNamesConfigAndCreatesNothing) {
  const std::string missing = dir_.file("absent") + dir_.pathWithSeparator().back();
  try {
    SaveSettings(missing, "srv01", "1");
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(missing + kConfigFileName), std::string::npos) << e.what();
  }
  EXPECT_TRUE(ListFolder(dir_.path()).empty());
}

}  // namespace
}  // namespace kestrin
