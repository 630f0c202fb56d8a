// The virtual printer as a library: a stand-in thermal receipt printer that end-to-end
// tests start inside their own process.
//
// What it does. It listens on a TCP address (one connection at a time, like a printer's
// raw port 9100) and/or on a pseudo-terminal (a serial line), decodes what arrives,
// answers real-time status requests DLE EOT n at once from its PrinterStatus, and turns
// each print job into a Job: the raw bytes, the decoded events and the rendered paper.
// A job ends at a cut command or when the connection closes (on the serial side: when the
// last client closes the device, or at endJob()). An exchange with nothing but real-time
// requests (a status query) is not a job: it shows in received() and statusExchanges()
// only. With PrinterOptions::outDir set, each job is also written as job-NNN.png,
// job-NNN.json and job-NNN.bin there.
//
// Link the CMake target vprinter_core (built for every target: Winsock beneath the listener
// on Windows, where there is no serial line). Typical use in a test:
//
//   vprinter::PrinterOptions options;
//   options.outDir = tempDir;                      // optional
//   vprinter::VirtualPrinter printer(options);
//   std::string error;
//   ASSERT_TRUE(printer.listenTcp("127.0.0.7", 9100, &error)) << error;
//   ... the library connects to 127.0.0.7, prints, closes ...
//   ASSERT_TRUE(printer.waitForJobs(1, std::chrono::seconds(5)));
//   vprinter::Job job = printer.jobs().at(0);      // job.bytes, job.events, job.paper
//
//   vprinter::PrinterStatus status;
//   status.paperEnd = true;
//   printer.setStatus(status);                     // DLE EOT 4 now answers 0x72
//   vprinter::Faults faults;
//   faults.noAnswer = true;
//   printer.setFaults(faults);                     // status requests go unanswered
//
// Serial: openSerial("/tmp/x/ttyPrinter") creates a pseudo-terminal, links the path to it
// and returns at once; serialPath() is the device (/dev/pts/N) to open, or the link.
//
// Threads. Each listener runs on a thread of its own; every public function may be called
// from any thread. Jobs are rendered on the listener thread as they finish, so jobs() and
// the files are complete once waitForJobs() returns true. The printer's model state (print
// modes, stored symbols) is shared by both listeners and carried from job to job, as a real
// printer keeps it until ESC @ or power-off. The destructor stops the listeners, ending
// (and recording) a job still open.
//
// Faults for tests: Faults::noAnswer, answerDelayMs (the listener sleeps before each
// reply) and closeAfterBytes (a TCP connection is closed after that many bytes of it were
// received and processed; on the serial side the rest of the session is discarded until
// the client closes the device). noAnswer and answerDelayMs apply from the next request;
// closeAfterBytes is taken when a connection opens.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vprinter/event.h"
#include "vprinter/job.h"
#include "vprinter/status.h"

namespace vprinter {

struct PrinterOptions {
  int paperWidth = 576;   // 576 (80 mm) or 384 (58 mm)
  std::string outDir;     // where job files go; empty: jobs stay in memory only
  std::string imagesDir;  // PNG files of images stored in the printer (see ImageStore)
  PrinterStatus status;   // the state status requests are answered from
  Faults faults;
  std::string controlFile;     // when set, re-read at every status request and connection;
                               // while it exists its words replace status and faults
  bool keepHistory = true;     // keep jobs, bytes and exchanges in memory for the accessors
  int maxPaperHeight = 65536;  // a job's paper is cut off there
};

struct StatusExchange {
  int n = 0;           // DLE EOT n
  int reply = -1;      // byte sent back, -1 when nothing was sent
  std::string source;  // the connection it came on
};

class VirtualPrinter {
 public:
  explicit VirtualPrinter(PrinterOptions options = {});
  ~VirtualPrinter();
  VirtualPrinter(const VirtualPrinter&) = delete;
  VirtualPrinter& operator=(const VirtualPrinter&) = delete;

  // Starts listening on an IPv4 address and port (0 picks a free port; see tcpPort()).
  // Returns false, with the reason in error, when the socket cannot be bound.
  bool listenTcp(const std::string& address, int port, std::string* error = nullptr);
  int tcpPort() const;

  // Opens a pseudo-terminal pair in raw mode. With a link path, a symbolic link there
  // points to the device (an existing link is replaced; it is removed again at stop()).
  bool openSerial(const std::string& link = {}, std::string* error = nullptr);
  std::string serialDevice() const;  // /dev/pts/N
  std::string serialPath() const;    // the link when one was asked for, else the device

  // Stops both listeners; a connection or serial session still open ends its job.
  void stop();

  void setStatus(const PrinterStatus& status);
  PrinterStatus status() const;
  // Reads the control file now, as a status request or a new connection would; a program
  // that shows the state calls it to see a change with no client connected.
  void refreshControl();
  void setFaults(const Faults& faults);
  Faults faults() const;

  // Finished jobs, oldest first (copies). Empty when keepHistory is off.
  std::vector<Job> jobs() const;
  std::size_t jobCount() const;
  // Bytes of the stream received() keeps and writeReceivedTo() writes: the first 64 MiB,
  // hours of a busy till's printing. The stream itself can go on for ever.
  static constexpr std::size_t kMaxReceivedBytes = 64u << 20;
  // Every byte received on any channel, in arrival order (the first kMaxReceivedBytes);
  // empty when keepHistory is off.
  std::vector<std::uint8_t> received() const;
  // From now on, writes every byte received on any channel into `path` (replaced) as it
  // arrives, in arrival order, up to kMaxReceivedBytes; nothing of it is kept in memory.
  // False, with the reason, when the file cannot be made; a write that fails later stops
  // the writing and shows in receivedFileError().
  bool writeReceivedTo(const std::string& path, std::string* error = nullptr);
  std::string receivedFileError() const;
  std::vector<StatusExchange> statusExchanges() const;
  int connections() const;        // connections and serial sessions opened so far
  int closedConnections() const;  // ... and ended

  bool waitForJobs(std::size_t count, std::chrono::milliseconds timeout) const;
  bool waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const;
  bool waitForClosedConnections(int count, std::chrono::milliseconds timeout) const;

  // Ends the serial job in progress, as a hang-up would.
  void endJob();
  // Forgets jobs, bytes and exchanges (the printer's state and job numbering stay).
  void clear();
  // Called on the listener thread with every finished job, after its files are written.
  void onJob(std::function<void(const Job&)> callback);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  struct Listeners;
  std::unique_ptr<Listeners> listeners_;
};

// Decodes and renders a byte stream offline as if it had arrived on one connection that
// then closed: one job per cut, plus the rest. Jobs are written to options.outDir when set.
std::vector<Job> RenderStream(const std::vector<std::uint8_t>& bytes, const PrinterOptions& options,
                              const std::string& source = "stream");

}  // namespace vprinter
