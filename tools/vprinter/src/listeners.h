// Internal: the TCP listener and the pseudo-terminal of a virtual printer.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "printer_core.h"

namespace vprinter {

// A pipe whose read end becomes readable once stop() was called, to wake poll().
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    void raise();
    int fd() const { return fds_[0]; }
    bool raised() const { return raised_; }

private:
    int fds_[2] = {-1, -1};
    std::atomic<bool> raised_{false};
};

class TcpListener {
public:
    explicit TcpListener(std::shared_ptr<VirtualPrinter::Core> core) : core_(std::move(core)) {}
    ~TcpListener() { stop(); }
    bool start(const std::string& address, int port, std::string* error);
    void stop();
    int port() const { return port_; }

private:
    void loop();
    void serve(int fd, const std::string& peer);

    std::shared_ptr<VirtualPrinter::Core> core_;
    StopSignal stop_;
    std::thread thread_;
    int listenFd_ = -1;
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
