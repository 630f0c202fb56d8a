// The job splitter the virtual printer and the replay share: where jobs end, and which raw
// bytes each keeps, however the stream is cut into reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "vprinter/job_splitter.h"

namespace {

using vprinter::JobSplitter;
using vprinter::SplitJob;
using vptest::Bytes;
using vptest::Stream;

constexpr std::size_t kBound = JobSplitter::kMaxJobBytes;

Bytes Text(std::size_t size) { return Bytes(size, 'x'); }

Bytes Cut() { return Stream().raw({0x1D, 'V', 1}); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

void Feed(JobSplitter& splitter, const Bytes& bytes) { splitter.feed(bytes.data(), bytes.size()); }

// Feeds `size` bytes of text in reads of 64 KiB.
void FeedText(JobSplitter& splitter, std::size_t size) {
  const Bytes chunk = Text(64 * 1024);
  for (std::size_t sent = 0; sent < size; sent += chunk.size())
    splitter.feed(chunk.data(), std::min(chunk.size(), size - sent));
}

bool HasNote(const SplitJob& split, const std::string& text) {
  for (const std::string& note : split.job.notes)
    if (note.find(text) != std::string::npos) return true;
  return false;
}

TEST(JobSplitter, ReadsCutAnywhereGiveTheSameJobsAndEveryByteOnce) {
  const Bytes first = Join({Stream().raw({0x1B, '@'}).text("ONE\n"), Cut()});
  const Bytes second = Join({Stream().qr("https://example.org/2", 4, 49).text("TWO\n"), Cut()});
  const Bytes third = Stream().text("THREE, not cut\n");
  const Bytes stream = Join({first, second, third});
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    SCOPED_TRACE("read split at " + std::to_string(split));
    JobSplitter splitter;
    splitter.feed(stream.data(), split);
    splitter.feed(stream.data() + split, stream.size() - split);
    splitter.end();
    const std::vector<SplitJob> jobs = splitter.take();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].job.bytes, first);
    EXPECT_EQ(jobs[1].job.bytes, second);
    EXPECT_EQ(jobs[2].job.bytes, third);
    EXPECT_TRUE(jobs[0].job.endedByCut && jobs[1].job.endedByCut && !jobs[2].job.endedByCut);
    EXPECT_EQ(jobs[1].start, first.size());
    EXPECT_EQ(jobs[1].end, first.size() + second.size());
    EXPECT_EQ(jobs[1].job.events.front().offset, 0u);  // offsets count from the job's first byte
    for (const SplitJob& j : jobs) EXPECT_TRUE(j.job.notes.empty());
  }
}

TEST(JobSplitter, RealTimeRequestsAloneMakeNoJob) {
  JobSplitter splitter;
  Feed(splitter, Stream().raw({0x10, 0x04, 1, 0x10, 0x04, 4}));
  splitter.end();
  EXPECT_TRUE(splitter.take().empty());
  Feed(splitter, Join({Stream().raw({0x10, 0x04, 1}), Cut()}));
  splitter.end();
  EXPECT_EQ(splitter.take().size(), 1u);  // a cut prints
}

// The read that crosses the byte bound also holds the cut and the whole next job: the long
// job keeps its first bytes, the next one all of its own and no note.
TEST(JobSplitter, ACutInsideTheReadThatCrossesTheBoundLosesNothingOfTheNextJob) {
  JobSplitter splitter;
  FeedText(splitter, kBound - 100);
  const Bytes next = Join({Stream().text("NEXT\n"), Cut()});
  Feed(splitter, Join({Text(200), Stream().text("END\n"), Cut(), next, Stream().text("RE")}));
  Feed(splitter, Stream().text("ST\n"));
  splitter.end();
  const std::vector<SplitJob> jobs = splitter.take();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].job.bytes.size(), kBound);
  EXPECT_TRUE(jobs[0].job.endedByCut);
  EXPECT_TRUE(HasNote(jobs[0], "only the first ones are kept"));
  EXPECT_EQ(jobs[0].end, kBound - 100 + 200 + 4 + 3);
  EXPECT_EQ(jobs[1].job.bytes, next);
  EXPECT_TRUE(jobs[1].job.notes.empty());
  EXPECT_EQ(jobs[2].job.bytes, Stream().text("REST\n").bytes());
  EXPECT_TRUE(jobs[2].job.notes.empty());
}

// A job without a cut ends at either bound, as if cut; what follows is the next job, whole.
TEST(JobSplitter, AJobWithoutACutEndsAtTheByteOrTheEventBound) {
  struct Case {
    const char* name;
    Bytes (*stream)();
    std::size_t firstBytes;
    const char* note;
  };
  const Case cases[] = {
      {"bytes", [] { return Text(kBound); }, kBound, "reached 16777216 bytes without a cut"},
      {"events", [] { return Bytes(JobSplitter::kMaxJobEvents + 3, '\n'); }, JobSplitter::kMaxJobEvents,
       "reached 100000 commands without a cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobSplitter splitter;
    const Bytes stream = c.stream();
    Feed(splitter, stream);
    Feed(splitter, Join({Stream().text("AFTER\n"), Cut()}));
    splitter.end();
    const std::vector<SplitJob> jobs = splitter.take();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_FALSE(jobs[0].job.endedByCut);
    EXPECT_EQ(jobs[0].job.bytes.size(), c.firstBytes);
    EXPECT_TRUE(HasNote(jobs[0], c.note));
    EXPECT_FALSE(HasNote(jobs[0], "only the first ones"));
    const Bytes rest(stream.begin() + static_cast<std::ptrdiff_t>(c.firstBytes), stream.end());
    EXPECT_EQ(jobs[1].job.bytes, Join({rest, Stream().text("AFTER\n"), Cut()}));
    EXPECT_TRUE(jobs[1].job.notes.empty());
  }
}

TEST(JobSplitter, AfterTheEndOfAStreamTheNextStartsAfresh) {
  JobSplitter splitter;
  Feed(splitter, Stream().raw({0x1D, '(', 'k', 10, 0}).text("abc"));  // a command cut short
  splitter.end("the log is damaged");
  Feed(splitter, Join({Stream().text("AGAIN\n"), Cut()}));
  const std::vector<SplitJob> jobs = splitter.take();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(HasNote(jobs[0], "the log is damaged"));
  EXPECT_EQ(jobs[0].job.events.back().op, vprinter::Op::Dropped);
  EXPECT_EQ(jobs[1].start, 0u);
  EXPECT_EQ(jobs[1].job.bytes, Join({Stream().text("AGAIN\n"), Cut()}));
}

}  // namespace
