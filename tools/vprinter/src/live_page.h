// Internal: index.html in the printer's output folder, the page a developer keeps open in a
// browser while a client prints: the printer's state, and the newest jobs first with their
// receipts, in the look of the day report. The browser reloads it by itself (a meta refresh;
// the page holds no script and names nothing outside its folder).
#pragma once

#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "vprinter/job.h"
#include "vprinter/status.h"

namespace vprinter {

class LivePage {
 public:
  // The page lists this many jobs, the newest first. It is written again after every job
  // and read again by the browser every few seconds for as long as the printer runs, so
  // it stays the same small size however many jobs came; the older ones keep their files
  // in the folder, and the page says how many they are.
  static constexpr std::size_t kShownJobs = 50;
  static constexpr int kRefreshSeconds = 2;

  // `listening`: where clients connect, as the page names it ("127.0.0.1:9100").
  LivePage(std::string folder, std::string listening);

  // A finished job, whose files are written (any thread).
  void addJob(const Job& job);

  // Writes the page when a job came or the state is not the one it shows (the thread that
  // owns the page). A write that failed (a browser on Windows holding the old page, a full
  // disk) is tried again at the next call; false, with the reason, then.
  bool update(const PrinterStatus& status, const Faults& faults, std::string* error);

  std::string path() const;

 private:
  struct Entry {
    int number = 0;
    std::string stem;  // job-NNN, the base name of its files
    std::time_t finished = 0;
    std::size_t bytes = 0;
    int width = 0, height = 0;
    bool endedByCut = false;
    std::string source;
    std::vector<std::string> notes;
  };

  std::string html(const PrinterStatus& status, const Faults& faults) const;
  std::string row(const Entry& job) const;

  const std::string folder_, listening_;
  mutable std::mutex mutex_;  // guards everything below
  std::deque<Entry> jobs_;    // the newest first, at most kShownJobs
  std::size_t total_ = 0;
  bool written_ = false, changed_ = true;
  PrinterStatus shownStatus_;
  Faults shownFaults_;
};

}  // namespace vprinter
