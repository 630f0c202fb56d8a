/*
 * Offers the virtual printer on a pseudo-terminal. start() opens the pair, sets raw mode, makes
 * the optional link and starts the thread; loop() turns the bytes between a client's first data
 * and its hang-up into one Session; stop() wakes the thread, joins it and cleans up.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "listeners.h"

namespace vprinter {

bool SerialLine::start(const std::string& link, std::string* error) {
  // Callers build the message before this runs, so strerror still sees the errno of the failed
  // call and not one left by close().
  auto fail = [&](const std::string& why) {
    if (error) *error = "pseudo-terminal: " + why;
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    return false;
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail(std::strerror(errno));
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail(std::strerror(errno));
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail(std::strerror(errno));
  device_ = name;
  // Raw mode on the line: no echo of the replies back to us, no CR/LF translation of
  // the print data. The settings stay with the pair while the master is open.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return fail(device_ + ": " + std::strerror(errno));
  termios tio{};
  if (::tcgetattr(slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
  }
  ::close(slave);
  if (!link.empty()) {
    struct stat st {};
    // lstat looks at the link itself, so a link left over from an earlier run is replaced even if
    // its target is gone. Anything else at that path is refused.
    if (::lstat(link.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) return fail(link + " exists and is not a symbolic link");
      ::unlink(link.c_str());
    }
    if (::symlink(name, link.c_str()) != 0) return fail(link + ": " + std::strerror(errno));
    // Set only after success, so stop() does not remove a link that start() did not make.
    link_ = link;
  }
  // Last, because the loop reads master_ and device_ from its own thread.
  thread_ = std::thread([this] { loop(); });
  return true;
}

void SerialLine::stop() {
  // Raise, join, then close: closing first would leave the loop polling a descriptor number the
  // system may already have given to another file.
  stop_.raise();
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  if (!link_.empty()) {
    struct stat st {};
    if (::lstat(link_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(link_.c_str());
    link_.clear();
  }
}

void SerialLine::loop() {
  std::unique_ptr<Session> session;
  bool discarding = false;  // the close-after fault ended the session; wait for a hang-up
  std::vector<std::uint8_t> buffer(64 * 1024);
  const int master = master_;
  auto hangUp = [&] {
    if (session) session->end();
    session.reset();
    discarding = false;
  };
  while (!stop_.raised()) {
    // Reads and clears the request in one step; without an open session it has no effect.
    if (endRequested_.exchange(false) && session) {
      session->end();
      session.reset();
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {static_cast<int>(stop_.handle()), POLLIN, 0}};
    // The timeout lets a request to end the session be noticed within about 100 ms when no data
    // comes.
    const int ready = ::poll(fds, 2, 100);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) break;
    // Data goes before the hang-up: when both are reported, the client's last bytes are read
    // before the session ends.
    if (fds[0].revents & POLLIN) {
      const ssize_t got = ::read(master, buffer.data(), buffer.size());
      if (got > 0) {
        // Still read, then dropped, so that a client that goes on sending does not block on a full
        // line.
        if (discarding) continue;
        if (!session) {
          session = std::make_unique<Session>(*core_, "serial " + device_,
                                              [master](std::uint8_t byte) { return ::write(master, &byte, 1) == 1; });
          if (session->closeAtOnce()) {
            // Counts the connection as closed although none of its bytes were processed.
            session->end();
            session.reset();
            discarding = true;
            continue;
          }
        }
        if (!session->receive(buffer.data(), static_cast<std::size_t>(got))) {
          // receive() has already called end() when it returns false.
          session.reset();
          discarding = true;
        }
        continue;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      hangUp();  // EIO: the last client closed the device
    } else if (fds[0].revents & POLLHUP) {
      hangUp();
    }
    if (fds[0].revents & POLLHUP) {
      // No client has the device open: the master reports a hang-up until one opens it.
      pollfd wait{static_cast<int>(stop_.handle()), POLLIN, 0};
      ::poll(&wait, 1, 20);
    }
  }
  // A stop in the middle of a connection still completes its last job before stop() gets past the
  // join.
  if (session) session->end();
}

}  // namespace vprinter
