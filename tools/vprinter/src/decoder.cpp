/*
 * Turns a byte stream that arrives in chunks of any size into a list of events with their stream
 * offsets. feed() passes bytes to run(), which cuts out text itself and hands everything else to
 * ParseCommand. Two states carry over between chunks: pending_ holds the start of a command still
 * too short to parse, and skipLeft_ counts the bytes of a command still to be passed over. They
 * are never active together. finish() belongs after the last chunk, to report whatever is left
 * open.
 */
#include "vprinter/decoder.h"

#include <algorithm>

#include "command_parser.h"

namespace vprinter {
namespace {

// Text and ignored control bytes are merged with the event before them when contiguous,
// so that a run split across reads still makes one event.
bool Mergeable(Op op) { return op == Op::Text || op == Op::ControlBytes; }

// Text of 2 bytes at offset 0 followed by text at offset 2 becomes one event. If the earlier event
// has already been taken out of the list, the later one stays separate.
void MergeLast(std::vector<Event>& events) {
  if (events.size() < 2) return;
  Event& last = events.back();
  Event& before = events[events.size() - 2];
  if (!Mergeable(last.op) || before.op != last.op || before.offset + before.length != last.offset) return;
  before.length += last.length;
  before.data.insert(before.data.end(), last.data.begin(), last.data.end());
  events.pop_back();
}

}  // namespace

void Event::addNote(const std::string& text) {
  if (text.empty()) return;
  if (!note.empty()) note += "; ";
  note += text;
}

Decoder::Decoder(StatusHandler onStatus) : onStatus_(std::move(onStatus)) {}

void Decoder::feed(const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    if (pending_.empty()) {
      run(data + i, size - i);
      return;
    }
    // Takes no more than the held command asked for; the rest of the chunk is then parsed in
    // place.
    const std::size_t take = std::min(need_ - pending_.size(), size - i);
    pending_.insert(pending_.end(), data + i, data + i + take);
    i += take;
    if (pending_.size() < need_) return;
    std::vector<std::uint8_t> command;
    // pending_ must be empty before run(), which may fill it again when the command turns out to
    // need still more.
    command.swap(pending_);
    run(command.data(), command.size());
  }
}

void Decoder::run(const std::uint8_t* b, std::size_t n) {
  std::size_t pos = 0;
  while (pos < n) {
    if (skipLeft_ > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(skipLeft_, n - pos));
      skipLeft_ -= take;
      pos += take;
      offset_ += take;
      if (skipLeft_ == 0) {
        // The length covers the header and the skipped bytes, since offset_ has advanced over
        // both.
        skipEvent_.length = offset_ - skipEvent_.offset;
        events_.push_back(std::move(skipEvent_));
        skipEvent_ = Event{};
      }
      continue;
    }
    if (b[pos] >= 0x20) {
      std::size_t end = pos;
      while (end < n && b[end] >= 0x20) ++end;
      Event e;
      e.offset = offset_;
      e.length = end - pos;
      e.op = Op::Text;
      e.command = "text";
      e.data.assign(b + pos, b + end);
      events_.push_back(std::move(e));
      MergeLast(events_);
      offset_ += end - pos;
      pos = end;
      continue;
    }
    const std::size_t before = events_.size();
    const detail::Step step = detail::ParseCommand(b + pos, n - pos, offset_, events_, skipEvent_);
    if (step.kind == detail::Step::kNeed) {
      // offset_ is not advanced, so it keeps pointing at the first held byte and the command is
      // parsed again from its start.
      pending_.assign(b + pos, b + n);
      // A command always asks for more than it has; the bound keeps feed() moving.
      need_ = std::max(step.size, n - pos + 1);
      return;
    }
    pos += step.size;
    offset_ += step.size;
    if (step.kind == detail::Step::kSkip) {
      skipLeft_ = step.skip;
      continue;
    }
    if (events_.size() == before + 1) {
      // Called during decoding, before the bytes after the request are looked at.
      if (events_.back().op == Op::StatusRequest && onStatus_) onStatus_(events_.back());
      MergeLast(events_);
    }
  }
}

void Decoder::finish() {
  if (skipLeft_ > 0) {
    skipEvent_.length = offset_ - skipEvent_.offset;
    skipEvent_.addNote("the stream ended " + std::to_string(skipLeft_) + " bytes before the end of the command");
    events_.push_back(std::move(skipEvent_));
    skipEvent_ = Event{};
    skipLeft_ = 0;
  }
  if (!pending_.empty()) {
    Event e;
    e.offset = offset_;
    e.length = pending_.size();
    e.op = Op::Dropped;
    e.command = detail::Mnemonic(pending_.data(), pending_.size());
    e.note = "truncated: the stream ended after " + std::to_string(pending_.size()) +
             " bytes of a command that needs at least " + std::to_string(need_);
    // Held bytes were not counted in offset_ yet, unlike skipped ones.
    offset_ += pending_.size();
    pending_.clear();
    need_ = 0;
    events_.push_back(std::move(e));
  }
}

// Removes the oldest events, at most as many as there are, and leaves the others in order.
std::vector<Event> Decoder::takeEvents(std::size_t count) {
  count = std::min(count, events_.size());
  std::vector<Event> taken(std::make_move_iterator(events_.begin()),
                           std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(count)));
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
  return taken;
}

std::vector<Event> Decode(const std::uint8_t* data, std::size_t size) {
  Decoder decoder;
  decoder.feed(data, size);
  decoder.finish();
  return std::move(decoder.events());
}

}  // namespace vprinter
