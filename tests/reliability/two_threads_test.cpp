// Two client threads printing at once on one port: the library's lock keeps each call whole,
// so the printer receives every job in one piece, and each status query gets its own reply.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/reliability_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vprinter_peer/vprinter_peer.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

// A job of one thread: its mark, its number, then filler longer than one write (8,192
// bytes), so that a call left unguarded would let the other thread's bytes in between
// its writes.
std::string Job(char mark, int number, size_t filler) {
  std::string job(1, mark);
  job += std::to_string(1000 + number);
  job += std::string(filler, '\0');
  job += '\n';
  return job;
}

TEST(TwoThreadsTest, EveryJobArrivesWholeAndEveryQueryGetsItsOwnReply) {
  TempFolder log;
  VprinterPeer printer(ReliabilityAddress(10));
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(Habilita_Log(1, log.path().c_str()), 1);
  ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);

  constexpr int kJobs = 25;
  std::vector<std::string> jobsA, jobsB;
  for (int i = 0; i < kJobs; ++i) {
    jobsA.push_back(Job('A', i, 20000));
    jobsB.push_back(Job('B', i, 9000));
  }
  std::vector<int> resultsA, resultsB, drawer;
  std::thread a([&] {
    for (const std::string& job : jobsA) resultsA.push_back(ComandoTX(job.data(), static_cast<int>(job.size())));
  });
  std::thread b([&] {
    for (const std::string& job : jobsB) {
      resultsB.push_back(ComandoTX(job.data(), static_cast<int>(job.size())));
      drawer.push_back(Le_Status_Gaveta());
    }
  });
  a.join();
  b.join();
  EXPECT_EQ(resultsA, std::vector<int>(kJobs, 1));
  EXPECT_EQ(resultsB, std::vector<int>(kJobs, 1));
  // The virtual printer answers DLE EOT 1 with 0x12 (pin 3 low): 1 every time.
  EXPECT_EQ(drawer, std::vector<int>(kJobs, 1));

  size_t total = 3;
  for (size_t i = 0; i < jobsA.size(); ++i) total += jobsA[i].size() + jobsB[i].size() + 3;
  ASSERT_TRUE(printer.waitForBytes(total, std::chrono::seconds(60)));
  EXPECT_EQ(FechaPorta(), 1);
  ASSERT_TRUE(printer.waitForClosed(1));
  Habilita_Log(0, log.path().c_str());

  // The stream is the probe, then whole calls in some order: each thread's jobs in its own
  // order, each of B's jobs followed (possibly after A's calls) by its status query.
  const Bytes got = printer.received();
  ASSERT_EQ(got.size(), total);
  const std::string stream(got.begin() + 3, got.end());
  size_t at = 0, nextA = 0, nextB = 0, queries = 0;
  while (at < stream.size()) {
    auto takes = [&](const std::string& piece) {
      if (stream.compare(at, piece.size(), piece) != 0) return false;
      at += piece.size();
      return true;
    };
    if (nextA < jobsA.size() && takes(jobsA[nextA])) {
      ++nextA;
    } else if (nextB < jobsB.size() && takes(jobsB[nextB])) {
      ++nextB;
    } else if (queries < nextB && takes(std::string("\x10\x04\x01", 3))) {
      ++queries;
    } else {
      FAIL() << "bytes of two calls mixed at offset " << at + 3 << " (after " << nextA << " jobs of A, " << nextB
             << " of B, " << queries << " queries)";
    }
  }
  EXPECT_EQ(nextA, jobsA.size());
  EXPECT_EQ(nextB, jobsB.size());
  EXPECT_EQ(queries, jobsB.size());
}

}  // namespace
}  // namespace velpra::testing
