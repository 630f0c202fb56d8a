// The package's rules for SERVIDOR, CHAVE and CHAVEVAZIA, and what it hands to Kestrin.
#include <gtest/gtest.h>

#include <string>

#include "app/command_line.h"
#include "setup/package_values.h"

namespace kestrin {
namespace {

// Puts texts for the server, the key and the empty-key mark through DecidePackageValues and checks
// that they are configured, ignored without a message or refused with one. Configured rows go on
// into ReadInputValues, so the writer and the reader of the input text are tested against one
// another. A second test does the same for JoinActionData and SplitActionData, which must give
// back the folder and the input unchanged.
TEST(PackageValues, EachCombinationIsConfiguredIgnoredOrRefused) {
  const std::string key = "SEGREDO42";
  const struct {
    std::string servidor, chave, chaveVazia;
    bool configure;
    const char* problem;  // a part of the message; "" when accepted
  } cases[] = {
      {"", "", "", false, ""},
      {"srv01", key, "", true, ""},
      {"srv01", "", "1", true, ""},
      {"srv01", "", "", false, "SERVIDOR sem CHAVE"},
      {"", key, "", false, "sem SERVIDOR"},
      {"", "", "1", false, "sem SERVIDOR"},
      {"srv01", key, "1", false, "juntas"},
      {"srv01", "", "sim", false, "CHAVEVAZIA vale 1"},
      {"   ", key, "", false, "Servidor n\xE3o Informado"},
      {"srv01\\", key + "\\", "", true, ""},
      {"srv01\" /? \"x", key, "", false, "SERVIDOR cont\xE9m aspas"},
      {"srv01", key + "\r\n[Conexao2]", "", false, "CHAVE cont\xE9m um caractere de controle (U+000D)"},
      {"srv01\n[Evil]", key, "", false, "SERVIDOR cont\xE9m um caractere de controle (U+000A)"},
      {"\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8", key, "", false, "fora do Windows-1252"},
      {std::string(32000, 's'), key, "", true, ""},
  };
  for (const auto& c : cases) {
    // Cutting at 30 characters keeps the 32000-character row from filling the failure output.
    SCOPED_TRACE(c.servidor.substr(0, 30) + " | " + c.chave + " | " + c.chaveVazia);
    const PackageValues values = DecidePackageValues(c.servidor, c.chave, c.chaveVazia);
    EXPECT_EQ(values.configure, c.configure);
    if (std::string(c.problem).empty()) {
      EXPECT_EQ(values.problem, "");
    } else {
      EXPECT_NE(values.problem.find(c.problem), std::string::npos) << values.problem;
      // A refusal must not repeat the key: a key with a line break in it is reported by character
      // code, without SEGREDO42.
      EXPECT_EQ(values.problem.find(key), std::string::npos) << values.problem;
    }
    if (!values.configure) continue;
    // What the package hands over is what Kestrin takes, byte for byte.
    const Invocation invocation = ReadInputValues(ReadCommandLine({"/silencioso", "/entrada"}), values.input);
    // Stops the test here on failure, since host and key mean nothing in another mode.
    ASSERT_EQ(invocation.mode, Invocation::Mode::Unattended) << invocation.problem;
    EXPECT_EQ(invocation.host, c.servidor);
    EXPECT_EQ(invocation.key, c.chave);
  }
}

TEST(PackageValues, ActionDataSplitsBackIntoFolderAndInput) {
  // The input holds line breaks, an extra equals sign and a backslash, and splitting must not take
  // any of them for its end.
  const std::string input = "servidor=a=b\nchave=\\x\n";
  std::string folder, back;
  ASSERT_TRUE(SplitActionData(JoinActionData("C:\\Cliente Velpra\\Setup\\", input), folder, back));
  EXPECT_EQ(folder, "C:\\Cliente Velpra\\Setup\\");
  EXPECT_EQ(back, input);
  EXPECT_FALSE(SplitActionData("", folder, back));
  EXPECT_FALSE(SplitActionData("\nservidor=a\n", folder, back));
}

}  // namespace
}  // namespace kestrin
