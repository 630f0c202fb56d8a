// The ZIP archive writer of the rotation: create an archive, add one file from disk as a
// deflated entry, finish it. libzip writes the archive into a temporary file beside it and
// puts it in place only when finishing succeeds, so a failed step never leaves a partial
// archive at the path, and an older archive there stays until it is replaced whole.
#pragma once
#include <string>

struct zip;
struct zip_source;

namespace velpra {

struct ZipWriter {
  struct zip* archive = nullptr;  // null: nothing open
};

// Opens a new, empty archive that will replace any file at `path` when finished.
bool ZipCreate(ZipWriter& writer, const std::string& path);
// Adds the file at `filePath` as the entry `entryName`, compressed with deflate. The file
// is read when the archive is finished.
bool ZipAddFile(ZipWriter& writer, const char* entryName, const std::string& filePath);
// Adds the entry `entryName` read from `source` (which the archive takes over, also on
// failure), compressed with deflate.
bool ZipAddSource(ZipWriter& writer, const char* entryName, struct zip_source* source);
// Compresses the entries, writes the central directory and puts the archive in place.
// On failure the archive is dropped and the path keeps what it held before.
bool ZipFinish(ZipWriter& writer);
// Drops an archive that will not be finished; nothing is written.
void ZipDiscard(ZipWriter& writer);

// The three steps for one file; true only when the archive was written whole.
bool WriteSingleEntryZip(const std::string& archivePath, const char* entryName, const std::string& filePath);

}  // namespace velpra
