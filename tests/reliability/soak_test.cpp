// A long run against the virtual printer with logging on: text, tagged text, bar codes,
// status queries and cuts in turn, the day moved forward every `rotate` calls so the day
// files rotate and are archived. At the end nothing has grown (memory, open descriptors or
// handles) and no call is missing from the day files and their archives.
//   VELPRA_SOAK_CALLS (default 2,000)   VELPRA_SOAK_ROTATE_EVERY (default a tenth of them)
// tests/reliability/soak.sh runs the long form: 100,000 calls, a rotation every 10,000.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "tests/reliability/process_probe.h"
#include "tests/reliability/reliability_fixture.h"
#include "tests/reliability/soak_clock.h"
#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vprinter_peer/vprinter_peer.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

long Setting(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atol(text) > 0 ? std::atol(text) : fallback;
}

// Counts of "HLI Name" entries over the day files and the archives of a folder, read by
// Python's own ZIP reader.
std::map<std::string, long> LoggedCalls(const std::string& folder, std::string& output) {
  const std::string script =
      "import glob, os, re, sys, zipfile, collections\n"
      "c = collections.Counter()\n"
      "d = sys.argv[1]\n"
      "for p in glob.glob(os.path.join(d, 'tvlog_*.txt')): c.update(re.findall(rb'  HLI ([A-Za-z_0-9]+)\\r\\n', open(p, 'rb').read()))\n"
      "for p in glob.glob(os.path.join(d, 'tvlog_*.zip')):\n"
      "    with zipfile.ZipFile(p) as z:\n"
      "        for n in z.namelist(): c.update(re.findall(rb'  HLI ([A-Za-z_0-9]+)\\r\\n', z.read(n)))\n"
      "for k, v in sorted(c.items()): print(k.decode(), v)\n";
  const NativeRun run = RunNativeScript("python3 -c " + ShellQuote(script) + " " + ShellQuote(NativePath(folder)));
  output = run.output;
  std::map<std::string, long> counts;
  size_t at = 0;
  while (at < run.output.size()) {
    size_t end = run.output.find('\n', at);
    if (end == std::string::npos) end = run.output.size();
    const std::string line = run.output.substr(at, end - at);
    const size_t space = line.find(' ');
    if (space != std::string::npos) counts[line.substr(0, space)] = std::atol(line.c_str() + space + 1);
    at = end + 1;
  }
  return counts;
}

TEST(SoakTest, ManyCallsWithRotationsGrowNothingAndLoseNoLogEntry) {
  const long calls = Setting("VELPRA_SOAK_CALLS", 2000);
  const long rotateEvery = Setting("VELPRA_SOAK_ROTATE_EVERY", calls / 10 > 0 ? calls / 10 : 1);
  // The warm-up ends a tenth of the calls in, and not before the first rotation's archive is
  // made: the first archive sets up the ZIP writer's and the allocator's working memory once
  // (about 2.3 MiB natively), which is no growth.
  const long warmAt = rotateEvery < calls ? std::max(calls / 10, rotateEvery + rotateEvery / 10) : calls / 10;
  TempFolder log;
  SetSoakDay(0);
  // The test printer ends itself after five minutes; a longer soak starts a new one, and
  // reconnects, at the first rotation after four.
  auto printer = std::make_unique<VprinterPeer>(ReliabilityAddress(60));
  ASSERT_TRUE(printer->listening()) << printer->error();
  auto printerStarted = std::chrono::steady_clock::now();
  ASSERT_EQ(Habilita_Log(1, log.path().c_str()), 1);
  ASSERT_EQ(IniciaPorta(printer->address().c_str()), 1);
  ASSERT_EQ(ConfiguraCodigoBarras(80, 1, 2, 0, 0), 1);

  std::map<std::string, long> made;
  long failures = 0;
  uint64_t warmMemory = 0, warmDescriptors = 0;
  int64_t testDescriptors = 0;  // opened (or closed) by the test's own printer starts after the warm-up
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) {
    if (i > 0 && i % rotateEvery == 0) {
      SetSoakDay(static_cast<int>(i / rotateEvery));
      if (std::chrono::steady_clock::now() - printerStarted > std::chrono::minutes(4)) {
        EXPECT_EQ(FechaPorta(), 1);
        // Starting a test printer is the test's own doing, and under Wine each start of a
        // Unix program leaves its parent a handle to the program's file; what the start
        // changes is kept out of the comparison.
        const uint64_t beforeRestart = i > warmAt ? OpenDescriptors() : kUncounted;
        printer.reset();
        printer = std::make_unique<VprinterPeer>(ReliabilityAddress(60));
        ASSERT_TRUE(printer->listening()) << printer->error();
        if (beforeRestart != kUncounted) {
          testDescriptors += static_cast<int64_t>(OpenDescriptors()) - static_cast<int64_t>(beforeRestart);
        }
        printerStarted = std::chrono::steady_clock::now();
        ASSERT_EQ(IniciaPorta(printer->address().c_str()), 1);
      }
    }
    if (i == warmAt) {
      warmMemory = ResidentBytes();
      warmDescriptors = OpenDescriptors();
    }
    const std::string number = std::to_string(i);
    int result = 0, want = 1;
    const char* name = "";
    switch (i % 8) {
      case 0:
        name = "ImprimeTexto";
        result = ImprimeTexto(("<AN>Linha " + number + "<DN>\n").c_str());
        break;
      case 1:
        name = "ImprimeTextoTag";
        result = ImprimeTextoTag(("<ce><b>Guia " + number + "</b></ce>\n").c_str());
        break;
      case 2:
        name = "ImprimeCodigoBarrasCODE128";
        result = ImprimeCodigoBarrasCODE128(("{B" + number).c_str());
        break;
      case 3:
        name = "Le_Status";
        result = Le_Status();
        want = 24;
        break;
      case 4:
        name = "FormataTX";
        result = FormataTX(("Valor " + number + "\n").c_str(), 0, 0, 0, 0, 1);
        break;
      case 5:
        name = "ImprimeCodigoQRCODE";
        result = ImprimeCodigoQRCODE(2, 4, 0, 1, 0, number.c_str());
        break;
      case 6:
        name = "Le_Status_Gaveta";
        result = Le_Status_Gaveta();
        break;
      default:
        name = "AcionaGuilhotina";
        result = AcionaGuilhotina(0);
        break;
    }
    ++made[name];
    if (result != want) {
      if (++failures <= 5) ADD_FAILURE() << "call " << i << " " << name << " gave " << result << ", not " << want;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(failures, 0);
  // Measured as at the warm-up: the port open.
  const uint64_t endMemory = ResidentBytes(), endDescriptors = OpenDescriptors();
  EXPECT_EQ(FechaPorta(), 1);
  Habilita_Log(0, log.path().c_str());
  std::printf(
      "soak: %ld calls in %.1f s, %ld rotations; memory %s KiB after the warm-up, %s KiB at the end; "
      "descriptors %s and %s (%lld of them the test printer's restarts)\n",
      calls, seconds, (calls - 1) / rotateEvery, Figure(warmMemory, 1024).c_str(), Figure(endMemory, 1024).c_str(),
      Figure(warmDescriptors).c_str(), Figure(endDescriptors).c_str(), static_cast<long long>(testDescriptors));
  if (warmDescriptors == kUncounted) {
    std::printf("soak: this system does not count open handles; not compared\n");
  } else {
    EXPECT_EQ(static_cast<int64_t>(endDescriptors), static_cast<int64_t>(warmDescriptors) + testDescriptors);
  }
  // The C runtime and the allocator keep some memory of their own; a leak of even a few
  // bytes a call would show as megabytes here.
  if (warmMemory == kUncounted) {
    std::printf("soak: resident memory %s; not compared\n", WhyMemoryNotCompared());
  } else {
    EXPECT_LT(endMemory, warmMemory + 4u * 1024 * 1024);
  }

  std::string output;
  const std::map<std::string, long> logged = LoggedCalls(log.path(), output);
  for (const auto& [name, count] : made) {
    const auto found = logged.find(name);
    EXPECT_EQ(found == logged.end() ? 0 : found->second, count) << name << "\n" << output;
  }
}

}  // namespace
}  // namespace velpra::testing
