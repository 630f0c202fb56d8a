// Every test here prints through the built library on a virtual printer of its own, with
// logging on into a fresh folder, and closes the port at the end.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/vprinter_peer/vprinter_peer.h"

namespace velpra::testing {

using Bytes = std::vector<uint8_t>;

// 127.21.<net>.<host>: the net of this build, the host of one test.
std::string TestAddress(int host);

class VirtualPrinterCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the port on the printer (whose probe answer decides the result).
  int Open(const VprinterPeer& printer);
  // Closes the port and waits until the printer has recorded the whole connection.
  void CloseAndWait(const VprinterPeer& printer, int connections = 1);

  // The byte runs the library handed to its transport, in order, from the day file's
  // LLO dumps (each write is one dump, made before the bytes go out).
  std::vector<Bytes> SentRuns() const;

  TempFolder log_;
};

// The bytes after the probe of IniciaPorta (DLE EOT 2) that opened the connection.
Bytes AfterProbe(const Bytes& received);
Bytes Join(const std::vector<Bytes>& parts);
Bytes ToBytes(const std::string& text);
std::string Hex(const Bytes& bytes);
// Equal byte runs; otherwise where they first differ, with a few bytes of each from there.
::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& want);

}  // namespace velpra::testing
