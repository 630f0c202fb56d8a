// What Kestrin writes for the client application: the server address check, the five
// lines of Config.cfg and the names of the three files. Pure functions on strings; the
// files themselves are written by settings_store.h.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin {

inline constexpr const char* kConfigFileName = "Config.cfg";
inline constexpr const char* kLocalParametersFileName = "ParametrosLocais.ini";
inline constexpr const char* kServersFileName = "Servidores.ini";
inline constexpr const char* kLocalParametersSection = "Conexao";
inline constexpr const char* kLocalParametersKey = "IdMunicipio";
inline constexpr const char* kServersSection = "DataSnapServer1";
inline constexpr const char* kServersKey = "Host";

// A file that could not be written; the message names the file.
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text without blanks and control characters (bytes 0x00 to 0x20) at either end.
// Bytes from 0x80 up are text in the ANSI code page and are kept.
std::string TrimAddress(const std::string& text);

// True when the server address holds nothing but blanks and control characters.
bool IsBlankAddress(const std::string& text);
// What Kestrin says of such an address, in the dialog and without it (ANSI code page 1252).
inline constexpr const char* kBlankAddressMessage = "Endere\xE7o do Servidor n\xE3o Informado!";

// Values handed to Kestrin without the dialog (its command line, its standard input, the
// package) arrive as UTF-8 and are written in Windows-1252, the code page of the files. A
// value that cannot be written exactly as given is refused rather than changed: a control
// character (it would end a line of an INI file and start another), a '"' (a sign that a
// quoting went wrong on the way), a character Windows-1252 does not have (it would become
// '?'), or bytes that are not UTF-8. ValueProblem says which, without showing the value
// (it may be the access key): the kind of character, its code and its place.
std::string ValueProblem(const std::string& utf8);
// The value in Windows-1252; call only when ValueProblem(utf8) is empty.
std::string Windows1252FromUtf8(const std::string& utf8);

// The parent of a program folder written with backslashes: one trailing backslash is
// dropped, then the last backslash and all after it. "C:\Apps\Client\Setup\" gives
// "C:\Apps\Client"; the root of a drive ("C:\") gives "".
std::string ParentFolder(const std::string& programFolder);

// The five lines of Config.cfg for a program folder (with its trailing backslash) and the
// server address exactly as typed.
std::vector<std::string> ConfigLines(const std::string& programFolder, const std::string& host);

// The whole of Config.cfg: every line followed by CR LF, no byte-order mark.
std::string ConfigFileText(const std::string& programFolder, const std::string& host);

}  // namespace kestrin
