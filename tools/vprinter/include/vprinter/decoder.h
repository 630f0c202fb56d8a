// Incremental decoder of the printer's command stream.
//
// Bytes may arrive split anywhere: feed() keeps an incomplete command aside until the rest
// arrives, so the same stream gives the same events however it is cut. A command is never
// fatal: unknown ones become Op::Unknown, malformed or truncated ones Op::Dropped, each
// with a note. Memory stays bounded: a command whose byte count exceeds kMaxCommandBytes
// is passed over without being stored and reported as dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "vprinter/event.h"

namespace vprinter {

class Decoder {
 public:
  // Largest command kept in memory (a 576-dot wide image 100,000 dots high fits).
  static constexpr std::size_t kMaxCommandBytes = 8u << 20;

  // Called inside feed() as soon as a real-time status request (DLE EOT n) has been
  // decoded, so the caller can answer at once; it sets event.reply and may add a note.
  using StatusHandler = std::function<void(Event& event)>;

  explicit Decoder(StatusHandler onStatus = {});

  void feed(const std::uint8_t* data, std::size_t size);
  void feed(const std::vector<std::uint8_t>& bytes) { feed(bytes.data(), bytes.size()); }

  // End of the stream: a command still incomplete is reported as dropped.
  void finish();

  // Events decoded so far; offsets count from the first byte ever fed.
  const std::vector<Event>& events() const { return events_; }
  std::vector<Event>& events() { return events_; }

  // Removes and returns the first `count` events.
  std::vector<Event> takeEvents(std::size_t count);

  // Bytes fed so far.
  std::uint64_t bytesFed() const { return offset_ + pending_.size(); }

  // True while the decoder is inside a command (waiting for the rest of it).
  bool inCommand() const { return !pending_.empty() || skipLeft_ > 0; }

 private:
  void run(const std::uint8_t* b, std::size_t n);

  StatusHandler onStatus_;
  std::vector<Event> events_;
  std::uint64_t offset_ = 0;           // stream offset of the first byte not yet decoded
  std::vector<std::uint8_t> pending_;  // the incomplete command at offset_
  std::size_t need_ = 0;               // bytes the pending command needs at least
  std::uint64_t skipLeft_ = 0;         // payload bytes of a too large command still to pass
  Event skipEvent_;                    // the event reported once they have passed
};

// Decodes a whole stream (finish() included) without answering status requests.
std::vector<Event> Decode(const std::uint8_t* data, std::size_t size);
inline std::vector<Event> Decode(const std::vector<std::uint8_t>& bytes) { return Decode(bytes.data(), bytes.size()); }

}  // namespace vprinter
