/*
 * Runs the virtual printer from a command line. Parse turns the arguments into Settings or throws
 * a UsageError, which RunPrinterProgram reports with exit code 2. With --render a recorded file is
 * rendered and the program ends; otherwise the listeners are opened and a loop re-reads the
 * control file and updates the live page until a stop request or, with --once, the first closed
 * connection. Jobs are handled by the printer's callback meanwhile, and the loop itself only looks
 * after state.
 */
#include "vprinter/printer_program.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "live_page.h"
#include "stop_request.h"
#include "vprinter/virtual_printer.h"

namespace vprinter {
namespace {

// NAME is a placeholder that Usage() replaces wherever it stands, so the word cannot be used here
// for anything else.
const char kUsage[] =
    "usage: NAME [options]\n"
    "       NAME --render JOB.bin [--out DIR] [--width 576|384] [--images DIR]\n"
    "\n"
    "  --listen ADDR:PORT   TCP address to listen on (default 127.0.0.1:9100 when no --serial;\n"
    "                       port 0 picks a free one and prints it)\n"
    "  --serial             open a pseudo-terminal and print its device path (Linux only)\n"
    "  --link PATH          with --serial: make PATH a symbolic link to the device\n"
    "  --out DIR            folder for job-NNN.png/.json/.bin and the live page index.html\n"
    "                       (default vprinter-out)\n"
    "  --width 576|384      paper width in dots (80 mm or 58 mm paper)\n"
    "  --images DIR         PNG files of stored images, named KC1-KC2.png (decimal)\n"
    "  --cover-open --near-end --paper-end --drawer-high --offline --error\n"
    "                       printer state answered to DLE EOT n\n"
    "  --no-answer          never answer status requests\n"
    "  --answer-delay MS    answer status requests MS milliseconds late\n"
    "  --close-after N      close each connection after N bytes\n"
    "  --control FILE       re-read FILE for state and faults while running (see README)\n"
    "  --once               exit after the first connection (or serial session) ends\n"
    "  --received FILE      write every byte received into FILE as it arrives (the first 64 MiB)\n"
    "  --render FILE        decode and render a recorded .bin file offline, then exit\n"
    "\n"
    "While it runs, DIR/index.html shows the printer's state and the newest jobs first; open it\n"
    "in a browser, which reloads it by itself. Ctrl+C ends the printer.\n"
    "Exit code: 0 done, 1 it could not listen (or write --received), 2 a usage error.\n";

std::string Usage(const std::string& name) {
  std::string text = kUsage;
  // The search goes on behind the inserted name. With "vprinter", the NAME at index 7 is replaced
  // and the search resumes at 15; a program name that itself contains NAME would otherwise be
  // replaced without end.
  for (std::size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME", at + name.size()))
    text.replace(at, 4, name);
  return text;
}

// Takes the whole text or fails: "12x" stops at the x, and "" leaves end at the start. errno is
// cleared first because strtoll reports overflow only there. out is written even on failure, so
// callers must look at the result first.
bool ParseInt(const std::string& text, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end != text.c_str() && *end == '\0';
}

void PrintJob(const Job& job) {
  int dropped = 0, unknown = 0;
  for (const Event& e : job.events) {
    if (e.op == Op::Dropped) ++dropped;
    if (e.op == Op::Unknown) ++unknown;
  }
  std::printf("job %03d: %zu bytes, %zu events (%d unknown, %d dropped), %dx%d dots, ended by %s%s%s\n", job.number,
              job.bytes.size(), job.events.size(), unknown, dropped, job.paper.width, job.paper.height,
              job.endedByCut ? "cut" : "end of connection", job.pngPath.empty() ? "" : " -> ", job.pngPath.c_str());
  // Flushed for each job, so that a reader on a pipe sees the line at once and not when the buffer
  // is full.
  std::fflush(stdout);
}

// A usage error: the message, and 2.
struct UsageError {
  std::string message;
};

// What the command line asked for: options goes to the printer, the rest steers RunPrinterProgram.
// An empty string stands for an option that was not given.
struct Settings {
  PrinterOptions options;
  std::string listen, link, render, receivedFile;
  bool serial = false, once = false;
};

// Later options overwrite earlier ones. An answer delay above 600000 ms is lowered to that value,
// which also keeps it within an int.
Settings Parse(const std::vector<std::string>& args, bool& help) {
  Settings s;
  PrinterOptions& options = s.options;
  options.outDir = "vprinter-out";
  // Jobs, received bytes and status exchanges are not collected in memory, so a long run does not
  // grow by them.
  options.keepHistory = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on, so the loop does not read the value as an option. Whatever follows is taken,
    // even another option: "--out --once" names a folder "--once". arg was bound before the step
    // and still names the option in messages.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      return args[++i];
    };
    // Refuses negative numbers as well as text that is not a number, so "-5" is a usage error and
    // the callers need no check of their own for it.
    auto number = [&]() {
      long long n = 0;
      if (!ParseInt(value(), n) || n < 0) throw UsageError{arg + " needs a number of 0 or more"};
      return n;
    };
    if (arg == "--listen")
      s.listen = value();
    else if (arg == "--serial")
      s.serial = true;
    else if (arg == "--link")
      s.link = value();
    else if (arg == "--out")
      options.outDir = value();
    else if (arg == "--images")
      options.imagesDir = value();
    else if (arg == "--control")
      options.controlFile = value();
    else if (arg == "--render")
      s.render = value();
    else if (arg == "--once")
      s.once = true;
    else if (arg == "--received")
      s.receivedFile = value();
    else if (arg.rfind("--", 0) == 0 && SetStateWord(arg.substr(2), options.status))
      continue;  // --cover-open ...
    else if (arg == "--no-answer")
      options.faults.noAnswer = true;
    else if (arg == "--answer-delay")
      options.faults.answerDelayMs = static_cast<int>(std::min(number(), 600000LL));
    else if (arg == "--close-after")
      options.faults.closeAfterBytes = number();
    else if (arg == "--width") {
      const long long w = number();
      if (w != 576 && w != 384) throw UsageError{"--width is 576 or 384"};
      options.paperWidth = static_cast<int>(w);
    } else if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a wrong option further along still gives a usage error and
      // not the help text.
      help = true;
    } else {
      throw UsageError{"unknown option " + arg};
    }
  }
  return s;
}

int Render(const std::string& name, const Settings& s) {
  std::ifstream in(s.render, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", name.c_str(), s.render.c_str());
    return 1;
  }
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named bytes.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<Job> jobs = RenderStream(bytes, s.options, "file " + s.render);
  for (const Job& job : jobs) PrintJob(job);
  // A file without a job is not a failure: the exit code stays 0.
  if (jobs.empty()) std::printf("no print job in %s\n", s.render.c_str());
  return 0;
}

}  // namespace

int RunPrinterProgram(const std::string& name, const std::vector<std::string>& args) {
  bool help = false;
  Settings s;
  try {
    s = Parse(args, help);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.message.c_str());
    std::fputs(Usage(name).c_str(), stderr);
    return 2;
  }
  // Checked before --render and the listeners, so help has no side effects. It goes to stdout with
  // code 0, while a usage error goes to stderr.
  if (help) {
    std::fputs(Usage(name).c_str(), stdout);
    return 0;
  }
  if (!s.render.empty()) return Render(name, s);

  // The default address applies only when no line was asked for; --serial alone opens no TCP port.
  if (s.listen.empty() && !s.serial) s.listen = "127.0.0.1:9100";
  long long port = 0;
  // The last colon separates the port, so an address may contain colons itself: "::1:9100" gives
  // "::1" and 9100.
  const auto colon = s.listen.rfind(':');
  if (!s.listen.empty() && (colon == std::string::npos || !ParseInt(s.listen.substr(colon + 1), port))) {
    std::fprintf(stderr, "%s: --listen wants ADDR:PORT\n", name.c_str());
    return 2;
  }
  CatchStopRequests();

  VirtualPrinter printer(s.options);
  std::string error, where;
  // Opened before the listeners, so that the bytes of the very first connection are in the file
  // too.
  if (!s.receivedFile.empty() && !printer.writeReceivedTo(s.receivedFile, &error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 1;
  }
  if (!s.listen.empty()) {
    const std::string address = s.listen.substr(0, colon);
    // Port 0 lets the system choose, so the printed address is put together afterwards from
    // tcpPort().
    if (!printer.listenTcp(address, static_cast<int>(port), &error)) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      return 1;
    }
    where = address + ":" + std::to_string(printer.tcpPort());
    std::printf("listening on %s\n", where.c_str());
  }
  if (s.serial) {
    if (!printer.openSerial(s.link, &error)) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      return 1;
    }
    std::printf("serial line %s%s%s\n", printer.serialDevice().c_str(), s.link.empty() ? "" : " linked at ",
                s.link.c_str());
    where += (where.empty() ? "" : " e ") + printer.serialPath();
  }
  LivePage page(s.options.outDir, where);
  // Runs on the thread of the session that finished the job. page is held by reference and is
  // destroyed before printer, so the printer must have stopped before this function returns
  // normally.
  printer.onJob([&page](const Job& job) {
    PrintJob(job);
    page.addJob(job);
  });
  std::printf("writing jobs to %s\nlive page: %s\n", s.options.outDir.c_str(), page.path().c_str());
  std::fflush(stdout);

  std::string pageError;
  auto showState = [&] {
    // A page that cannot be written is said once, not at every turn of the loop.
    std::string why;
    // Success clears the remembered error, so the same failure is reported again if it comes back
    // later.
    if (page.update(printer.status(), printer.faults(), &why)) {
      pageError.clear();
    } else if (why != pageError) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
      pageError = why;
    }
  };
  while (!StopRequested()) {
    if (s.once && printer.closedConnections() >= 1) break;
    // Status requests re-read the control file too, but this call lets the page follow it while no
    // client is connected.
    printer.refreshControl();
    showState();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  printer.stop();
  // Once more after stop(), so the page also reflects what happened since the loop's last turn.
  showState();
  // A write error on the --received file does not interrupt printing; it shows up here and turns
  // the exit code into 1.
  error = printer.receivedFileError();
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vprinter
