// The serial transport over the scripted system: every code of opening, writing and
// reading, the line settings that reach the driver, the time allowance and the window.
#include <algorithm>

#include "tests/transport/transport_fixture.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"

namespace velpra::testing {
namespace {

using serial_os::IoOutcome;
using serial_os::ModemOutcome;
using serial_os::OpenOutcome;

// Tests in this fixture act on the global gSerialPort, which the base SetUp has closed beforehand.
class SerialTest : public TransportTest {
 protected:
  // Connects COM3 with scripted successes, then plays an empty script so that the journal a test
  // inspects holds only the calls made after opening. A failing ASSERT_EQ leaves this helper, not
  // the test that called it.
  void Open(int32_t speed = 9600) {
    fake_os::Play(SerialOpens());
    ASSERT_EQ(Connect(gSerialPort, ComSettings(3, speed)), kTransportOk);
    fake_os::Play({});
  }
};

// One row of the connect table: the settings given to Connect, the system's scripted answers and
// the code that must come back.
struct ConnectCase {
  const char* what;
  PortSettings settings;
  Script script;
  int32_t code;
  const char* lineSettings;  // what reached the driver, or null when nothing did
};

// Takes the settings by value, so a row changes its own copy and keeps the port and speed it was
// built with.
PortSettings With(PortSettings s, char16_t parity, int16_t dataBits, int16_t stopBits) {
  s.parity = parity;
  s.dataBits = dataBits;
  s.stopBits = stopBits;
  return s;
}

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the bytes of the struct.
void PrintTo(const ConnectCase& c, std::ostream* out) { *out << c.what; }

// Each script ends at the step where Connect is expected to give up, so a row fixes the order of
// the checks as well as the code. A script that is too long leaves steps over and fails in
// TearDown. The port range shows this: 256 has an empty script and is refused before any system
// call, while 255 has one step and does reach serial.Open.
std::vector<ConnectCase> ConnectCases() {
  // Parity, data bits, stop bits and speed are judged only after the port is open and its buffers
  // are set. Those rows therefore also check that a port already opened is closed again.
  const Script opened = {{"serial.Open", Of(OpenOutcome::Opened)}, {"serial.SetBufferSizes", 1}};
  // Everything up to the read time-out, the last step that can still fail.
  const Script applied = Then({opened, {{"serial.ApplyLineSettings", 1}}});
  return {
      {"success", ComSettings(3), SerialOpens(), kTransportOk, "serial.ApplyLineSettings 9600 8N1"},
      {"port 0", ComSettings(0), {}, kNoSuchPort, nullptr},
      {"port -1", ComSettings(-1), {}, kNoSuchPort, nullptr},
      {"port 256", ComSettings(256), {}, kNoSuchPort, nullptr},
      {"port 255 is tried", ComSettings(255), {{"serial.Open", Of(OpenOutcome::NotFound)}}, kNoSuchPort, nullptr},
      {"no such device", ComSettings(3), {{"serial.Open", Of(OpenOutcome::NotFound)}}, kNoSuchPort, nullptr},
      {"held by another program",
       ComSettings(3),
       {{"serial.Open", Of(OpenOutcome::Failed)}},
       kOpenFailedOrReadTimedOut,
       nullptr},
      {"buffer sizes",
       ComSettings(3),
       {{"serial.Open", Of(OpenOutcome::Opened)}, {"serial.SetBufferSizes", 0}},
       kBufferSizesFailed,
       nullptr},
      {"parity letter", With(ComSettings(3), u'x', 8, 1), opened, kBadParity, nullptr},
      {"data bits", With(ComSettings(3), u'n', 9, 1), opened, kBadDataBits, nullptr},
      {"stop bits", With(ComSettings(3), u'n', 8, 3), opened, kBadStopBits, nullptr},
      {"speed 0", ComSettings(3, 0), opened, kBadSpeed, nullptr},
      {"speed 14400", ComSettings(3, 14400), opened, kBadSpeed, nullptr},
      {"line settings refused",
       ComSettings(3),
       {opened[0], opened[1], {"serial.ApplyLineSettings", 0}},
       kLineSettingsFailed,
       "serial.ApplyLineSettings 9600 8N1"},
      {"time-outs refused", ComSettings(3), Then({applied, {{"serial.ApplyReadIntervalTimeout", 0}}}), kTimeoutsFailed,
       "serial.ApplyLineSettings 9600 8N1"},
      {"P is even parity, 7 bits, 2 stop bits", With(ComSettings(3, 1200), u'P', 7, 2), SerialOpens(), kTransportOk,
       "serial.ApplyLineSettings 1200 7E2"},
      {"I is odd parity", With(ComSettings(3, 115200), u'I', 8, 1), SerialOpens(), kTransportOk,
       "serial.ApplyLineSettings 115200 8O1"},
  };
}

// Each case on a freshly loaded library of its own.
class SerialConnectTest : public SerialTest, public ::testing::WithParamInterface<ConnectCase> {};

// Each row becomes a test of its own, with its own SetUp and TearDown.
INSTANTIATE_TEST_SUITE_P(EveryCode, SerialConnectTest, ::testing::ValuesIn(ConnectCases()));

// Compares the code first, then what reached the driver, then the state left behind: fully
// configured on success, fully released on failure.
TEST_P(SerialConnectTest, ReportsEveryCodeAndEndsClosedOnFailure) {
  const ConnectCase& c = GetParam();
  fake_os::Play(c.script);

  EXPECT_EQ(Connect(gSerialPort, c.settings), c.code);

  const auto applied_ = Calls("serial.ApplyLineSettings");
  // A refused ApplyLineSettings call still appears in the journal, so that row names a line
  // although Connect fails. Null is for rows that must stop earlier.
  if (c.lineSettings != nullptr) {
    EXPECT_EQ(applied_, std::vector<std::string>{c.lineSettings});
  } else {
    EXPECT_TRUE(applied_.empty());
  }
  if (c.code == kTransportOk) {
    EXPECT_EQ(IsConnected(gSerialPort), 1);
    EXPECT_EQ(Calls("serial.ApplyReadIntervalTimeout"), std::vector<std::string>{"serial.ApplyReadIntervalTimeout 30"});
    EXPECT_EQ(Calls("serial.SetBufferSizes"), std::vector<std::string>{"serial.SetBufferSizes 8192 8192"});
  } else {
    // Checked for every failing row, because a failure after serial.Open has a real handle to give
    // back: the record must forget it and the system must see it released.
    EXPECT_EQ(IsConnected(gSerialPort), 0);
    EXPECT_EQ(gSerialPort.handle, kNoHandle);
    EXPECT_EQ(fake_os::OpenResources(), 0u);
  }
  // An empty script stands for a port number refused by its range alone, so not even an open may
  // be attempted.
  if (c.script.empty()) {
    EXPECT_TRUE(fake_os::Journal().empty());
  }
}

// The attempt is logged before the connected state is considered: one entry comes from Open() and
// the second from the refused call, which makes no system call.
TEST_F(SerialTest, ConnectWhileConnectedLogsTheAttemptAndReturns1) {
  Open();
  EXPECT_EQ(Connect(gSerialPort, ComSettings(3)), kAlreadyConnected);
  EXPECT_EQ(EntriesStartingWith("Trying Connect COM03 - BAUD:9600 bps").size(), 2u);
  EXPECT_TRUE(fake_os::Journal().empty());
}

// At 1200 bit/s the table gives 25 ms a byte, so 100 bytes are allowed 100 * 25 + 1500 = 4000 ms.
// The journal also fixes the order: the line is checked before a byte is written.
TEST_F(SerialTest, SendPurgesChecksTheLineAndWritesWithATimeAllowance) {
  Open(1200);
  const std::vector<uint8_t> run(100, 0x41);
  fake_os::Play(SerialWrites());
  EXPECT_EQ(Send(gSerialPort, run.data(), 100), kTransportOk);
  EXPECT_EQ(fake_os::Journal(),
            (std::vector<std::string>{"serial.Purge", "serial.ClearLineErrors", "serial.ClearLineErrors",
                                      "serial.SetEventMask", "serial.ReadModemLines",
                                      "serial.Write 100 bytes within 4000 ms"}));
  EXPECT_EQ(fake_os::Written(), run);
  ASSERT_EQ(EntriesStartingWith("LLO\n").size(), 1u);
  EXPECT_NE(EntriesStartingWith("LLO\n")[0].find("\t000: 41 41 41"), std::string::npos);
}

// The allowance is bytes times the table's value plus 1500 ms: 10 bytes get 1750 ms at 1200 bit/s
// and 1600 ms at 9600. From 9600 upwards the value stays at 10 ms.
TEST_F(SerialTest, TheAllowanceFollowsTheSpeedTable) {
  const std::vector<std::pair<int32_t, int>> speeds = {{1200, 25},  {2400, 20},  {4800, 14},  {9600, 10},
                                                       {19200, 10}, {38400, 10}, {57600, 10}, {115200, 10}};
  for (const auto& [speed, msPerByte] : speeds) {
    SCOPED_TRACE(speed);
    // Open() insists on kTransportOk, and a port still connected from the previous speed would
    // answer kAlreadyConnected.
    Disconnect(gSerialPort);
    Open(speed);
    const uint8_t run[10] = {};
    fake_os::Play(SerialWrites());
    EXPECT_EQ(Send(gSerialPort, run, 10), kTransportOk);
    EXPECT_EQ(Calls("serial.Write").at(0),
              "serial.Write 10 bytes within " + std::to_string(10 * msPerByte + 1500) + " ms");
  }
}

// One row of the send table; every row sends the same three bytes.
struct SendCase {
  const char* what;
  Script script;
  int32_t code;
  bool written;  // whether anything reached the port
};

// Walks Send through each point where it can stop. The line check comes first and gives kLineDown
// with nothing written; after it, the outcome of the write decides the code.
TEST_F(SerialTest, SendReportsEveryCode) {
  // The answers of a line without errors, shared by the rows that get as far as reading the modem
  // lines.
  const Script checked = {{"serial.ClearLineErrors", 0}, {"serial.ClearLineErrors", 0}, {"serial.SetEventMask", 1}};
  // Appends the modem answer and whatever follows it. An empty `after` means that Send must stop
  // at the line check.
  auto withModem = [&](ModemOutcome m, int lines, Script after) {
    return Then({checked, {{"serial.ReadModemLines", Of(m), lines}}, after});
  };
  // Either CTS or DSR alone is enough to write. NotSupported lets the write through, whereas
  // Failed counts as a line that is down. In the short write 2 of the 3 bytes are taken, so the
  // code is an error although `written` is true.
  const std::vector<SendCase> cases = {
      {"CTS on", withModem(ModemOutcome::Read, 1, {{"serial.Write", Of(IoOutcome::Completed), fake_os::kAll}}),
       kTransportOk, true},
      {"DSR on", withModem(ModemOutcome::Read, 2, {{"serial.Write", Of(IoOutcome::Completed), fake_os::kAll}}),
       kTransportOk, true},
      {"printer off: neither CTS nor DSR", withModem(ModemOutcome::Read, 0, {}), kLineDown, false},
      {"modem status unreadable", withModem(ModemOutcome::Failed, 0, {}), kLineDown, false},
      {"event mask refused",
       {{"serial.ClearLineErrors", 0}, {"serial.ClearLineErrors", 0}, {"serial.SetEventMask", 0}},
       kLineDown,
       false},
      {"no modem lines at all (virtual port)",
       withModem(ModemOutcome::NotSupported, 0, {{"serial.Write", Of(IoOutcome::Completed), fake_os::kAll}}),
       kTransportOk, true},
      {"no event", withModem(ModemOutcome::Read, 1, {{"serial.Write", Of(IoOutcome::NoEvent)}}), kEventFailed, false},
      {"write refused at once", withModem(ModemOutcome::Read, 1, {{"serial.Write", Of(IoOutcome::Failed)}}),
       kWriteFailed, false},
      {"allowance ran out", withModem(ModemOutcome::Read, 1, {{"serial.Write", Of(IoOutcome::TimedOut)}}), kEventFailed,
       false},
      {"short write", withModem(ModemOutcome::Read, 1, {{"serial.Write", Of(IoOutcome::Completed), 2}}), kShortTransfer,
       true},
  };
  // Opened once for the whole table, so each row also relies on the failures before it having left
  // the port usable.
  Open();
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.what);
    fake_os::Play(c.script);
    const uint8_t run[3] = {0x10, 0x04, 0x02};
    EXPECT_EQ(Send(gSerialPort, run, 3), c.code);
    EXPECT_EQ(!fake_os::Written().empty(), c.written);
    // Checked inside the loop, while this row's script is still the one being played.
    EXPECT_EQ(fake_os::StepsLeft(), 0u);
    EXPECT_EQ(IsConnected(gSerialPort), 1) << "a failed write leaves the port open";
  }
  // Every run was logged, written or not.
  EXPECT_EQ(EntriesStartingWith("LLO\n").size(), cases.size());
}

// The first ClearLineErrors answers 1, meaning errors were pending, and that brings a second purge
// on top of the one each send starts with. The write then goes ahead as usual.
TEST_F(SerialTest, PendingLineErrorsArePurged) {
  Open();
  fake_os::Play(Then({{{"serial.ClearLineErrors", 1},
                       {"serial.ClearLineErrors", 0},
                       {"serial.SetEventMask", 1},
                       {"serial.ReadModemLines", Of(ModemOutcome::Read), 1},
                       {"serial.Write", Of(IoOutcome::Completed), fake_os::kAll}}}));
  const uint8_t run[1] = {0x0A};
  EXPECT_EQ(Send(gSerialPort, run, 1), kTransportOk);
  EXPECT_EQ(Calls("serial.Purge").size(), 2u);
}

// Open() is left out on purpose. Send has no early exit for a closed port here: it runs the line
// check, and the unreadable modem status stops it before the write.
TEST_F(SerialTest, AClosedPortRefusesToWrite) {
  fake_os::Play({{"serial.ClearLineErrors", 0},
                 {"serial.ClearLineErrors", 0},
                 {"serial.SetEventMask", 1},
                 {"serial.ReadModemLines", Of(ModemOutcome::Failed)}});
  const uint8_t run[3] = {0x10, 0x04, 0x02};
  EXPECT_EQ(Send(gSerialPort, run, 3), kLineDown);
  EXPECT_TRUE(Calls("serial.Write").empty());
}

// Each outcome of a single read has its own code. A read that completes without a byte gives
// kShortTransfer, which is distinct from one that timed out.
TEST_F(SerialTest, ReadOneReportsEveryCode) {
  const std::vector<std::tuple<IoOutcome, int64_t, int32_t>> cases = {
      {IoOutcome::Completed, 0x12, kTransportOk},
      {IoOutcome::Completed, fake_os::kNothing, kShortTransfer},
      {IoOutcome::NoEvent, 0, kEventFailed},
      {IoOutcome::Failed, 0, kReadFailed},
      {IoOutcome::TimedOut, 0, kOpenFailedOrReadTimedOut},
      {IoOutcome::EndedOddly, 0, kWaitEndedOddly},
  };
  Open();
  for (const auto& [outcome, value, code] : cases) {
    SCOPED_TRACE(static_cast<int>(outcome));
    fake_os::Play({{"serial.ReadOne", Of(outcome), value}});
    uint8_t target = 0;
    EXPECT_EQ(ReadOne(gSerialPort, &target), code);
    // The target is written only when a byte arrived, so a caller's value survives every failure.
    EXPECT_EQ(target, code == kTransportOk ? 0x12 : 0);
    // One system read of 2500 ms per call, whatever the outcome: ReadOne itself does not retry.
    EXPECT_EQ(fake_os::Journal(), std::vector<std::string>{"serial.ReadOne 2500 ms"});
  }
}

// The output still queued goes out within the allowance of its speed before the purge.
TEST_F(SerialTest, DisconnectLetsTheOutputFinishThenPurgesAndCloses) {
  Open(1200);
  Disconnect(gSerialPort);
  // The order matters, since a purge ahead of FinishOutput would drop bytes already reported as
  // written. The 25 ms comes from the speed the port was opened with.
  EXPECT_EQ(fake_os::Journal(),
            (std::vector<std::string>{"serial.FinishOutput 25 ms a byte + 1500 ms", "serial.Purge", "serial.Close"}));
  EXPECT_EQ(fake_os::OpenResources(), 0u);
  EXPECT_EQ(IsConnected(gSerialPort), 0);
}

}  // namespace
}  // namespace velpra::testing
