/*
 * Stands in for the serial, USB and network system calls under the transports, answering them from
 * a script. A test hands its steps to Play and then drives a transport; a scripted call asks Next
 * for the front step and turns its outcome and value into results, or gives a fixed answer when
 * there is none. Some calls, such as Purge and Startup, are noted without using up a step.
 * Journal, problems, written bytes and open handles sit in one State that the three namespaces
 * share and the test reads back.
 */
#include "tests/support/transport/fake_os.h"

#include <cstdio>
#include <deque>
#include <set>

#include "velpra/transport/net_os.h"
#include "velpra/transport/serial_os.h"
#include "velpra/transport/usb_os.h"

namespace velpra::fake_os {
namespace {

// What the script still holds and what the calls have left behind since Play, except that the open
// handles, the events and the next number carry on from one script to the next.
struct State {
  std::deque<Step> script;
  std::vector<std::string> journal;
  std::vector<std::string> problems;
  std::vector<uint8_t> written;
  // Handles, device sets and sockets together; events are kept apart so that a leaked one can be
  // told from a leaked handle.
  std::set<intptr_t> open;
  std::set<intptr_t> events;
  intptr_t nextId = 100;
};

// Never destroyed: the transports' tear-downs may still call in after main has returned.
State& S() {
  static State* state = new State;
  return *state;
}

// The next step when it is for `call`; null when the script is empty or expects another call.
const Step* Next(const std::string& call, const std::string& arguments) {
  State& s = S();
  // Written down before the script is looked at, so an unexpected call shows in the journal too
  // and the problem below can quote it.
  s.journal.push_back(arguments.empty() ? call : call + " " + arguments);
  if (s.script.empty()) return nullptr;
  if (s.script.front().call != call) {
    // The step stays at the front, so the call it was meant for can still take it later.
    s.problems.push_back("expected " + s.script.front().call + ", got " + s.journal.back());
    return nullptr;
  }
  // A copy that outlives the pop, since removing the step from the deque destroys it. The next
  // call to Next overwrites it, so a caller must finish with one step before asking for another.
  static Step current;
  current = s.script.front();
  s.script.pop_front();
  return &current;
}

void Note(const std::string& call, const std::string& arguments = {}) {
  // Leaves the script alone: a step written for such a call would stay at the front and hold up
  // those behind it.
  S().journal.push_back(arguments.empty() ? call : call + " " + arguments);
}

intptr_t Acquire() {
  // Numbers are not used twice, so closing an old handle cannot be mistaken for closing a newer
  // one.
  const intptr_t id = S().nextId++;
  S().open.insert(id);
  return id;
}

void Release(const char* call, intptr_t id, std::set<intptr_t>& from) {
  Note(call);
  // Catches a handle closed twice as well as one that was never opened.
  if (from.erase(id) == 0) S().problems.push_back(std::string(call) + " of a resource that is not open");
}
void Release(const char* call, intptr_t id) { Release(call, id, S().open); }

void Take(const uint8_t* bytes, int64_t count) {
  if (count > 0) S().written.insert(S().written.end(), bytes, bytes + count);
}

int64_t Taken(const Step& step, int32_t count) {
  // Never more than was offered: of 64 bytes, a step value of 10 takes 10 and a value of 100 takes
  // 64.
  return step.value == kAll ? count : (step.value < count ? step.value : count);
}

std::string Num(int64_t n) { return std::to_string(n); }

}  // namespace

void Play(std::vector<Step> script) {
  State& s = S();
  // Steps left from an earlier script are dropped, while resources still open stay counted in
  // OpenResources.
  s.script.assign(script.begin(), script.end());
  s.journal.clear();
  s.problems.clear();
  s.written.clear();
}
size_t StepsLeft() { return S().script.size(); }
const std::vector<std::string>& Journal() { return S().journal; }
const std::vector<std::string>& Problems() { return S().problems; }
const std::vector<uint8_t>& Written() { return S().written; }
size_t OpenResources() { return S().open.size(); }
size_t OpenEvents() { return S().events.size(); }

}  // namespace velpra::fake_os

namespace velpra::serial_os {
using fake_os::Next;
using fake_os::Num;

// Port 3 gives \\.\COM3, the Windows device form, on each platform.
void FormDeviceName(int port, std::string& name) { name = "\\\\.\\COM" + std::to_string(port); }

OpenOutcome Open(const char* deviceName, OsHandle& handle) {
  const auto* step = Next("serial.Open", deviceName);
  // With no step the port does not exist; a transport gets a handle just when the script opens
  // one.
  const auto outcome = step ? static_cast<OpenOutcome>(step->outcome) : OpenOutcome::NotFound;
  if (outcome == OpenOutcome::Opened) handle = fake_os::Acquire();
  return outcome;
}

bool SetBufferSizes(OsHandle, uint32_t in, uint32_t out) {
  const auto* step = Next("serial.SetBufferSizes", Num(in) + " " + Num(out));
  // Setup calls succeed without a step, though one made while the script expects another call is
  // still listed as a problem.
  return step ? step->outcome != 0 : true;
}

bool ApplyLineSettings(OsHandle, const LineSettings& line) {
  // Journalled in the short form, such as "9600 8N1" for 9600 baud, 8 data bits, no parity and a
  // stopBits of 1.
  const char parity = line.parity == Parity::Even ? 'E' : line.parity == Parity::Odd ? 'O' : 'N';
  const auto* step =
      Next("serial.ApplyLineSettings", Num(line.baudRate) + " " + Num(line.dataBits) + parity + Num(line.stopBits));
  return step ? step->outcome != 0 : true;
}

bool ApplyReadIntervalTimeout(OsHandle, uint32_t ms) {
  const auto* step = Next("serial.ApplyReadIntervalTimeout", Num(ms));
  return step ? step->outcome != 0 : true;
}

void Purge(OsHandle) { fake_os::Note("serial.Purge"); }

void FinishOutput(OsHandle, int32_t msPerByte, uint32_t graceMs) {
  fake_os::Note("serial.FinishOutput", Num(msPerByte) + " ms a byte + " + Num(graceMs) + " ms");
}

bool ClearLineErrors(OsHandle) {
  const auto* step = Next("serial.ClearLineErrors", "");
  // Unlike the setup calls, this one fails without a step.
  return step ? step->outcome != 0 : false;
}

bool SetEventMask(OsHandle) {
  const auto* step = Next("serial.SetEventMask", "");
  return step ? step->outcome != 0 : true;
}

ModemOutcome ReadModemLines(OsHandle, ModemLines& lines) {
  const auto* step = Next("serial.ReadModemLines", "");
  if (step == nullptr) return ModemOutcome::Failed;
  // Bit 0 of the value is CTS and bit 1 is DSR: 3 raises both, 2 raises DSR alone. They are set
  // whatever outcome the step reports.
  lines.cts = (step->value & 1) != 0;
  lines.dsr = (step->value & 2) != 0;
  return static_cast<ModemOutcome>(step->outcome);
}

IoOutcome Write(OsHandle, const uint8_t* bytes, int32_t count, uint32_t allowanceMs, int32_t& written) {
  written = 0;
  const auto* step = Next("serial.Write", Num(count) + " bytes within " + Num(allowanceMs) + " ms");
  if (step == nullptr) return IoOutcome::Failed;
  const auto outcome = static_cast<IoOutcome>(step->outcome);
  // With another outcome nothing is recorded and the count stays 0, even if the step has a value.
  if (outcome == IoOutcome::Completed) {
    written = static_cast<int32_t>(fake_os::Taken(*step, count));
    fake_os::Take(bytes, written);
  }
  return outcome;
}

IoOutcome ReadOne(OsHandle, uint8_t* target, uint32_t waitMs, int32_t& got) {
  got = 0;
  const auto* step = Next("serial.ReadOne", Num(waitMs) + " ms");
  // An empty script acts as a silent printer, not as a broken port.
  if (step == nullptr) return IoOutcome::TimedOut;
  const auto outcome = static_cast<IoOutcome>(step->outcome);
  // Completed with kNothing is a read that ended without a byte, so the count stays 0.
  if (outcome == IoOutcome::Completed && step->value != fake_os::kNothing) {
    *target = static_cast<uint8_t>(step->value);
    got = 1;
  }
  return outcome;
}

void Close(OsHandle handle) { fake_os::Release("serial.Close", handle); }

}  // namespace velpra::serial_os

namespace velpra::usb_os {
using fake_os::Next;
using fake_os::Num;

DeviceSet OpenDeviceSet() {
  fake_os::Note("usb.OpenDeviceSet");
  // Succeeds without a step; the script comes in with the paths asked for afterwards.
  return fake_os::Acquire();
}

PathOutcome DevicePath(DeviceSet, uint32_t index, char (&path)[kPathBufferSize]) {
  const auto* step = Next("usb.DevicePath", Num(index));
  // The list of devices ends here, so a search finishes even without a step for its end.
  if (step == nullptr) return PathOutcome::End;
  const auto outcome = static_cast<PathOutcome>(step->outcome);
  // Cuts a longer text to the buffer and always ends it with a null.
  if (outcome == PathOutcome::Found) std::snprintf(path, kPathBufferSize, "%s", step->text.c_str());
  return outcome;
}

void CloseDeviceSet(DeviceSet set) { fake_os::Release("usb.CloseDeviceSet", set); }

OsHandle OpenDevice(const char* path) {
  const auto* step = Next("usb.OpenDevice", path);
  // A device opens just when a step says so; its absence counts as failure.
  return step != nullptr && step->outcome != 0 ? fake_os::Acquire() : kNoHandle;
}

void Close(OsHandle handle) { fake_os::Release("usb.Close", handle); }

IoEvent CreateIoEvent() {
  const auto* step = Next("usb.CreateIoEvent", "");
  // Needs a step only to fail; without one the event is made.
  if (step != nullptr && step->outcome == 0) return kNoEvent;
  const IoEvent event = fake_os::Acquire();
  // Acquire has listed the number among the open resources; it is moved so that OpenEvents counts
  // it instead.
  fake_os::S().open.erase(event);
  fake_os::S().events.insert(event);
  return event;
}

void CloseIoEvent(IoEvent event) { fake_os::Release("usb.CloseIoEvent", event, fake_os::S().events); }

WriteOutcome Write(OsHandle handle, IoEvent, const uint8_t* bytes, int32_t count, uint32_t& written) {
  written = 0;
  const auto* step = Next("usb.Write", Num(count) + " bytes");
  // The fallback depends on the handle, so writing to a device that was never opened reports an
  // invalid handle without a step.
  if (step == nullptr) return handle == kNoHandle ? WriteOutcome::InvalidHandle : WriteOutcome::Failed;
  const auto outcome = static_cast<WriteOutcome>(step->outcome);
  if (outcome == WriteOutcome::Written) {
    written = static_cast<uint32_t>(fake_os::Taken(*step, count));
    fake_os::Take(bytes, written);
  }
  return outcome;
}

void ReadOne(OsHandle, IoEvent, uint8_t* buffer, uint32_t waitMs, uint32_t& count) {
  count = 0;
  const auto* step = Next("usb.ReadOne", Num(waitMs) + " ms");
  // The step's outcome plays no part here: the value alone decides whether a byte arrived.
  if (step != nullptr && step->value != fake_os::kNothing) {
    *buffer = static_cast<uint8_t>(step->value);
    count = 1;
  }
}

}  // namespace velpra::usb_os

namespace velpra::net_os {
using fake_os::Next;
using fake_os::Num;

void Startup() { fake_os::Note("net.Startup"); }

Socket OpenStreamSocket() {
  const auto* step = Next("net.OpenStreamSocket", "");
  // A socket is had unless a step refuses it; the connection below needs a step to succeed.
  return step == nullptr || step->outcome != 0 ? static_cast<Socket>(fake_os::Acquire()) : kNoSocket;
}

void SetReceiveTimeout(Socket, uint32_t ms) { fake_os::Note("net.SetReceiveTimeout", Num(ms)); }
void SetNoDelay(Socket) { fake_os::Note("net.SetNoDelay"); }

bool Connect(Socket, uint32_t address, uint16_t port) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                address & 0xFF, static_cast<unsigned>(port));
  const auto* step = Next("net.Connect", text);
  return step != nullptr && step->outcome != 0;
}

int32_t Send(Socket, const uint8_t* bytes, int32_t count) {
  const auto* step = Next("net.Send", Num(count) + " bytes");
  if (step == nullptr || step->outcome == 0) return -1;
  // A value below the count makes a partial send, after which the caller has the rest still to
  // offer.
  const int64_t sent = fake_os::Taken(*step, count);
  fake_os::Take(bytes, sent);
  return static_cast<int32_t>(sent);
}

ReceiveOutcome ReceiveOne(Socket, uint8_t* target) {
  const auto* step = Next("net.ReceiveOne", "");
  if (step == nullptr) return ReceiveOutcome::Failed;
  const auto outcome = static_cast<ReceiveOutcome>(step->outcome);
  // The target is left untouched for the other outcomes.
  if (outcome == ReceiveOutcome::Byte) *target = static_cast<uint8_t>(step->value);
  return outcome;
}

void DiscardPending(Socket) { fake_os::Note("net.DiscardPending"); }

void Close(Socket socket) { fake_os::Release("net.Close", static_cast<intptr_t>(socket)); }

}  // namespace velpra::net_os
