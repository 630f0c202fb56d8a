// Replies to the real-time status request DLE EOT n for each printer state.
#include <gtest/gtest.h>

#include "vprinter/status.h"

namespace {

using vprinter::Faults;
using vprinter::PrinterStatus;
using vprinter::StatusReply;

// One row of the reply table: a state and the byte expected for each request.
struct StatusCase {
  const char* name;
  PrinterStatus status;
  // Index 0 is a filler, so that the request number n picks its reply directly.
  int reply[5];  // for n = 1, 2, 3, 4 at indexes 1 to 4
};

// The order of the parameters is the order of the columns in ReplyTable and of the bits in the
// 64-state loop, so all three have to change together.
PrinterStatus With(bool cover, bool nearEnd, bool paperEnd, bool drawer, bool offline, bool error) {
  PrinterStatus s;
  s.coverOpen = cover;
  s.paperNearEnd = nearEnd;
  s.paperEnd = paperEnd;
  s.drawerPinHigh = drawer;
  s.offline = offline;
  s.error = error;
  return s;
}

// Rows with two conditions show that their bits add up: for n = 4, near end gives 0x1E and paper
// end 0x72, and together they give 0x7E.
TEST(Status, ReplyTable) {
  const StatusCase cases[] = {
      //                   cover  near   end    drawer offline error     n=1   n=2   n=3   n=4
      {"all clear", With(false, false, false, false, false, false), {0, 0x12, 0x12, 0x12, 0x12}},
      {"cover open", With(true, false, false, false, false, false), {0, 0x1A, 0x16, 0x12, 0x12}},
      {"paper near end", With(false, true, false, false, false, false), {0, 0x12, 0x12, 0x12, 0x1E}},
      {"paper end", With(false, false, true, false, false, false), {0, 0x1A, 0x32, 0x12, 0x72}},
      {"out of paper", With(false, true, true, false, false, false), {0, 0x1A, 0x32, 0x12, 0x7E}},
      {"drawer pin high", With(false, false, false, true, false, false), {0, 0x16, 0x12, 0x12, 0x12}},
      {"offline", With(false, false, false, false, true, false), {0, 0x1A, 0x12, 0x12, 0x12}},
      {"error", With(false, false, false, false, false, true), {0, 0x1A, 0x52, 0x32, 0x12}},
      {"cover open and paper end", With(true, false, true, false, false, false), {0, 0x1A, 0x36, 0x12, 0x72}},
      {"drawer high while offline", With(false, false, false, true, true, false), {0, 0x1E, 0x12, 0x12, 0x12}},
  };
  for (const StatusCase& c : cases) {
    for (int n = 1; n <= 4; ++n) {
      EXPECT_EQ(StatusReply(c.status, n), c.reply[n]) << c.name << ", n = " << n;
    }
  }
}

TEST(Status, FixedBitsHoldInEveryStateAndOtherRequestsGoUnanswered) {
  // Six flags make 64 combinations; bit 0 is the cover and bit 5 the error, so state 5 is cover
  // open with paper end.
  for (int bits = 0; bits < 64; ++bits) {
    const PrinterStatus s = With(bits & 1, bits & 2, bits & 4, bits & 8, bits & 16, bits & 32);
    for (int n = 1; n <= 4; ++n) {
      const int reply = StatusReply(s, n);
      // The mask 0x93 keeps bits 0, 1, 4 and 7, of which only 1 and 4 may be set. The out-of-paper
      // reply 0x7E & 0x93 gives 0x12.
      EXPECT_EQ(reply & 0x93, 0x12) << "state " << bits << ", n = " << n;
    }
    // -1 lies outside the range of a byte, so it can't be mistaken for a reply.
    EXPECT_EQ(StatusReply(s, 0), -1);
    EXPECT_EQ(StatusReply(s, 5), -1);
    EXPECT_EQ(StatusReply(s, 255), -1);
  }
}

TEST(Status, ControlTextReplacesStateAndFaults) {
  PrinterStatus status;
  status.coverOpen = true;  // not in the text: cleared
  Faults faults;
  std::string unknown;
  // The words after # must not count: if they were read, they would turn up in unknown beside
  // "bogus".
  vprinter::ParseControlText("# out of paper\npaper-end near-end\nanswer-delay=250 close-after=12 bogus\n", status,
                             faults, &unknown);
  EXPECT_TRUE(status.paperEnd);
  EXPECT_TRUE(status.paperNearEnd);
  EXPECT_FALSE(status.coverOpen);
  EXPECT_FALSE(status.error);
  EXPECT_EQ(faults.answerDelayMs, 250);
  EXPECT_EQ(faults.closeAfterBytes, 12);
  EXPECT_FALSE(faults.noAnswer);
  EXPECT_EQ(unknown, "bogus");

  // Empty text is a state of its own, not "no change": both paper flags set above have to be
  // cleared for n = 4 to give 0x12.
  vprinter::ParseControlText("", status, faults, &unknown);
  EXPECT_EQ(StatusReply(status, 4), 0x12);
  EXPECT_EQ(faults.closeAfterBytes, -1);
}

// Each word of the control file sets its own state and no other.
TEST(Status, EachStateWordSetsItsOwnState) {
  const struct {
    const char* word;
    // A pointer to member lets one loop set and compare flags by row instead of by name.
    bool PrinterStatus::*flag;
  } cases[] = {
      {"cover-open", &PrinterStatus::coverOpen}, {"near-end", &PrinterStatus::paperNearEnd},
      {"paper-end", &PrinterStatus::paperEnd},   {"drawer-high", &PrinterStatus::drawerPinHigh},
      {"offline", &PrinterStatus::offline},      {"error", &PrinterStatus::error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    PrinterStatus status;
    Faults faults;
    std::string unknown;
    vprinter::ParseControlText(c.word, status, faults, &unknown);
    EXPECT_EQ(unknown, "");
    // Every flag is looked at for each word, so a word that also sets a neighbour's flag fails
    // here.
    for (const auto& other : cases) EXPECT_EQ(status.*other.flag, other.flag == c.flag) << other.word;
  }
}

}  // namespace
