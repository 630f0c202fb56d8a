// The library loaded and unloaded many times by one process, each time with logging on and
// a port left open: unloading closes what the library holds, so no descriptor (handle on
// Windows) and no thread-local slot is left behind, memory does not grow with the cycles, and
// the printer sees every connection end.
//   VELPRA_LOAD_CYCLES (default 200); tests/reliability/soak.sh runs 1,000.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/reliability/process_probe.h"
#include "tests/reliability/reliability_fixture.h"
#include "tests/reliability/socket_library.h"
#include "tests/support/shared_library.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vprinter_peer/vprinter_peer.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

using LogFunction = int(VELPRA_CALL*)(int, const char*);
using OpenFunction = int(VELPRA_CALL*)(const char*);
using StatusFunction = int(VELPRA_CALL*)(void);
using QrFileFunction = int(VELPRA_CALL*)(const char*, const char*);

// One life of the library: loaded, logging, a port opened and queried, unloaded open.
bool OneLife(const std::string& address, const std::string& folder, std::string& why) {
  SharedLibrary library(BuiltLibraryPath());
  if (!library.loaded()) return why = "not loaded", false;
  const auto log = reinterpret_cast<LogFunction>(library.find("Habilita_Log"));
  const auto open = reinterpret_cast<OpenFunction>(library.find("IniciaPorta"));
  const auto status = reinterpret_cast<StatusFunction>(library.find("Le_Status"));
  const auto qrFile = reinterpret_cast<QrFileFunction>(library.find("GerarQRCodeArquivo"));
  if (log == nullptr || open == nullptr || status == nullptr || qrFile == nullptr)
    return why = "exports missing", false;
  if (log(1, folder.c_str()) != 1) return why = "Habilita_Log", false;
  // Each kind of call in a life, so whatever one of them holds shows in the count: a serial
  // port no machine has (the name is formed, the device is not found), a QR Code file, then
  // the network printer.
  if (open("COM200") != 0) return why = "COM200 opened", false;
  if (qrFile((folder + "/qr.bmp").c_str(), "velpra") != 1) return why = "GerarQRCodeArquivo", false;
  if (open(address.c_str()) != 1) {
    // Tells a library whose state outlived its unload (a port still marked open) from a
    // printer that did not answer.
    const auto close = reinterpret_cast<StatusFunction>(library.find("FechaPorta"));
    const int closed = close != nullptr ? close() : -1;
    why = "IniciaPorta gave 0; FechaPorta then gave " + std::to_string(closed) + ", IniciaPorta again " +
          std::to_string(open(address.c_str()));
    return false;
  }
  if (status() != 24) return why = "Le_Status", false;
  if (!library.unload()) return why = "unload refused", false;
  return true;
}

TEST(LoadCyclesTest, UnloadingWithAPortOpenLeavesNothingBehind) {
  const char* setting = std::getenv("VELPRA_LOAD_CYCLES");
  const int cycles = setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : 200;
  TempFolder folder;
  VprinterPeer printer(ReliabilityAddress(70));
  ASSERT_TRUE(printer.listening()) << printer.error();

  std::string why;
  // What each life measures is velpra.dll's own load and unload, not the system's.
  KeepSocketLibraryLoaded();
  // The first life loads what the system keeps loaded afterwards.
  ASSERT_TRUE(OneLife(printer.address(), folder.path(), why)) << why;
  ASSERT_TRUE(printer.waitForClosed(1)) << "the connection stayed open after unload";
  const uint64_t descriptors = OpenDescriptors();
  const uint64_t memory = ResidentBytes();
  const uint64_t slot = NextFreeThreadSlot();
  for (int i = 1; i < cycles; ++i) {
    ASSERT_TRUE(OneLife(printer.address(), folder.path(), why)) << "life " << i << ": " << why;
  }
  EXPECT_TRUE(printer.waitForClosed(cycles, std::chrono::seconds(60))) << "a connection stayed open after unload";
  // Each figure taken once: under Wine a handle count asks 16,384 values.
  const uint64_t endDescriptors = OpenDescriptors(), endSlot = NextFreeThreadSlot(), endMemory = ResidentBytes();
  if (descriptors != kUncounted) {
    EXPECT_EQ(endDescriptors, descriptors) << "a descriptor or handle is left behind at unload";
  }
  if (slot != kUncounted) {
    EXPECT_EQ(endSlot, slot) << "a thread-local slot is left behind at unload";
  }
  // A page kept at every unload would be 4 KiB a cycle. What stays is under a quarter of
  // that: the allocator's and the loader's own, and on 32-bit Windows about 270 bytes a load
  // of the runtime's thread library (its lock and its record of the loading thread, kept in
  // lists of the unloaded copy of that library, which nothing can reach any more).
  const uint64_t allowed = 256u * 1024 + 1024u * static_cast<uint64_t>(cycles);
  if (memory == kUncounted) {
    std::printf("load cycles: resident memory %s; not compared\n", WhyMemoryNotCompared());
  } else {
    EXPECT_LT(endMemory, memory + allowed) << "memory grows with every load and unload";
  }
  std::printf("load cycles: %d; descriptors %s and %s; next thread slot %s and %s; memory %s KiB and %s KiB\n", cycles,
              Figure(descriptors).c_str(), Figure(endDescriptors).c_str(), Figure(slot).c_str(),
              Figure(endSlot).c_str(), Figure(memory, 1024).c_str(), Figure(endMemory, 1024).c_str());
}

// The count the test above compares must see one file more while one is open.
TEST(LoadCyclesTest, OpenDescriptorsCountsAFileWhileItIsOpen) {
  TempFolder folder;
  const uint64_t before = OpenDescriptors();
  ASSERT_NE(before, kUncounted) << "this system does not count open descriptors or handles";
  std::FILE* file = std::fopen((folder.path() + "/held.txt").c_str(), "w");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(OpenDescriptors(), before + 1);
  std::fclose(file);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace velpra::testing
