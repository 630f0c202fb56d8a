#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "listeners.h"

namespace vprinter {

StopSignal::StopSignal() {
    if (::pipe(fds_) == 0) {
        ::fcntl(fds_[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(fds_[1], F_SETFD, FD_CLOEXEC);
    }
}

StopSignal::~StopSignal() {
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void StopSignal::raise() {
    if (raised_.exchange(true)) return;
    const char byte = 1;
    while (::write(fds_[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

bool TcpListener::start(const std::string& address, int port, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = address + ":" + std::to_string(port) + ": " + why;
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        return false;
    };
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (port < 0 || port > 65535) return fail("port out of range");
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return fail("not an IPv4 address");
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return fail(std::strerror(errno));
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) return fail(std::strerror(errno));
    // Clients beyond the one being served wait in the backlog, as at a printer's port.
    if (::listen(listenFd_, 8) != 0) return fail(std::strerror(errno));
    socklen_t len = sizeof sa;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    address_ = address;
    thread_ = std::thread([this] { loop(); });
    return true;
}

void TcpListener::stop() {
    stop_.raise();
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

void TcpListener::loop() {
    while (!stop_.raised()) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) continue;
        char text[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        serve(fd, std::string(text) + ":" + std::to_string(ntohs(peer.sin_port)));
        ::close(fd);
    }
}

void TcpListener::serve(int fd, const std::string& peer) {
    Session session(*core_, "tcp " + address_ + ":" + std::to_string(port_) + " from " + peer,
                    [fd](std::uint8_t byte) { return ::send(fd, &byte, 1, MSG_NOSIGNAL) == 1; });
    if (session.closeAtOnce()) {
        session.end();
        return;
    }
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (!stop_.raised()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) break;
        if (!fds[0].revents) continue;
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (!session.receive(buffer.data(), static_cast<std::size_t>(got))) break;
    }
    session.end();
}

}  // namespace vprinter
