// The three X misc-fixed faces the renderer draws with, carried inside the program so that
// every build (velpra.exe too) draws from the same bytes without a font folder beside it.
// The source file is generated at build time from the installed xfonts-base files.
#pragma once
#include <cstddef>
#include <string>

namespace vprinter {

struct EmbeddedFile {
  const char* name;  // the file's base name, e.g. "12x24.pcf.gz"
  const unsigned char* data;
  std::size_t size;
};

// The built-in file of that base name, or null.
const EmbeddedFile* EmbeddedFont(const std::string& name);

}  // namespace vprinter
