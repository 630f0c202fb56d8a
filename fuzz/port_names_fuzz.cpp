// libFuzzer entry for the port names IniciaPorta takes, over the scripted operating system:
// no device is opened and no address is connected for real.
// The first byte chooses what the scripted machine has (nothing, a COM port, a USB printer,
// a printer on the network) and the status byte it answers; the rest is the name.
// Besides what the sanitizers catch, it checks that the result is 0 or 1, that closing
// leaves no device, socket or event open that the open made, and that a second opening of the same name on the
// same machine gives the same result.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/fake_clock.h"
#include "tests/support/library_state.h"
#include "tests/support/transport/fake_os.h"
#include "tests/transport/transport_fixture.h"
#include "velpra.h"
#include "velpra/device/connection.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/usb_port.h"

namespace {

using velpra::testing::Script;
using velpra::testing::Then;

void Fail(const char* why, const std::string& name) {
  std::fprintf(stderr, "port names fuzz: %s: \"%s\"\n", why, name.c_str());
  std::abort();
}

Script Machine(uint8_t choice) {
  const int status = (choice & 0x0C) == 0 ? 0x12 : (choice & 0x0C) == 4 ? 0x1A : 0x32;
  switch (choice & 3) {
    case 1:
      return Then(
          {velpra::testing::SerialOpens(), velpra::testing::SerialWrites(), velpra::testing::SerialReads(status)});
    case 2:
      return Then({velpra::testing::UsbFinds(), velpra::testing::UsbWrites(), velpra::testing::UsbReads(status)});
    case 3:
      return Then({velpra::testing::NetConnects(), velpra::testing::NetSends(), velpra::testing::NetReceives(status)});
    default:
      return {};
  }
}

int OpenAndClose(uint8_t choice, const std::string& name) {
  velpra::Disconnect(velpra::gSerialPort);
  velpra::Disconnect(velpra::gUsbPort);
  velpra::Disconnect(velpra::gEthernetPort);
  velpra::MakeActive(velpra::gDevice, velpra::PortKind::Serial);
  velpra::testing::ResetLogState();
  velpra::fake::SetCalendarSeconds(1'000'000, 1);
  velpra::fake_os::Play(Machine(choice));
  // The USB transport's two completion events live as long as the library does.
  const size_t events = velpra::fake_os::OpenEvents();
  const int result = IniciaPorta(name.c_str());
  if (result != 0 && result != 1) Fail("a result other than 0 or 1", name);
  FechaPorta();
  if (velpra::fake_os::OpenResources() != 0 || velpra::fake_os::OpenEvents() != events) {
    Fail("something stayed open after FechaPorta", name);
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);  // cut at its first zero
  const int first = OpenAndClose(data[0], name.c_str());
  if (OpenAndClose(data[0], name.c_str()) != first) Fail("the same name on the same machine gave another result", name);
  return 0;
}
