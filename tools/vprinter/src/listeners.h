// Internal: the TCP listener and the pseudo-terminal of a virtual printer. The listener is
// the same on every system (tcp_listener.cpp over the socket seam); the pseudo-terminal is
// Linux only (serial_line_posix.cpp), and Windows has the null line of serial_line_win32.cpp.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "listen_socket.h"
#include "printer_core.h"

namespace vprinter {

using net::StopSignal;

// "127.0.0.1" as a number, or false: exactly four decimal parts of 0 to 255.
bool ParseIPv4(const std::string& text, std::uint32_t& address);

class TcpListener {
 public:
  explicit TcpListener(std::shared_ptr<VirtualPrinter::Core> core) : core_(std::move(core)) {}
  ~TcpListener() { stop(); }
  bool start(const std::string& address, int port, std::string* error);
  void stop();
  int port() const { return port_; }

 private:
  void loop();
  void serve(net::Socket socket, const std::string& peer);

  std::shared_ptr<VirtualPrinter::Core> core_;
  StopSignal stop_;
  std::thread thread_;
  net::Socket listener_ = net::kNoSocket;
  int port_ = 0;
  std::string address_;
};

class SerialLine {
 public:
  explicit SerialLine(std::shared_ptr<VirtualPrinter::Core> core) : core_(std::move(core)) {}
  ~SerialLine() { stop(); }
  bool start(const std::string& link, std::string* error);
  void stop();
  void endJob() { endRequested_ = true; }
  const std::string& device() const { return device_; }
  const std::string& link() const { return link_; }

 private:
  void loop();

  std::shared_ptr<VirtualPrinter::Core> core_;
  StopSignal stop_;
  std::thread thread_;
  int master_ = -1;
  std::string device_, link_;
  std::atomic<bool> endRequested_{false};
};

}  // namespace vprinter
