// The Ethernet transport over the scripted sockets: connecting (never for real), sending,
// the receive window and its handling of closed connections and time-outs.
#include "tests/transport/transport_fixture.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/transport_codes.h"

namespace velpra::testing {
namespace {

using net_os::ReceiveOutcome;

// The tests share the global gEthernetPort, so what one call leaves in it decides how the next
// Connect behaves.
class EthernetTest : public TransportTest {
 protected:
  // Connects with a script of its own and then plays an empty one. The journal a test reads
  // afterwards holds only the calls made after the connection stood.
  void Open() {
    fake_os::Play(NetConnects());
    ASSERT_EQ(Connect(gEthernetPort, "10.0.0.5"), kTransportOk);
    fake_os::Play({});
  }
};

TEST_F(EthernetTest, ConnectLogsBothLinesAndReachesPort9100) {
  fake_os::Play(NetConnects());
  EXPECT_EQ(Connect(gEthernetPort, "10.0.0.5"), kTransportOk);
  // The order counts: the receive time-out and the no-delay option are set on the socket before it
  // connects.
  EXPECT_EQ(fake_os::Journal(),
            (std::vector<std::string>{"net.Startup", "net.OpenStreamSocket", "net.SetReceiveTimeout 1000",
                                      "net.SetNoDelay", "net.Connect 10.0.0.5:9100"}));
  const auto entries = Entries();
  // The size must be asserted first, because the next two lines index the entries.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0], "Trying Connect ETHERNET");
  EXPECT_EQ(entries[1], "10.0.0.5");
  EXPECT_EQ(IsConnected(gEthernetPort), 1);
}

TEST_F(EthernetTest, ConnectFailuresReturn3AndCloseTheSocket) {
  const std::vector<std::tuple<const char*, const char*, Script>> cases = {
      {"no socket", "10.0.0.5", {{"net.OpenStreamSocket", 0}}},
      {"refused or timed out", "10.0.0.5", {{"net.OpenStreamSocket", 1}, {"net.Connect", 0}}},
      {"a host name is not looked up", "printer-host", {{"net.OpenStreamSocket", 1}}},
      {"not an address", "300.1.1.1", {{"net.OpenStreamSocket", 1}}},
      {"the broadcast address", "255.255.255.255", {{"net.OpenStreamSocket", 1}}},
  };
  for (const auto& [what, address, script] : cases) {
    SCOPED_TRACE(what);
    fake_os::Play(script);
    EXPECT_EQ(Connect(gEthernetPort, address), kNotConnected);
    EXPECT_TRUE(Logged(address));
    EXPECT_EQ(IsConnected(gEthernetPort), 0);
    // A socket left in the port would make the next case return kAlreadyConnected instead of its
    // own failure.
    EXPECT_EQ(gEthernetPort.tcpSocket, net_os::kNoSocket);
    EXPECT_EQ(fake_os::OpenResources(), 0u);
  }
}

TEST_F(EthernetTest, InetAddrFormsReachTheirAddress) {
  // The last part fills all the bytes that remain: in "0x7f.1" the 1 fills three bytes, and in
  // "10.65535" the value 0x00FFFF gives 0.255.255. A leading 0 means octal, so 012 is 10.
  const std::vector<std::pair<const char*, const char*>> cases = {{"127.0.0.1", "127.0.0.1:9100"},
                                                                  {"0x7f.1", "127.0.0.1:9100"},
                                                                  {"10.0.0.1  ", "10.0.0.1:9100"},
                                                                  {"012.0.0.1", "10.0.0.1:9100"},
                                                                  {"10.65535", "10.0.255.255:9100"}};
  for (const auto& [text, reached] : cases) {
    SCOPED_TRACE(text);
    fake_os::Play(NetConnects());
    EXPECT_EQ(Connect(gEthernetPort, text), kTransportOk);
    EXPECT_EQ(Calls("net.Connect"), std::vector<std::string>{std::string("net.Connect ") + reached});
    // Without this the next round would find the port connected and never reach its address.
    Disconnect(gEthernetPort);
  }
}

TEST_F(EthernetTest, ConnectWhileConnectedLogsBothLinesAndReturns1) {
  Open();
  EXPECT_EQ(Connect(gEthernetPort, "10.0.0.6"), kAlreadyConnected);
  EXPECT_TRUE(Logged("10.0.0.6"));
  // One line comes from Open and one from the refused call, which logs before it returns. The
  // empty journal below shows that the second address reached no socket call.
  EXPECT_EQ(EntriesStartingWith("Trying Connect ETHERNET").size(), 2u);
  EXPECT_TRUE(fake_os::Journal().empty());
}

TEST_F(EthernetTest, SendCodes) {
  Open();
  const uint8_t run[3] = {0x10, 0x04, 0x02};
  fake_os::Play(NetSends());
  EXPECT_EQ(Send(gEthernetPort, run, 3), kTransportOk);
  EXPECT_EQ(fake_os::Written(), (std::vector<uint8_t>{0x10, 0x04, 0x02}));
  // Only 2 of the 3 bytes are accepted. A partial send and a failed one give the same code, so a
  // caller cannot tell them apart by it.
  fake_os::Play({{"net.Send", 1, 2}});
  EXPECT_EQ(Send(gEthernetPort, run, 3), kShortTransfer);
  fake_os::Play({{"net.Send", 0}});
  EXPECT_EQ(Send(gEthernetPort, run, 3), kShortTransfer);
  EXPECT_EQ(EntriesStartingWith("LLO\n").size(), 3u);
}

TEST_F(EthernetTest, AnEmptyRunSendsNothing) {
  fake_os::Play({});
  // The connection is checked before the length: zero bytes fail on a closed port and succeed on
  // an open one. Both calls are logged, though neither reaches a socket.
  EXPECT_EQ(Send(gEthernetPort, nullptr, 0), kShortTransfer) << "no connection";
  Open();
  EXPECT_EQ(Send(gEthernetPort, nullptr, 0), kTransportOk);
  EXPECT_TRUE(fake_os::Journal().empty());
  EXPECT_EQ(EntriesStartingWith("LLO\n").size(), 2u);
}

TEST_F(EthernetTest, DroppedConnectionStaysConnectedUntilClosed) {
  Open();
  fake_os::Play({{"net.ReceiveOne", Of(ReceiveOutcome::Closed)}, {"net.ReceiveOne", Of(ReceiveOutcome::Closed)}});
  uint8_t target = 0;
  EXPECT_EQ(Receive(gEthernetPort, &target), kShortTransfer);
  // IsConnected reflects the state of the port and not that of the peer. After the peer has
  // closed, it stays 1 until Disconnect, and the socket stays open until then too.
  EXPECT_EQ(IsConnected(gEthernetPort), 1);
  Disconnect(gEthernetPort);
  EXPECT_EQ(Calls("net.Close").size(), 1u);
  EXPECT_EQ(fake_os::OpenResources(), 0u);
}

TEST_F(EthernetTest, DisconnectReadsAwayUnreadAnswersBeforeClosing) {
  Open();
  Disconnect(gEthernetPort);
  // The order protects output: closing a TCP socket with unread input can send a reset, and the
  // peer may then lose data it has not read yet.
  EXPECT_EQ(fake_os::Journal(), (std::vector<std::string>{"net.DiscardPending", "net.Close"}));
}

}  // namespace
}  // namespace velpra::testing
