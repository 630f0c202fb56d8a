/*
 * Drives libzip through create, add and finish, with the writer's pointer non-null only while an
 * archive is open. A failed add leaves the archive open, so the caller must discard it; a failed
 * finish discards it itself.
 */
#include "velpra/log/zip_writer.h"

#include <zip.h>

#include "velpra/log/zip_file_source.h"

namespace velpra {

bool ZipCreate(ZipWriter& writer, const std::string& path) {
  ZipDiscard(writer);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = OpenZipFileSource(path.c_str(), &error);
  if (source != nullptr) {
    writer.archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed open leaves the source with the caller; after success the archive owns it.
    if (writer.archive == nullptr) zip_source_free(source);
  }
  zip_error_fini(&error);
  return writer.archive != nullptr;
}

bool ZipAddFile(ZipWriter& writer, const char* entryName, const std::string& filePath) {
  if (writer.archive == nullptr) return false;
  zip_source_t* source = OpenZipFileSource(filePath.c_str(), zip_get_error(writer.archive));
  return source != nullptr && ZipAddSource(writer, entryName, source);
}

bool ZipAddSource(ZipWriter& writer, const char* entryName, zip_source_t* source) {
  if (writer.archive == nullptr) {
    zip_source_free(source);
    return false;
  }
  const zip_int64_t index = zip_file_add(writer.archive, entryName, source, ZIP_FL_ENC_GUESS);
  // A name already in the archive also fails here, since no overwrite flag is given.
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  // From here the archive owns the source, so a failure must not free it.
  return zip_set_file_compression(writer.archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) == 0;
}

bool ZipFinish(ZipWriter& writer) {
  if (writer.archive == nullptr) return false;
  // zip_close frees the archive only on success; after a failure it is still open and needs
  // discarding.
  if (zip_close(writer.archive) != 0) {
    ZipDiscard(writer);
    return false;
  }
  writer.archive = nullptr;
  return true;
}

void ZipDiscard(ZipWriter& writer) {
  if (writer.archive != nullptr) zip_discard(writer.archive);
  writer.archive = nullptr;
}

bool WriteSingleEntryZip(const std::string& archivePath, const char* entryName, const std::string& filePath) {
  ZipWriter writer;
  if (!ZipCreate(writer, archivePath) || !ZipAddFile(writer, entryName, filePath)) {
    ZipDiscard(writer);
    return false;
  }
  return ZipFinish(writer);
}

}  // namespace velpra
