// Internal: the state shared by the listeners of one virtual printer, and the session
// that turns one connection's bytes into jobs.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vprinter/decoder.h"
#include "vprinter/renderer.h"
#include "vprinter/virtual_printer.h"

namespace vprinter {

struct VirtualPrinter::Core {
    explicit Core(PrinterOptions opts);

    // Re-reads the control file when there is one (caller holds mutex).
    void refreshControl();
    // The reply to DLE EOT n, and the faults in force, from the current state.
    void answerFor(int n, int& reply, Faults& faults);
    void finishJob(Job job);
    void recordReceived(const std::uint8_t* data, std::size_t size);

    const PrinterOptions options;
    mutable std::mutex mutex;  // guards everything below
    mutable std::condition_variable changed;
    PrinterStatus status;
    Faults faults;
    std::string lastControlWarning;
    std::vector<Job> jobs;
    std::size_t jobsFinished = 0;
    std::vector<std::uint8_t> received;
    std::size_t bytesReceived = 0;
    std::vector<StatusExchange> exchanges;
    int opened = 0, closed = 0;
    std::function<void(const Job&)> onJob;

    std::mutex renderMutex;  // guards the model while a job is rendered
    PrinterModel model;
    ImageStore images;
    JobWriter writer;
};

// One connection (or serial session): decodes as bytes arrive, answers status requests
// through `send`, and hands each finished job to the core.
class Session {
public:
    using Send = std::function<bool(std::uint8_t byte)>;
    Session(VirtualPrinter::Core& core, std::string source, Send send);

    // Processes received bytes. Returns false once the connection is to be closed because
    // of the close-after fault (bytes beyond the limit are not processed).
    bool receive(const std::uint8_t* data, std::size_t size);
    // The connection closed: what is left becomes the last job.
    void end();
    // True when the close-after fault asks to close before any byte is read.
    bool closeAtOnce() const { return faults_.closeAfterBytes == 0; }

    // Largest raw job kept in memory; bytes beyond it are counted but not stored.
    static constexpr std::size_t kMaxJobBytes = 2 * Decoder::kMaxCommandBytes;
    // A stream that never cuts (a client sending text for ever, garbage) would keep every
    // event of it in memory, and a run of text is one event however long. So a job also ends,
    // as if cut, once it holds kMaxJobEvents events or spans kMaxJobBytes of the stream; what
    // follows is the next job. The longest golden receipt has 270 events and 5.4 KB, and
    // a job's paper is cut off at 65,536 dots (PrinterOptions::maxPaperHeight), about 2,000
    // lines of text, long before either bound. 100,000 events take 16 MB besides their data.
    static constexpr std::size_t kMaxJobEvents = 100000;

private:
    void onStatus(Event& event);
    void collect();
    void finish(std::vector<Event> events, std::uint64_t end, bool cut, const std::string& note = {});

    VirtualPrinter::Core& core_;
    std::string source_;
    Send send_;
    Decoder decoder_;
    Faults faults_;                  // as in force when the connection started
    std::uint64_t received_ = 0;
    std::uint64_t jobStart_ = 0;     // stream offset of jobBytes_[0]
    std::vector<std::uint8_t> jobBytes_;
    bool bytesLost_ = false;
    bool ended_ = false;
};

}  // namespace vprinter
