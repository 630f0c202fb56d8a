/*
 * Accepts printer clients over TCP and feeds their bytes to a Session. start() binds the socket
 * and launches one thread; that thread runs loop(), which serves a client to its end before
 * accepting the next. The stop_ signal is watched both while waiting for clients and while waiting
 * for data, so stop() can end either wait and then join.
 */
#include <cstdio>
#include <vector>

#include "listeners.h"

namespace vprinter {
namespace {

std::string EndpointText(const net::Endpoint& e) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%d", (e.address >> 24) & 0xFF, (e.address >> 16) & 0xFF,
                (e.address >> 8) & 0xFF, e.address & 0xFF, e.port);
  return text;
}

}  // namespace

bool ParseIPv4(const std::string& text, std::uint32_t& address) {
  std::uint32_t value = 0;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    std::size_t digits = 0;
    unsigned number = 0;
    // Three digits at most are taken, so in 1234 the 4 remains and fails the test for a dot or the
    // end of the text.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      number = number * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || number > 255) return false;
    value = value << 8 | number;
  }
  if (at != text.size()) return false;
  address = value;
  return true;
}

bool TcpListener::start(const std::string& address, int port, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = address + ":" + std::to_string(port) + ": " + why;
    return false;
  };
  net::Endpoint at;
  if (port < 0 || port > 65535) return fail("port out of range");
  at.port = port;
  if (!ParseIPv4(address, at.address)) return fail("not an IPv4 address");
  net::Endpoint bound;
  std::string why;
  // Clients beyond the one being served wait in the backlog, as at a printer's port.
  listener_ = net::Listen(at, 8, &bound, &why);
  if (listener_ == net::kNoSocket) return fail(why);
  // The port comes from the bound socket because a request for port 0 lets the system choose one.
  port_ = bound.port;
  address_ = address;
  thread_ = std::thread([this] { loop(); });
  return true;
}

void TcpListener::stop() {
  // The order matters: the thread uses listener_ until it ends, so the socket is closed only after
  // the join.
  stop_.raise();
  if (thread_.joinable()) thread_.join();
  net::Close(listener_);
  listener_ = net::kNoSocket;
}

void TcpListener::loop() {
  while (net::WaitReadable(listener_, stop_) == net::Wait::Readable) {
    net::Endpoint peer;
    const net::Socket socket = net::Accept(listener_, &peer);
    if (socket == net::kNoSocket) continue;
    serve(socket, EndpointText(peer));
    net::Close(socket);
  }
}

void TcpListener::serve(net::Socket socket, const std::string& peer) {
  Session session(*core_, "tcp " + address_ + ":" + std::to_string(port_) + " from " + peer,
                  [socket](std::uint8_t byte) { return net::SendByte(socket, byte); });
  if (session.closeAtOnce()) {
    session.end();
    return;
  }
  std::vector<std::uint8_t> buffer(64 * 1024);
  while (net::WaitReadable(socket, stop_) == net::Wait::Readable) {
    const long got = net::Receive(socket, buffer.data(), buffer.size());
    // Zero means the client closed its side, and a negative count is a failure; both end the
    // session.
    if (got <= 0) break;
    if (!session.receive(buffer.data(), static_cast<std::size_t>(got))) break;
  }
  session.end();
}

}  // namespace vprinter
