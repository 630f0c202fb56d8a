// Where one connection's byte stream is cut into print jobs: at each cut, where the stream
// ends, and where a job grows past the bounds below. The virtual printer's sessions and the
// replay of a day log both split with it, so a job replayed from a log is the job the
// printer made of the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vprinter/decoder.h"
#include "vprinter/event.h"
#include "vprinter/job.h"

namespace vprinter {

// True for the events that put nothing on paper: real-time requests. A stretch of stream
// holding nothing else (a status query, the probe of a port) is no job.
bool PrintsNothing(const Event& event);

// A job as the splitter ends it: bytes, events (offsets from the job's first byte), notes
// and how it ended in `job`; where it lies in the stream besides.
struct SplitJob {
  Job job;
  std::uint64_t start = 0;  // stream offset of job.bytes[0]
  std::uint64_t end = 0;    // stream offset just past its last byte
};

class JobSplitter {
 public:
  // Raw bytes kept of one job: its first ones; the rest are decoded and drawn but not
  // kept, and the job says so in a note. Two of the largest commands the decoder keeps.
  static constexpr std::size_t kMaxJobBytes = 2 * Decoder::kMaxCommandBytes;
  // A stream that never cuts (a client sending text for ever, garbage) would keep every
  // event of it in memory, and a run of text is one event however long. So a job also ends,
  // as if cut, once it holds kMaxJobEvents events or spans kMaxJobBytes of the stream; what
  // follows is the next job. The longest golden receipt has 270 events and 5.4 KB, and
  // a job's paper is cut off at 65,536 dots (PrinterOptions::maxPaperHeight), about 2,000
  // lines of text, long before either bound. 100,000 events take 16 MB besides their data.
  static constexpr std::size_t kMaxJobEvents = 100000;

  explicit JobSplitter(Decoder::StatusHandler onStatus = {});

  // Decodes the next bytes of the stream; the jobs they end wait in take().
  void feed(const std::uint8_t* data, std::size_t size);
  // The stream ended (the connection closed, the log lost bytes): a command still open is
  // dropped and what is left becomes the last job, with `note` when one is given. The
  // splitter then starts a new stream from offset 0.
  void end(const std::string& note = {});
  // The jobs ended so far, in the order of the stream; the splitter forgets them.
  std::vector<SplitJob> take();

  // The decoder, for what arrives beside the stream (a reply seen in a log).
  Decoder& decoder() { return decoder_; }
  std::uint64_t bytesFed() const { return decoder_.bytesFed(); }
  // Stream offset of the first byte of the job still open.
  std::uint64_t jobStart() const { return jobStart_; }

 private:
  // The bytes fed last, still at hand while the jobs they end are taken.
  struct Chunk {
    const std::uint8_t* data = nullptr;
    std::uint64_t start = 0;
    std::size_t size = 0;
  };

  void collect(const Chunk& in);
  void finish(std::vector<Event> events, std::uint64_t end, bool cut, const std::string& note, const Chunk& in);
  std::vector<std::uint8_t> takeBytes(std::uint64_t end, const Chunk& in);

  Decoder::StatusHandler onStatus_;
  Decoder decoder_;
  std::uint64_t jobStart_ = 0;
  // The first bytes of the open job, from jobStart_ on: all of them up to the chunk being
  // fed, or its first kMaxJobBytes when it is longer.
  std::vector<std::uint8_t> bytes_;
  std::vector<SplitJob> ready_;
};

}  // namespace vprinter
