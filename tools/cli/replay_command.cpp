#include <cstdio>
#include <filesystem>
#include <new>

#include "cli.h"
#include "cli_platform.h"
#include "replay/replay.h"

namespace velpra::cli {
namespace {

// A bar on the standard error while it is a terminal; redrawn only when it changes.
class ProgressBar {
 public:
  ProgressBar() : shown_(ErrorsGoToTerminal()) {}
  void update(std::uint64_t done, std::uint64_t total) {
    if (!shown_ || total == 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %.1f MB", filled, "########################################", 40 - filled,
                 "", percent, static_cast<double>(done) / 1e6);
    std::fflush(stderr);
  }
  // Ends the bar's line, before other output or at the end; the next update draws it anew.
  void end() {
    if (shown_ && last_ >= 0) std::fputs("\n", stderr);
    last_ = -1;
  }

 private:
  bool shown_;
  int last_ = -1;
};

bool MakeFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directory(path, ec);
  return std::filesystem::is_directory(path, ec) && FolderWritable(path);
}

std::string Clock(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

namespace {

int Replay(const Invocation& inv) {
  replay::ReplayOptions options;
  options.outDir = inv.args[1];
  options.paperWidth = inv.width;
  if (!inv.from.empty() && (options.fromMinute = replay::ParseClock(inv.from)) < 0) {
    std::fprintf(stderr, "velpra replay: --from takes a time HH:MM, not '%s'\n", inv.from.c_str());
    return kUsage;
  }
  if (!inv.to.empty() && (options.toMinute = replay::ParseClock(inv.to)) < 0) {
    std::fprintf(stderr, "velpra replay: --to takes a time HH:MM, not '%s'\n", inv.to.c_str());
    return kUsage;
  }
  if (!MakeFolder(options.outDir)) {
    std::fprintf(stderr, "velpra replay: %s: not a folder that can be written\n", options.outDir.c_str());
    return kOutputFile;
  }
  // A busy day prints thousands of job lines. MinGW's printf hands the stream one character
  // at a time, and with the C runtime's own setting for a redirected standard output each
  // character became a write call of its own under Wine (10,213 for 215 jobs). The lines
  // are buffered, and written one by one only where someone watches them come.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  const bool lineByLine = OutputGoesToTerminal();
  // Each job is printed as a line here and let go: nothing of a written job is kept.
  replay::ReplayReport report;
  std::string error;
  ProgressBar bar;
  const bool read = replay::ReplayLog(
      inv.args[0], options, report, [&](std::uint64_t done, std::uint64_t total) { bar.update(done, total); }, &error,
      [&](const replay::ReplayedJob& job) {
        bar.end();
        // Where it is inside the output folder, with the system's own separator.
        const std::string file = (std::filesystem::path(job.folder).make_preferred() / (job.name + ".png")).string();
        std::printf("%s  %s  %zu bytes, %d dots%s\n", Clock(job.first.seconds).c_str(), file.c_str(),
                    job.job.bytes.size(), job.job.paper.height, job.job.notes.empty() ? "" : ", see the notes");
        if (lineByLine) std::fflush(stdout);
      });
  bar.end();
  if (!read) {
    std::fprintf(stderr, "velpra replay: %s\n", error.c_str());
    return report.stop == replay::ReplayStop::TooLarge ? kLogTooLarge : kInputFile;
  }
  std::printf("%d job%s written to %s from %llu lines%s", report.jobsWritten, report.jobsWritten == 1 ? "" : "s",
              options.outDir.c_str(), static_cast<unsigned long long>(report.lines),
              report.date.empty() ? "" : (" of " + report.date).c_str());
  if (report.jobsOutside > 0) std::printf("; %d outside the window", report.jobsOutside);
  std::printf("\n");
  if (!report.dayReport.empty()) std::printf("day report: %s\n", report.dayReport.c_str());
  for (const std::string& problem : report.problems) std::fprintf(stderr, "velpra replay: %s\n", problem.c_str());
  for (const std::string& failed : report.writeErrors) std::fprintf(stderr, "velpra replay: %s\n", failed.c_str());
  if (report.stop == replay::ReplayStop::OutOfMemory) {
    std::fprintf(stderr, "velpra replay: %s\n", report.stopReason.c_str());
    return kOutOfMemory;
  }
  if (report.stop == replay::ReplayStop::TooLarge) {
    std::fprintf(stderr, "velpra replay: %s\n", report.stopReason.c_str());
    return kLogTooLarge;
  }
  if (!report.writeErrors.empty()) return kOutputFile;
  if (!report.problems.empty()) {
    std::fprintf(stderr, "velpra replay: %zu damaged line%s skipped; the jobs around them were written\n",
                 report.problems.size(), report.problems.size() == 1 ? "" : "s");
    return kLogDamaged;
  }
  return kOk;
}

}  // namespace

// Memory can run out outside the replay's own guard too (a line of output, the summary).
int RunReplay(const Invocation& inv) {
  try {
    return Replay(inv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "velpra replay: out of memory\n");
    return kOutOfMemory;
  }
}

}  // namespace velpra::cli
