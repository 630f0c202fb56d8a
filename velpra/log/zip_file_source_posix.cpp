/*
 * Passes the path's bytes unchanged to libzip; length -1 reads to the file's end.
 */
#include "velpra/log/zip_file_source.h"

namespace velpra {

zip_source_t* OpenZipFileSource(const char* path, zip_error_t* error) {
  return zip_source_file_create(path, 0, -1, error);
}

}  // namespace velpra
