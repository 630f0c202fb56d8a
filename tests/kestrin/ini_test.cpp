// One table of INI updates, checked twice: on the text updater and on the file through
// WriteIniValue, which writes the updater's text whole on both builds (the private-profile
// functions are no longer used: they report success on a full disk and cut the file).
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/ini_text.h"
#include "core/settings_store.h"
#include "tests/support/temp_folder.h"

namespace kestrin {
namespace {

// One row is run by both tests below: setting key in section to value must turn before into after,
// byte for byte. Line ends, spacing and the lines the update does not touch are all part of the
// comparison.
struct IniCase {
  const char* name;
  std::optional<std::string> before;  // nothing: the file does not exist
  const char* section;
  const char* key;
  // Goes into the file as given, surrounding blanks included, although GetIniValue trims them
  // again when it reads.
  const char* value;
  std::string after;
};

// The rows fix what an update may change. A replaced line keeps the file's own spelling of the key
// but loses the blanks round its "=": "IdMunicipio = old" becomes "IdMunicipio=new". An added line
// ends in CRLF even in a file of LF lines, and a last line without an end gets one before a
// section is appended after it.
const std::vector<IniCase>& Cases() {
  static const std::vector<IniCase> cases = {
      {"missing file is created", std::nullopt, "Conexao", "IdMunicipio", "123", "[Conexao]\r\nIdMunicipio=123\r\n"},
      {"empty file gets the section", std::string(), "Conexao", "IdMunicipio", "123",
       "[Conexao]\r\nIdMunicipio=123\r\n"},
      {"existing key replaced, names matched without case", std::string("[conexao]\r\nidmunicipio=old\r\nZ=9\r\n"),
       "Conexao", "IdMunicipio", "new", "[conexao]\r\nidmunicipio=new\r\nZ=9\r\n"},
      {"missing key added at the end of its section",
       std::string("[Other]\r\nA=1\r\n[Conexao]\r\nZ=9\r\n[Last]\r\nQ=1\r\n"), "Conexao", "IdMunicipio", "new",
       "[Other]\r\nA=1\r\n[Conexao]\r\nZ=9\r\nIdMunicipio=new\r\n[Last]\r\nQ=1\r\n"},
      {"missing section appended", std::string("[Other]\r\nA=1\r\n"), "DataSnapServer1", "Host", "srv",
       "[Other]\r\nA=1\r\n[DataSnapServer1]\r\nHost=srv\r\n"},
      {"last line without line end", std::string("[Other]\r\nA=1"), "Conexao", "IdMunicipio", "",
       "[Other]\r\nA=1\r\n[Conexao]\r\nIdMunicipio=\r\n"},
      {"comments and lines before the first section kept",
       std::string("; top\r\n[Other]\r\nA=1\r\n; c\r\n[Conexao]\r\nIdMunicipio=old\r\n"), "Conexao", "IdMunicipio", "7",
       "; top\r\n[Other]\r\nA=1\r\n; c\r\n[Conexao]\r\nIdMunicipio=7\r\n"},
      {"only the first of two equal sections", std::string("[Conexao]\r\nA=1\r\n[Conexao]\r\nIdMunicipio=2\r\n"),
       "Conexao", "IdMunicipio", "new", "[Conexao]\r\nA=1\r\nIdMunicipio=new\r\n[Conexao]\r\nIdMunicipio=2\r\n"},
      {"accented value kept as ANSI bytes", std::string("[Conexao]\r\nCidade=S\xE3o Paulo\r\n"), "Conexao",
       "IdMunicipio", "Bel\xE9m", "[Conexao]\r\nCidade=S\xE3o Paulo\r\nIdMunicipio=Bel\xE9m\r\n"},
      {"blank lines and spacing of other lines kept",
       std::string("[Other]\r\nA = 1\r\n\r\n[Conexao]\r\nIdMunicipio = old\r\n\r\n[Last]\r\nQ=1\r\n"), "Conexao",
       "IdMunicipio", "new", "[Other]\r\nA = 1\r\n\r\n[Conexao]\r\nIdMunicipio=new\r\n\r\n[Last]\r\nQ=1\r\n"},
      {"missing key goes before the blank lines closing its section",
       std::string("[Conexao]\r\nZ=9\r\n\r\n[Last]\r\nQ=1\r\n"), "Conexao", "IdMunicipio", "new",
       "[Conexao]\r\nZ=9\r\nIdMunicipio=new\r\n\r\n[Last]\r\nQ=1\r\n"},
      {"value written with its surrounding blanks", std::nullopt, "DataSnapServer1", "Host", "  srv  ",
       "[DataSnapServer1]\r\nHost=  srv  \r\n"},
      {"lines ended by LF alone keep their ends", std::string("[Other]\nA=1\n"), "Conexao", "IdMunicipio", "new",
       "[Other]\nA=1\n[Conexao]\r\nIdMunicipio=new\r\n"},
  };
  return cases;
}

TEST(IniText, TableOfUpdates) {
  for (const IniCase& c : Cases()) {
    // The updater has no notion of a missing file: value_or makes it the same input as an empty
    // one, so the first two rows must give the same text.
    EXPECT_EQ(SetIniValue(c.before.value_or(""), c.section, c.key, c.value), c.after) << c.name;
  }
}

// Blanks round section names, keys and values are dropped and case is ignored, so "[
// dataSnapServer1 ]" and "  host =  srv01  " answer for DataSnapServer1 and Host. The Host under
// [Other] must not be taken instead.
TEST(IniText, ReadsValuesAsTheProfileFunctionsDo) {
  const std::string text = "[Other]\r\nHost=no\r\n[ dataSnapServer1 ]\r\n  host =  srv01  \r\nPort=211\r\nEmpty=\r\n";
  EXPECT_EQ(GetIniValue(text, "DataSnapServer1", "Host"), "srv01");
  // A key with nothing after its "=" is present and empty, which callers can tell from a missing
  // key or section, both nullopt.
  EXPECT_EQ(GetIniValue(text, "DataSnapServer1", "Empty"), "");
  EXPECT_EQ(GetIniValue(text, "DataSnapServer1", "Missing"), std::nullopt);
  EXPECT_EQ(GetIniValue(text, "Missing", "Host"), std::nullopt);
}

TEST(IniFile, TableOfUpdatesOnTheFileSystem) {
  for (const IniCase& c : Cases()) {
    // Each row gets a fresh folder, so the rows without a before really start with no file.
    velpra::testing::TempFolder dir;
    const std::string path = dir.file("settings.ini");
    // Tests whether before is set, not whether it is empty: an empty string still creates a file
    // of no bytes.
    if (c.before) velpra::testing::WriteFile(path, *c.before);
    WriteIniValue(path, c.section, c.key, c.value);
    EXPECT_EQ(velpra::testing::ReadFile(path), c.after) << c.name;
    // Nothing but the INI file may remain, so a helper file left over from the write would fail
    // the row.
    EXPECT_EQ(velpra::testing::ListFolder(dir.path()), std::vector<std::string>{"settings.ini"}) << c.name;
  }
}

}  // namespace
}  // namespace kestrin
