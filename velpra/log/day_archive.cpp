#include "velpra/log/day_archive.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "velpra/log/log_files.h"
#include "velpra/log/zip_file_source.h"
#include "velpra/log/zip_writer.h"

namespace velpra {
namespace {

constexpr size_t kPiece = 64 * 1024;

// An earlier archive opened for reading, and the index of its entry.
struct EarlierArchive {
  zip_t* archive = nullptr;
  zip_uint64_t index = 0;
  zip_uint64_t size = 0;

  ~EarlierArchive() {
    if (archive != nullptr) zip_discard(archive);
  }
  bool Open(const std::string& path, const char* entryName) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = OpenZipFileSource(path.c_str(), &error);
    if (source != nullptr) {
      archive = zip_open_from_source(source, ZIP_RDONLY, &error);
      if (archive == nullptr) zip_source_free(source);
    }
    zip_error_fini(&error);
    if (archive == nullptr) return false;
    const zip_int64_t found = zip_name_locate(archive, entryName, 0);
    zip_stat_t st;
    if (found < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(found), 0, &st) != 0 ||
        (st.valid & ZIP_STAT_SIZE) == 0) {
      return false;
    }
    index = static_cast<zip_uint64_t>(found);
    size = st.size;
    return true;
  }
};

// Reads `count` bytes of `file` into `buffer`; false on a short read or an error.
bool ReadWhole(zip_file_t* file, char* buffer, size_t count) {
  while (count > 0) {
    const zip_int64_t got = zip_fread(file, buffer, count);
    if (got <= 0) return false;
    buffer += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

// Whether the earlier entry ends with the day file's bytes: the day file was packed before
// and only its deletion did not happen (a power cut, or another program held it open).
bool EndsWithDayFile(const EarlierArchive& earlier, const std::string& dayFilePath, uint64_t daySize) {
  if (daySize == 0 || earlier.size < daySize) return false;
  zip_file_t* entry = zip_fopen_index(earlier.archive, earlier.index, 0);
  std::FILE* day = std::fopen(dayFilePath.c_str(), "rb");
  bool same = entry != nullptr && day != nullptr;
  std::unique_ptr<char[]> a(new char[kPiece]), b(new char[kPiece]);
  for (uint64_t skip = earlier.size - daySize; same && skip > 0;) {
    const size_t step = skip < kPiece ? static_cast<size_t>(skip) : kPiece;
    same = ReadWhole(entry, a.get(), step);
    skip -= step;
  }
  for (uint64_t left = daySize; same && left > 0;) {
    const size_t step = left < kPiece ? static_cast<size_t>(left) : kPiece;
    same = ReadWhole(entry, a.get(), step) && std::fread(b.get(), 1, step, day) == step &&
           std::memcmp(a.get(), b.get(), step) == 0;
    left -= step;
  }
  if (entry != nullptr) zip_fclose(entry);
  if (day != nullptr) std::fclose(day);
  return same;
}

// The new entry's bytes as libzip reads them: the earlier entry's text (if any), then the
// day file's, each up to the size found before packing began, in pieces, never the whole
// day in memory.
struct JoinedText {
  EarlierArchive* earlier = nullptr;  // null: the day file alone
  std::string dayFilePath;
  uint64_t daySize = 0;
  int64_t dayModified = 0;
  zip_file_t* earlierFile = nullptr;
  std::FILE* day = nullptr;
  uint64_t done = 0;
  zip_error_t error;

  uint64_t EarlierSize() const { return earlier != nullptr ? earlier->size : 0; }
  void CloseParts() {
    if (earlierFile != nullptr) zip_fclose(earlierFile);
    if (day != nullptr) std::fclose(day);
    earlierFile = nullptr;
    day = nullptr;
  }
  zip_int64_t Fail(int code) {
    zip_error_set(&error, code, errno);
    return -1;
  }
  zip_int64_t Read(char* out, uint64_t wanted) {
    const uint64_t total = EarlierSize() + daySize;
    if (wanted > total - done) wanted = total - done;
    if (wanted == 0) return 0;
    size_t got = 0;
    if (done < EarlierSize()) {
      const uint64_t left = EarlierSize() - done;
      const zip_int64_t n = zip_fread(earlierFile, out, wanted < left ? wanted : left);
      if (n <= 0) return Fail(ZIP_ER_READ);
      got = static_cast<size_t>(n);
    } else {
      got = std::fread(out, 1, static_cast<size_t>(wanted), day);
      if (got == 0) return Fail(ZIP_ER_READ);
    }
    done += got;
    return static_cast<zip_int64_t>(got);
  }
};

zip_int64_t JoinedTextCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  JoinedText& text = *static_cast<JoinedText*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      text.CloseParts();
      text.done = 0;
      text.day = std::fopen(text.dayFilePath.c_str(), "rb");
      if (text.day == nullptr) return text.Fail(ZIP_ER_OPEN);
      if (text.earlier != nullptr) {
        text.earlierFile = zip_fopen_index(text.earlier->archive, text.earlier->index, 0);
        if (text.earlierFile == nullptr) return text.Fail(ZIP_ER_OPEN);
      }
      return 0;
    case ZIP_SOURCE_READ:
      return text.Read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
      text.CloseParts();
      return 0;
    case ZIP_SOURCE_STAT: {
      zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &text.error);
      if (st == nullptr) return -1;
      zip_stat_init(st);
      // The size is known up front, so the entry needs no ZIP64 fields; its time is the
      // day file's last change, as for an archive of the day file alone.
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      st->size = text.EarlierSize() + text.daySize;
      st->mtime = static_cast<time_t>(text.dayModified);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&text.error, data, length);
    case ZIP_SOURCE_FREE:
      text.CloseParts();
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&text.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

DayArchiveOutcome WriteDayArchive(const std::string& temporaryPath, const char* entryName,
                                  const std::string& dayFilePath, const std::string* earlierArchivePath) {
  LogFileInfo day;
  if (!LogFiles().stat(dayFilePath.c_str(), &day)) return DayArchiveOutcome::kFailed;
  EarlierArchive earlier;
  if (earlierArchivePath != nullptr) {
    if (!earlier.Open(*earlierArchivePath, entryName)) return DayArchiveOutcome::kFailed;
    if (EndsWithDayFile(earlier, dayFilePath, day.size)) return DayArchiveOutcome::kHeldAlready;
  }
  // Declared after `earlier`, so it is finished (and reads its source) while the earlier
  // archive is still open.
  JoinedText text;
  zip_error_init(&text.error);
  text.earlier = earlierArchivePath != nullptr ? &earlier : nullptr;
  text.dayFilePath = dayFilePath;
  text.daySize = day.size;
  text.dayModified = day.modified;
  ZipWriter writer;
  bool written = ZipCreate(writer, temporaryPath);
  if (written) {
    zip_source_t* source = zip_source_function(writer.archive, JoinedTextCallback, &text);
    written = source != nullptr && ZipAddSource(writer, entryName, source) && ZipFinish(writer);
  }
  ZipDiscard(writer);
  text.CloseParts();
  zip_error_fini(&text.error);
  return written ? DayArchiveOutcome::kWritten : DayArchiveOutcome::kFailed;
}

}  // namespace velpra
