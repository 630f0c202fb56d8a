#include "vprinter/job_splitter.h"

#include <algorithm>
#include <utility>

namespace vprinter {

bool PrintsNothing(const Event& e) { return e.op == Op::StatusRequest || e.op == Op::RealTime; }

JobSplitter::JobSplitter(Decoder::StatusHandler onStatus) : onStatus_(std::move(onStatus)), decoder_(onStatus_) {}

void JobSplitter::feed(const std::uint8_t* data, std::size_t size) {
  const Chunk in{data, decoder_.bytesFed(), size};
  decoder_.feed(data, size);
  collect(in);
  // Only now is it known which of the chunk's bytes belong to the job still open: those
  // after the last job it ended. They are kept up to the bound; bytes of the next job
  // are never lost to the bound of the one before.
  const std::uint64_t from = std::max<std::uint64_t>(jobStart_ + bytes_.size(), in.start);
  const std::uint64_t stop = std::min<std::uint64_t>(in.start + in.size, jobStart_ + kMaxJobBytes);
  if (stop > from)
    bytes_.insert(bytes_.end(), data + static_cast<std::size_t>(from - in.start),
                  data + static_cast<std::size_t>(stop - in.start));
}

void JobSplitter::collect(const Chunk& in) {
  for (;;) {
    const std::vector<Event>& events = decoder_.events();
    if (events.empty()) return;
    const std::size_t window = std::min(events.size(), kMaxJobEvents);
    std::size_t cut = window;
    for (std::size_t i = 0; i < window; ++i)
      if (events[i].op == Op::Cut) {
        cut = i;
        break;
      }
    if (cut < window) {
      const std::uint64_t end = events[cut].offset + events[cut].length;
      finish(decoder_.takeEvents(cut + 1), end, true, {}, in);
      continue;
    }
    const std::uint64_t end = events[window - 1].offset + events[window - 1].length;
    const bool tooMany = window == kMaxJobEvents;
    if (!tooMany && end - jobStart_ < kMaxJobBytes) return;
    finish(decoder_.takeEvents(window), end, false,
           "the job reached " +
               (tooMany ? std::to_string(kMaxJobEvents) + " commands" : std::to_string(kMaxJobBytes) + " bytes") +
               " without a cut: the printer ended it there, and what followed is the next job",
           in);
  }
}

// The job's first bytes, at most kMaxJobBytes: those kept from earlier chunks, then those of
// the chunk at hand. What is kept after `end` stays for the next job.
std::vector<std::uint8_t> JobSplitter::takeBytes(std::uint64_t end, const Chunk& in) {
  const std::uint64_t length = end - jobStart_;
  const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxJobBytes));
  std::vector<std::uint8_t> taken;
  if (bytes_.size() <= length) {
    taken.swap(bytes_);
  } else {
    taken.assign(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length));
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length));
  }
  // Fewer than `keep` kept means none was lost yet: the rest follows in the chunk.
  const std::uint64_t from = jobStart_ + taken.size();
  if (taken.size() < keep && in.data != nullptr && from >= in.start) {
    const std::uint64_t stop = std::min<std::uint64_t>(jobStart_ + keep, in.start + in.size);
    if (stop > from)
      taken.insert(taken.end(), in.data + static_cast<std::size_t>(from - in.start),
                   in.data + static_cast<std::size_t>(stop - in.start));
  }
  return taken;
}

void JobSplitter::finish(std::vector<Event> events, std::uint64_t end, bool cut, const std::string& note,
                         const Chunk& in) {
  SplitJob split;
  split.start = jobStart_;
  split.end = end;
  Job& job = split.job;
  job.endedByCut = cut;
  if (!note.empty()) job.notes.push_back(note);
  job.bytes = takeBytes(end, in);
  if (end - jobStart_ > kMaxJobBytes)
    job.notes.push_back("the raw bytes of this job exceed " + std::to_string(kMaxJobBytes) +
                        " bytes: only the first ones are kept");
  for (Event& e : events) e.offset -= jobStart_;
  jobStart_ = end;
  if (std::all_of(events.begin(), events.end(), PrintsNothing)) return;
  job.events = std::move(events);
  ready_.push_back(std::move(split));
}

void JobSplitter::end(const std::string& note) {
  decoder_.finish();
  collect({});
  finish(decoder_.takeEvents(decoder_.events().size()), decoder_.bytesFed(), false, note, {});
  decoder_ = Decoder(onStatus_);
  jobStart_ = 0;
  bytes_.clear();
}

std::vector<SplitJob> JobSplitter::take() {
  std::vector<SplitJob> jobs;
  jobs.swap(ready_);
  return jobs;
}

}  // namespace vprinter
