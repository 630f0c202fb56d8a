// Kestrin's command line and its unattended run, on both builds: which invocation each
// command line is, and what the run writes and says, in a real folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/unattended.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "tests/support/temp_folder.h"

namespace kestrin {
namespace {

using Mode = Invocation::Mode;
using velpra::testing::FileExists;
using velpra::testing::ListFolder;
using velpra::testing::ReadFile;
using velpra::testing::TempFolder;
using velpra::testing::WriteFile;

// Each row goes through ReadCommandLine alone, so no folder is touched here. The last three
// columns depend on the mode: host and key are compared for Unattended rows only, problem for
// Invalid rows only, and the empty strings elsewhere are fillers.
TEST(CommandLine, EachCommandLineIsItsInvocation) {
  const struct {
    std::vector<std::string> arguments;
    Mode mode;
    // Expected bytes are Windows-1252, while the arguments are UTF-8: the two bytes C3 A3 going in
    // come out as the single byte E3.
    const char* host;
    const char* key;
    const char* problem;  // a part of the message, for Invalid
  } cases[] = {
      {{}, Mode::Dialog, "", "", ""},
      {{"/?"}, Mode::Usage, "", "", ""},
      {{"/silencioso", "/servidor=x", "/?"}, Mode::Usage, "", "", ""},
      {{"/silencioso", "/servidor=srv01", "/chave=4106902"}, Mode::Unattended, "srv01", "4106902", ""},
      {{"/SILENCIOSO", "/Servidor=srv01", "/CHAVE=ab12CD"}, Mode::Unattended, "srv01", "ab12CD", ""},
      {{"/chave=k", "/servidor=  srv 01  ", "/silencioso"}, Mode::Unattended, "  srv 01  ", "k", ""},
      // A missing key is an empty key, as in the dialog; a '=' inside a value is the value's.
      {{"/silencioso", "/servidor=srv01"}, Mode::Unattended, "srv01", "", ""},
      {{"/silencioso", "/servidor=a=b", "/chave="}, Mode::Unattended, "a=b", "", ""},
      {{"/silencioso"}, Mode::Invalid, "", "", "/servidor="},
      {{"/silencioso", "/servidor="}, Mode::Invalid, "", "", kBlankAddressMessage},
      {{"/silencioso", "/servidor= \t "}, Mode::Invalid, "", "", kBlankAddressMessage},
      {{"/silencioso", "/servidor"}, Mode::Invalid, "", "", "desconhecida: /servidor"},
      {{"/servidor=srv01", "/chave=1"}, Mode::Invalid, "", "", "/silencioso"},
      {{"/silencioso", "/servidor=a", "/servidor=b"}, Mode::Invalid, "", "", "repetida: /servidor="},
      {{"/silencioso", "/silencioso", "/servidor=a"}, Mode::Invalid, "", "", "repetida"},
      {{"/silencioso", "/servidor=a", "/quiet"}, Mode::Invalid, "", "", "desconhecida: /quiet"},
      {{"/silenciosox", "/servidor=a"}, Mode::Invalid, "", "", "desconhecida"},
      {{"silencioso", "/servidor=a"}, Mode::Invalid, "", "", "desconhecida"},
      {{""}, Mode::Invalid, "", "", "desconhecida"},
      // Values arrive in UTF-8 and are kept in Windows-1252; what it cannot hold is refused.
      {{"/silencioso", "/servidor=S\xC3\xA3o Jo\xC3\xA3o",
        "/chave=\xE2\x82\xAC"
        "1"},
       Mode::Unattended,
       "S\xE3o Jo\xE3o",
       "\x80"
       "1",
       ""},
      {{"/silencioso", "/servidor=srv01\\", "/chave=3550308\\"}, Mode::Unattended, "srv01\\", "3550308\\", ""},
      {{"/silencioso", "/servidor=srv01\" /? \"x"}, Mode::Invalid, "", "", "/servidor cont\xE9m aspas"},
      {{"/silencioso", "/servidor=srv01\n[Evil]"},
       Mode::Invalid,
       "",
       "",
       "/servidor cont\xE9m um caractere de controle"},
      {{"/silencioso", "/servidor=srv01", "/chave=1\r\n[Conexao2]"}, Mode::Invalid, "", "", "/chave cont\xE9m"},
      {{"/silencioso", "/servidor=\xE6\x9C\x8D"}, Mode::Invalid, "", "", "fora do Windows-1252 (U+670D)"},
      {{"/silencioso", "/entrada"}, Mode::Unattended, "", "", ""},
      {{"/entrada", "/silencioso", "/servidor=a"}, Mode::Invalid, "", "", "entrada padr\xE3o"},
      {{"/entrada", "/servidor=a"}, Mode::Invalid, "", "", "/silencioso"},
  };
  for (const auto& c : cases) {
    // Brackets keep an empty argument visible in a failure: {""} traces as "[]", while no
    // arguments at all trace as an empty line.
    std::string line;
    for (const std::string& argument : c.arguments) line += "[" + argument + "]";
    SCOPED_TRACE(line);
    const Invocation invocation = ReadCommandLine(c.arguments);
    EXPECT_EQ(invocation.mode, c.mode);
    // A row with /entrada is Unattended with both values still empty, because they come later from
    // standard input.
    if (c.mode == Mode::Unattended) {
      EXPECT_EQ(invocation.host, c.host);
      EXPECT_EQ(invocation.key, c.key);
    }
    // The message is searched for a part, not compared whole, so its wording can change around
    // that part. An empty part would match any message, so an Invalid row has to name one.
    if (c.mode == Mode::Invalid) {
      EXPECT_NE(invocation.problem.find(c.problem), std::string::npos) << invocation.problem;
    }
  }
}

// The key never appears in a message, whatever is wrong with the command line: values are
// not echoed, misspelt switches show their name only, stray arguments nothing.
TEST(CommandLine, NoMessageShowsAValue) {
  // A text that no switch or message would contain by itself, so finding it means a value was
  // echoed.
  const std::string key = "SEGREDO42";
  // The key takes a different place in the rows: repeated, behind a misspelt switch, as a stray
  // argument, as a server address, next to a quote or a line break, and in lines that lack
  // /silencioso or /servidor.
  const std::vector<std::vector<std::string>> lines = {
      {"/silencioso", "/servidor=a", "/chave=" + key, "/chave=" + key},
      {"/silencioso", "/servidor=a", "/chaveX=" + key},
      {"/silencioso", "/servidor=a", key},
      {"/silencioso", "/servidor=" + key, "/servidor=b"},
      {"/silencioso", "/servidor=a", "/chave=" + key + "\""},
      {"/silencioso", "/servidor=a", "/chave=" + key + "\n"},
      {"/servidor=a", "/chave=" + key},
      {"/silencioso", "/chave=" + key},
  };
  for (const auto& arguments : lines) {
    const Invocation invocation = ReadCommandLine(arguments);
    // A line that was accepted would carry no complaint to search, and the check below would pass
    // without proving anything, hence ASSERT.
    ASSERT_EQ(invocation.mode, Mode::Invalid) << arguments.back();
    EXPECT_EQ(invocation.problem.find(key), std::string::npos) << invocation.problem;
  }
}

// Reading from standard input takes two steps: ReadCommandLine recognises /entrada and raises
// valuesFromInput, then ReadInputValues turns that invocation and the input text into the final
// one. The same first invocation serves all the rows.
TEST(CommandLine, ValuesFromStandardInput) {
  const Invocation fromInput = ReadCommandLine({"/silencioso", "/entrada"});
  ASSERT_TRUE(fromInput.valuesFromInput);
  const struct {
    std::string input;
    Mode mode;
    const char* host;
    const char* key;
    const char* problem;
  } cases[] = {
      {"servidor=srv01\nchave=3550308\n", Mode::Unattended, "srv01", "3550308", ""},
      {"chave=\nservidor= srv \" x\\\n", Mode::Invalid, "", "", "aspas"},
      {"servidor=srv01\\\nchave=k\\\n", Mode::Unattended, "srv01\\", "k\\", ""},
      {"servidor=srv01\n", Mode::Unattended, "srv01", "", ""},
      {"servidor=S\xC3\xA3o\nchave=\n", Mode::Unattended, "S\xE3o", "", ""},
      {"servidor=srv01\r\nchave=1\n", Mode::Invalid, "", "", "controle (U+000D)"},
      {"servidor=srv01\nchave=1", Mode::Invalid, "", "", "no meio de uma linha"},
      {"servidor=srv01\n[Evil]\n", Mode::Invalid, "", "", "Linha 2"},
      {"servidor=a\nservidor=b\n", Mode::Invalid, "", "", "repetida"},
      {"chave=SEGREDO42\nchave=SEGREDO42\n", Mode::Invalid, "", "", "repetida"},
      {"chave=1\n", Mode::Invalid, "", "", "/servidor="},
      {"", Mode::Invalid, "", "", "/servidor="},
      {"servidor=   \n", Mode::Invalid, "", "", kBlankAddressMessage},
      {"servidor=" + std::string(32000, 's') + "\n", Mode::Unattended, "", "", ""},
  };
  for (const auto& c : cases) {
    // Cuts the trace of the 32,000-character address; substr simply stops at the end of shorter
    // inputs.
    SCOPED_TRACE(c.input.substr(0, 60));
    const Invocation invocation = ReadInputValues(fromInput, c.input);
    EXPECT_EQ(invocation.mode, c.mode) << invocation.problem;
    // The flag must be down in the result even when the input is refused, as the values have been
    // read by then.
    EXPECT_FALSE(invocation.valuesFromInput);
    // The size separates the long row, 9 + 32000 + 1 = 32010 bytes, from the short ones. Its host
    // column is empty, so its address is checked on its own below.
    if (c.mode == Mode::Unattended && c.input.size() < 1000) {
      EXPECT_EQ(invocation.host, c.host);
      EXPECT_EQ(invocation.key, c.key);
    }
    if (c.mode == Mode::Unattended && c.input.size() > 1000) {
      EXPECT_EQ(invocation.host, std::string(32000, 's'));
    }
    if (c.mode == Mode::Invalid) {
      EXPECT_NE(invocation.problem.find(c.problem), std::string::npos) << invocation.problem;
      // This bites on the row that repeats chave=SEGREDO42; the other rows do not contain that
      // text.
      EXPECT_EQ(invocation.problem.find("SEGREDO42"), std::string::npos) << invocation.problem;
    }
  }
}

// The exit statuses are searched together with their first words, because a bare digit could match
// somewhere else in the text.
TEST(CommandLine, UsageNamesEverySwitchAndEveryExitStatus) {
  const std::string usage = UsageText();
  for (const char* part : {"/silencioso", "/servidor=", "/chave=", "/entrada", "/?", "0 gravado", "1 erro", "2 uso",
                           "3 um arquivo", "kestrin.log"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// and an empty list of messages.
class UnattendedRun : public ::testing::Test {
 protected:
  // Returns the exit status and collects what the run says in said_ instead of printing it. A
  // second call in one test would add to the same list.
  int Run(const std::string& host, const std::string& key) {
    return RunUnattended(dir_.pathWithSeparator(), host, key,
                         [this](const std::string& line) { said_.push_back(line); });
  }
  // The line break after each message keeps a search from matching across two of them.
  std::string Said() const {
    std::string text;
    for (const std::string& line : said_) text += line + "\n";
    return text;
  }

  TempFolder dir_;
  std::vector<std::string> said_;
};

TEST_F(UnattendedRun, WritesWhatTheDialogWritesAndSaysSoWithoutTheKey) {
  // Both folders start from this same text, since the results are compared byte for byte and the
  // writer has an existing file to update.
  WriteFile(dir_.file(kLocalParametersFileName), "[Impressora]\r\nPorta=USB\r\n[Conexao]\r\nIdMunicipio=0\r\n");
  EXPECT_EQ(Run("  srv01.example  ", "Chave-XYZ9"), kExitWritten);

  // The dialog's OK hands the same two texts to the same writer; its files are the reference.
  TempFolder reference;
  WriteFile(reference.file(kLocalParametersFileName), "[Impressora]\r\nPorta=USB\r\n[Conexao]\r\nIdMunicipio=0\r\n");
  SaveSettings(reference.pathWithSeparator(), "  srv01.example  ", "Chave-XYZ9");
  // The configuration file is left out of this loop because its text depends on the folder it is
  // written for, and the two folders differ. It is compared below with ConfigFileText for its own
  // folder.
  for (const char* name : {kLocalParametersFileName, kServersFileName}) {
    EXPECT_EQ(ReadFile(dir_.file(name)), ReadFile(reference.file(name))) << name;
  }
  EXPECT_EQ(ReadFile(dir_.file(kConfigFileName)), ConfigFileText(dir_.pathWithSeparator(), "  srv01.example  "));
  // A file left behind by just one of the two ways of saving would show up here.
  EXPECT_EQ(ListFolder(dir_.path()), ListFolder(reference.path()));

  // Must stop the test on failure, since said_[0] is read next.
  ASSERT_EQ(said_.size(), 1u) << Said();
  EXPECT_NE(said_[0].find("srv01.example"), std::string::npos) << Said();
  EXPECT_NE(said_[0].find(dir_.pathWithSeparator()), std::string::npos) << Said();
  EXPECT_EQ(Said().find("Chave-XYZ9"), std::string::npos) << "the key was said:\n" << Said();
}

TEST_F(UnattendedRun, AFileThatCannotBeWrittenGives3AndNamesItAndChangesNone) {
  WriteFile(dir_.file(kConfigFileName), "Host=old\r\n");
  // A folder of that name makes opening the file fail without relying on permissions.
  std::filesystem::create_directory(dir_.file(kServersFileName));  // a folder where the INI file should be
  EXPECT_EQ(Run("srv01", "Chave-XYZ9"), kExitNotWritten);
  // The old text shows that the configuration file was not rewritten before the failure, and the
  // next check that the missing parameters file was not created: one unwritable file holds back
  // all three.
  EXPECT_EQ(ReadFile(dir_.file(kConfigFileName)), "Host=old\r\n");
  EXPECT_FALSE(FileExists(dir_.file(kLocalParametersFileName)));
  const std::string said = Said();
  EXPECT_NE(said.find(dir_.file(kServersFileName)), std::string::npos) << said;
  EXPECT_NE(said.find("Nenhum arquivo foi alterado"), std::string::npos) << said;
  EXPECT_EQ(said.find("Chave-XYZ9"), std::string::npos) << said;
}

}  // namespace
}  // namespace kestrin
