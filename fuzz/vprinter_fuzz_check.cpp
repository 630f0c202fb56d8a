/*
 * Checks one input in three steps and stops at the first that fails: event coverage, then
 * piecewise decoding, then the rendered paper. The events of the whole decode serve all three
 * steps.
 */
#include "vprinter_fuzz_check.h"

#include "vprinter/decoder.h"
#include "vprinter/job.h"
#include "vprinter/renderer.h"

namespace vprinter {
namespace {

// Events are compared through their JSON form, so a difference the JSON does not carry goes
// unnoticed.
std::string Text(const std::vector<Event>& events) {
  Job job;
  job.events = events;
  return JobToJson(job);
}

}  // namespace

bool CheckStream(const std::uint8_t* data, std::size_t size, std::string* why) {
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  std::vector<Event> whole = Decode(data, size);
  std::uint64_t next = 0;
  for (const Event& e : whole) {
    if (e.offset != next)
      return fail("event at " + std::to_string(e.offset) + " where " + std::to_string(next) + " was expected");
    // A zero-length event would leave `next` unmoved and so pass the offset check.
    if (e.length == 0) return fail("empty event at " + std::to_string(e.offset));
    next = e.offset + e.length;
  }
  if (next != size) return fail("the events end at " + std::to_string(next) + " of " + std::to_string(size) + " bytes");

  // Pieces of one byte for short inputs, of a few bytes for long ones, so that every
  // command is cut somewhere.
  const std::size_t piece = size <= 4096 ? 1 : 7;
  Decoder pieces;
  // The last piece may be shorter: 4097 bytes in sevens end with a piece of 2.
  for (std::size_t i = 0; i < size; i += piece) pieces.feed(data + i, std::min(piece, size - i));
  pieces.finish();
  if (Text(pieces.events()) != Text(whole))
    return fail("fed in pieces of " + std::to_string(piece) + " bytes the events differ");

  PrinterModel model;
  RenderOptions options;
  // The first byte's lowest bit picks the width; an empty input gets 576 without reading `data`.
  options.paperWidth = size > 0 && (data[0] & 1) ? 384 : 576;
  options.maxPaperHeight = 2048;
  const RenderResult result = Render(whole, model, options);
  if (result.paper.width != options.paperWidth || result.paper.height < 1 ||
      result.paper.height > options.maxPaperHeight ||
      result.paper.dots.size() != std::size_t(result.paper.width) * std::size_t(result.paper.height))
    return fail("paper of " + std::to_string(result.paper.width) + "x" + std::to_string(result.paper.height) +
                " out of bounds");
  return true;
}

}  // namespace vprinter
