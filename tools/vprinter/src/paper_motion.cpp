#include <algorithm>
#include <string>

#include "marks.h"

namespace vprinter::detail {
namespace {

constexpr int kCutterFeed = 64;  // dots from the print line to the cutter

}  // namespace

// ESC J: a line waiting in the buffer is printed first, and the feed is at least its height.
void FeedDots(RenderState& s, Event& e) {
  const int n = e.p[0];
  const int height = PrintLine(s);
  s.paper.Advance(height ? std::max(n, height) : n);
}

// ESC d: the first line is the one in the buffer (or an empty one); n = 0 only prints it.
void FeedLines(RenderState& s, Event& e) {
  const int n = e.p[0];
  if (n == 0) {
    s.paper.Advance(PrintLine(s));
    return;
  }
  LineFeed(s, s.model.lineSpacing);
  s.paper.Advance(static_cast<long long>(n - 1) * s.model.lineSpacing);
}

// The cut is drawn as a dashed line across the paper where the knife went.
void Cut(RenderState& s, Event& e) {
  s.paper.Advance(PrintLine(s));
  const bool feeds = CutFeedsFirst(e.p[0]);
  if (feeds) s.paper.Advance(kCutterFeed + e.p[1]);
  const int top = s.paper.Y();
  for (int x = 0; x < s.paper.Width(); x += 12) s.paper.Fill(x, top, 8, 2);
  s.paper.Advance(2);
  MarkDrawn(e, 0, top, s.paper.Width(), 2);
  e.addNote(std::string(e.p[2] ? "partial" : "full") + " cut" + (feeds ? " after feeding to the cutter" : ""));
}

}  // namespace vprinter::detail
