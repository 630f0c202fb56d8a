#include "velpra/log/zip_file_source.h"

namespace velpra {

// libzip's plain file functions take UTF-8 on Windows, but the log folder comes from the
// client in the ANSI code page, so the ANSI variant is used.
zip_source_t* OpenZipFileSource(const char* path, zip_error_t* error) {
  return zip_source_win32a_create(path, 0, -1, error);
}

}  // namespace velpra
