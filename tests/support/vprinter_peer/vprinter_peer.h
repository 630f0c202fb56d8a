// The virtual printer as the peer of an end-to-end test, for native tests and for Windows
// tests under Wine alike. It runs as a Linux process of its own (vprinter_peer_host, built
// on the printer core of tools/vprinter) listening on ADDRESS:9100, and everything it saw
// comes back through files in a folder of the test:
//
//   VprinterPeer printer("127.21.1.4");                // starts it, waits until it listens
//   ASSERT_TRUE(printer.listening()) << printer.error();
//   IniciaPorta(printer.address().c_str()); ... FechaPorta();
//   ASSERT_TRUE(printer.waitForClosed(1));             // the connection's records are complete
//   printer.received();  printer.requests();  printer.jobBytes(1);  printer.jobPng(1);
//
// The printer state and faults (cover open, paper end, silence, late answers, a connection
// dropped after N bytes) are set at the start or with set(); a status request and a new
// connection see the latest settings. Each test gives its own loopback address, so tests
// and both builds can run at the same time.
//
// Symbols are read back from a job's PNG with the machine's decoders: zbarimg for the
// one-dimensional symbologies and QR Code, ZXingReader for PDF417.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velpra::testing {

struct PeerSettings {
  bool coverOpen = false;
  bool paperNearEnd = false;
  bool paperEnd = false;
  bool drawerHigh = false;    // drawer kick-out connector pin 3 high
  bool silent = false;        // status requests are never answered
  int answerDelayMs = 0;      // each status reply this late
  long long closeAfter = -1;  // a connection is closed once it delivered this many bytes
};

struct StatusExchange {
  int n = 0;       // DLE EOT n
  int reply = -1;  // byte sent back, -1 when none was sent
  bool operator==(const StatusExchange& o) const { return n == o.n && reply == o.reply; }
};

class VprinterPeer {
 public:
  // Starts the printer on address:9100 and waits (at most ten seconds) until it listens.
  explicit VprinterPeer(std::string address, const PeerSettings& settings = {});
  // Stops the printer; its folder goes with the object.
  ~VprinterPeer();
  VprinterPeer(const VprinterPeer&) = delete;
  VprinterPeer& operator=(const VprinterPeer&) = delete;

  bool listening() const { return listening_; }
  const std::string& error() const { return error_; }  // why it is not listening
  const std::string& address() const { return address_; }

  // New state and faults, seen from the next status request (faults that act on a whole
  // connection, closeAfter, from the next connection).
  void set(const PeerSettings& settings);

  // Waits until `count` connections have ended: their bytes, status exchanges and jobs are
  // then all in the records. False after the timeout.
  bool waitForClosed(int count, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
  bool waitForJobs(int count, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
  // Waits until the printer has received `count` bytes in all.
  bool waitForBytes(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;

  // Every byte the printer received, in order, and its status exchanges.
  std::vector<uint8_t> received() const;
  std::vector<StatusExchange> exchanges() const;
  std::vector<int> requests() const;  // the n of every DLE EOT n seen

  // Job files (numbered from 1), as paths this test binary can open.
  std::string jobFile(int number, const std::string& extension) const;  // "png", "json", "bin"
  std::string jobPng(int number) const { return jobFile(number, "png"); }
  std::vector<uint8_t> jobBytes(int number) const;
  std::string jobJson(int number) const;
  int jobCount() const;

 private:
  std::string file(const std::string& name) const;
  long long stateValue(const std::string& word) const;

  std::string address_;
  std::string folder_;  // in the test's own path form
  bool listening_ = false;
  std::string error_;
};

// Decoders for what the printer drew.
enum class SymbolReader {
  Zbar,    // zbarimg: every one-dimensional symbology and QR Code; UPC-A and UPC-E as such
  Pdf417,  // ZXingReader on a copy with a white border (the symbol may touch the paper edge)
};

struct Decoded {
  bool ok = false;
  std::string data;    // the bytes of the first symbol found
  std::string output;  // what the decoder said, for failure messages
};

// Decodes the symbols in a PNG file (a path of this test binary's form).
Decoded DecodeSymbol(const std::string& png, SymbolReader reader);

// Where the printer drew the events of one operation ("graphics_print", "barcode",
// "qr_print", "pdf417_print", "text"), in the order of a job's event list (its JSON).
struct DrawnArea {
  int x = 0, y = 0, width = 0, height = 0;
};
std::vector<DrawnArea> DrawnAreas(const std::string& jobJson, const std::string& op);

// The pixels of a rectangle of a PNG, one byte each, row by row: 1 for black, 0 for white.
// Empty, with the reason in `why`, when the file cannot be read.
std::vector<uint8_t> ReadPngPixels(const std::string& png, int x, int y, int width, int height, std::string* why);

}  // namespace velpra::testing
