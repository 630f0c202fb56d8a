// The file seam of the ZIP writer: a libzip data source for a file named by a path in the
// platform's own encoding (the Windows ANSI code page on Windows, bytes on Linux). Chosen
// by the build: zip_file_source_win32.cpp or zip_file_source_posix.cpp.
#pragma once
#include <zip.h>

namespace velpra {

// A source that can read the file and, for an archive, replace it; null on failure, with
// the reason in `error`.
zip_source_t* OpenZipFileSource(const char* path, zip_error_t* error);

}  // namespace velpra
