// A freshly loaded library over the scripted operating system: every transport closed, the
// serial transport active, the port logs writing into a day file in a temporary folder, and
// a calendar clock that moves one second at every reading.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/transport/fake_os.h"
#include "velpra/device/connection.h"
#include "velpra/transport/port_settings.h"

namespace velpra::testing {

using fake_os::Of;
using fake_os::Step;
using Script = std::vector<Step>;

// Joins scripts in order.
Script Then(std::initializer_list<Script> parts);

// Common exchanges with the scripted system.
Script SerialOpens();
Script SerialWrites(int modemLines = 1);  // 1 CTS, 2 DSR
Script SerialReads(int byte);
Script UsbFinds(const std::string& path = "\\\\?\\usb#vid_0dd4&pid_0195#qz1\\QZ");
Script UsbFindsNothing();
Script UsbWrites();
Script UsbReads(int byte);
Script NetConnects();
Script NetSends();
Script NetReceives(int byte);

PortSettings ComSettings(int16_t port, int32_t speed = 9600);

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The entries of the day file, each without its time stamp; a hex dump is one entry whose
  // rows follow its prefix after "\n".
  std::vector<std::string> Entries() const;
  // True when some entry equals `text` exactly.
  bool Logged(const std::string& text) const;
  // Entries that begin with `prefix`.
  std::vector<std::string> EntriesStartingWith(const std::string& prefix) const;
  // Journal lines of one seam call ("usb.Close" is not "usb.CloseDeviceSet").
  std::vector<std::string> Calls(const std::string& call) const;

  TempFolder folder_;
};

}  // namespace velpra::testing
