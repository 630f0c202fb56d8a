// Reading the log for a replay: a day file as it is, or the one day file in a day archive,
// both in chunks so that a long day never has to fit in memory.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include <zip.h>

#include "replay/day_report.h"
#include "replay/replay.h"

namespace velpra::replay {
namespace {

constexpr std::size_t kChunk = 1u << 20;

using Chunks = std::function<bool(char* buffer, std::size_t size, std::size_t& got, std::string* error)>;

std::string TooLarge(const std::string& path, const char* what) {
  return path + ": " + what + " more than " + std::to_string(kMaxDayTextBytes >> 20) +
         " MiB of text, far more than any day of a till; not replayed past that";
}

// What stopped the reading: nothing (the end), a read error, or the size bound.
enum class Pumped { End, Failed, TooLarge };

Pumped Pump(const Chunks& read, std::uint64_t total, DayLogReader& reader,
            const std::function<void(std::uint64_t, std::uint64_t)>& progress, std::string* error) {
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::uint64_t done = 0;
  for (;;) {
    std::size_t got = 0;
    if (!read(buffer.get(), kChunk, got, error)) return Pumped::Failed;
    if (got == 0) return Pumped::End;
    // An archive's entry may say less than it inflates to: count what really comes.
    if (done + got > kMaxDayTextBytes) return Pumped::TooLarge;
    reader.feed(buffer.get(), got);
    done += got;
    if (progress) progress(done, total);
  }
}

bool LooksLikeZip(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char magic[4] = {};
  const bool zip = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "PK\x03\x04", 4) == 0;
  std::fclose(f);
  return zip;
}

Pumped ReadPlain(const std::string& path, DayLogReader& reader,
                 const std::function<void(std::uint64_t, std::uint64_t)>& progress, std::string* error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    *error = path + ": " + std::strerror(errno);
    return Pumped::Failed;
  }
  // The size from the file system: ftell's long is 32 bits on Windows.
  std::error_code ec;
  const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  const std::uint64_t total = ec ? 0 : static_cast<std::uint64_t>(fileSize);
  if (total > kMaxDayTextBytes) {
    *error = TooLarge(path, "holds");
    return Pumped::TooLarge;
  }
  const Pumped pumped = Pump(
      [&](char* buffer, std::size_t size, std::size_t& got, std::string* err) {
        got = std::fread(buffer, 1, size, f.get());
        if (got == 0 && std::ferror(f.get())) {
          *err = path + ": " + std::strerror(errno);
          return false;
        }
        return true;
      },
      total, reader, progress, error);
  if (pumped == Pumped::TooLarge) *error = TooLarge(path, "holds");
  return pumped;
}

Pumped ReadArchive(const std::string& path, DayLogReader& reader,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress, std::string* error) {
  int code = 0;
  std::unique_ptr<zip_t, void (*)(zip_t*)> archive(zip_open(path.c_str(), ZIP_RDONLY, &code), zip_discard);
  if (!archive) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    *error = path + ": not a readable ZIP archive (" + zip_error_strerror(&e) + ")";
    zip_error_fini(&e);
    return Pumped::Failed;
  }
  // The archive holds one day file; take the first text entry.
  const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
  zip_int64_t index = -1;
  for (zip_int64_t i = 0; i < entries && index < 0; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    const std::size_t n = name ? std::strlen(name) : 0;
    if (n > 4 && std::strcmp(name + n - 4, ".txt") == 0) index = i;
  }
  if (index < 0) {
    *error = path + ": the archive holds no .txt day file";
    return Pumped::Failed;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  const std::uint64_t total =
      zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
          ? st.size
          : 0;
  if (total > kMaxDayTextBytes) {
    *error = TooLarge(path, "its day file inflates to");
    return Pumped::TooLarge;
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(
      zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0), zip_fclose);
  if (!entry) {
    *error = path + ": " + zip_strerror(archive.get());
    return Pumped::Failed;
  }
  const Pumped pumped = Pump(
      [&](char* buffer, std::size_t size, std::size_t& got, std::string* err) {
        const zip_int64_t n = zip_fread(entry.get(), buffer, size);
        if (n < 0) {
          // A damaged archive still gives what was read before the damage.
          *err = path + ": " + zip_file_strerror(entry.get());
          return false;
        }
        got = static_cast<std::size_t>(n);
        return true;
      },
      total, reader, progress, error);
  if (pumped == Pumped::TooLarge) *error = TooLarge(path, "its day file inflates to");
  return pumped;
}

}  // namespace

bool ReplayLog(const std::string& path, const ReplayOptions& options, ReplayReport& report,
               const std::function<void(std::uint64_t done, std::uint64_t total)>& progress, std::string* error,
               const std::function<void(const ReplayedJob&)>& jobWritten) {
  const auto start = std::chrono::steady_clock::now();
  const std::string logName = std::filesystem::path(path).filename().string();
  Replayer replayer(options);
  DayLogSink sink = replayer.sink();
  // The report goes into the output folder with the jobs; without one nothing is gathered.
  DayReport day(options.fromMinute, options.toMinute);
  DayPages pages(options.outDir, logName);
  const bool withReport = !options.outDir.empty();
  if (withReport) {
    day.attach(sink);
    day.onRows([&pages](const DayReport& rows) { pages.add(rows); });
  }
  replayer.onJobWritten([&](const ReplayedJob& job) {
    if (withReport) day.addJob(job);
    if (jobWritten) jobWritten(job);
  });
  DayLogReader reader(sink);
  std::string readError;
  Pumped read = Pumped::Failed;
  // Out of memory anywhere in the reading or the drawing: what was done so far is still
  // reported, and the day report written if there is room for it.
  try {
    read = LooksLikeZip(path) ? ReadArchive(path, reader, progress, &readError)
                              : ReadPlain(path, reader, progress, &readError);
    if (reader.lines() > 0) {
      reader.finish();
      replayer.finish();
    }
  } catch (const std::bad_alloc&) {
    replayer.waitForFiles();
    replayer.report().stop = ReplayStop::OutOfMemory;
    replayer.report().stopReason =
        path + ": out of memory after line " + std::to_string(reader.lines()) + "; the jobs before it were written";
  }
  if (read == Pumped::Failed && reader.lines() == 0 && replayer.report().stop == ReplayStop::None) {
    report.stop = ReplayStop::Unreadable;
    *error = readError;
    return false;
  }
  if (read == Pumped::TooLarge && reader.lines() == 0) {
    report.stop = ReplayStop::TooLarge;
    *error = readError;
    return false;
  }
  if (read == Pumped::Failed && replayer.report().stop == ReplayStop::None)
    replayer.report().problems.push_back("reading stopped after line " + std::to_string(reader.lines()) + ": " +
                                         readError);
  if (read == Pumped::TooLarge) {
    replayer.report().stop = ReplayStop::TooLarge;
    replayer.report().stopReason = readError;
  }
  report = std::move(replayer.report());
  report.lines = reader.lines();
  report.date = reader.date();
  if (withReport) {
    try {
      day.finish();
      const DayPageHeader header{logName, report.date, report.problems.size()};
      std::string writeError;
      if (pages.finish(day, header, &writeError))
        // Named with the system's own separator, as the user gave the folder.
        report.dayReport = (std::filesystem::path(options.outDir) / "index.html").string();
      else
        report.writeErrors.push_back(writeError);
    } catch (const std::bad_alloc&) {
      report.writeErrors.push_back(options.outDir + "/index.html: out of memory while writing the day report");
      if (report.stop == ReplayStop::None) {
        report.stop = ReplayStop::OutOfMemory;
        report.stopReason = path + ": out of memory while writing the day report";
      }
    }
  }
  report.times.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

}  // namespace velpra::replay
