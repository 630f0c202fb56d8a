// velpra-vprinter: a stand-in thermal receipt printer on TCP and/or a pseudo-terminal.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "vprinter/virtual_printer.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

const char kUsage[] =
    "usage: velpra-vprinter [options]\n"
    "       velpra-vprinter --render JOB.bin [--out DIR] [--width 576|384] [--images DIR]\n"
    "\n"
    "  --listen ADDR:PORT   TCP address to listen on (default 127.0.0.1:9100 when no --serial)\n"
    "  --serial             open a pseudo-terminal and print its device path\n"
    "  --link PATH          with --serial: make PATH a symbolic link to the device\n"
    "  --out DIR            folder for job-NNN.png/.json/.bin (default vprinter-out)\n"
    "  --width 576|384      paper width in dots (80 mm or 58 mm paper)\n"
    "  --images DIR         PNG files of stored images, named KC1-KC2.png (decimal)\n"
    "  --cover-open --near-end --paper-end --drawer-high --offline --error\n"
    "                       printer state answered to DLE EOT n\n"
    "  --no-answer          never answer status requests\n"
    "  --answer-delay MS    answer status requests MS milliseconds late\n"
    "  --close-after N      close each connection after N bytes\n"
    "  --control FILE       re-read FILE for state and faults while running (see README)\n"
    "  --once               exit after the first connection (or serial session) ends\n"
    "  --received FILE      on exit, write every byte received into FILE\n"
    "  --render FILE        decode and render a recorded .bin file offline, then exit\n";

bool ParseInt(const char* text, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

void PrintJob(const vprinter::Job& job) {
    int dropped = 0, unknown = 0;
    for (const vprinter::Event& e : job.events) {
        if (e.op == vprinter::Op::Dropped) ++dropped;
        if (e.op == vprinter::Op::Unknown) ++unknown;
    }
    std::printf("job %03d: %zu bytes, %zu events (%d unknown, %d dropped), %dx%d dots, ended by %s%s%s\n", job.number,
                job.bytes.size(), job.events.size(), unknown, dropped, job.paper.width, job.paper.height,
                job.endedByCut ? "cut" : "end of connection", job.pngPath.empty() ? "" : " -> ",
                job.pngPath.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    vprinter::PrinterOptions options;
    options.outDir = "vprinter-out";
    options.keepHistory = false;
    std::string listen, link, render, receivedFile;
    bool serial = false, once = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velpra-vprinter: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](const char* name) {
            long long n = 0;
            if (!ParseInt(value(name), n) || n < 0) {
                std::fprintf(stderr, "velpra-vprinter: %s needs a number of 0 or more\n", name);
                std::exit(2);
            }
            return n;
        };
        if (arg == "--listen") listen = value("--listen");
        else if (arg == "--serial") serial = true;
        else if (arg == "--link") link = value("--link");
        else if (arg == "--out") options.outDir = value("--out");
        else if (arg == "--images") options.imagesDir = value("--images");
        else if (arg == "--control") options.controlFile = value("--control");
        else if (arg == "--render") render = value("--render");
        else if (arg == "--once") once = true;
        else if (arg == "--received") {
            // Status requests alone make no job, so only the history shows them.
            receivedFile = value("--received");
            options.keepHistory = true;
        }
        else if (arg == "--cover-open") options.status.coverOpen = true;
        else if (arg == "--near-end") options.status.paperNearEnd = true;
        else if (arg == "--paper-end") options.status.paperEnd = true;
        else if (arg == "--drawer-high") options.status.drawerPinHigh = true;
        else if (arg == "--offline") options.status.offline = true;
        else if (arg == "--error") options.status.error = true;
        else if (arg == "--no-answer") options.faults.noAnswer = true;
        else if (arg == "--answer-delay") options.faults.answerDelayMs = static_cast<int>(std::min(number("--answer-delay"), 600000LL));
        else if (arg == "--close-after") options.faults.closeAfterBytes = number("--close-after");
        else if (arg == "--width") {
            const long long w = number("--width");
            if (w != 576 && w != 384) {
                std::fprintf(stderr, "velpra-vprinter: --width is 576 or 384\n");
                return 2;
            }
            options.paperWidth = static_cast<int>(w);
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "velpra-vprinter: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }

    if (!render.empty()) {
        std::ifstream in(render, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "velpra-vprinter: cannot read %s\n", render.c_str());
            return 1;
        }
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<vprinter::Job> jobs = vprinter::RenderStream(bytes, options, "file " + render);
        for (const vprinter::Job& job : jobs) PrintJob(job);
        if (jobs.empty()) std::printf("no print job in %s\n", render.c_str());
        return 0;
    }

    if (listen.empty() && !serial) listen = "127.0.0.1:9100";
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    vprinter::VirtualPrinter printer(options);
    printer.onJob(PrintJob);
    std::string error;
    if (!listen.empty()) {
        const auto colon = listen.rfind(':');
        long long port = 0;
        if (colon == std::string::npos || !ParseInt(listen.c_str() + colon + 1, port)) {
            std::fprintf(stderr, "velpra-vprinter: --listen wants ADDR:PORT\n");
            return 2;
        }
        if (!printer.listenTcp(listen.substr(0, colon), static_cast<int>(port), &error)) {
            std::fprintf(stderr, "velpra-vprinter: %s\n", error.c_str());
            return 1;
        }
        std::printf("listening on %s:%d\n", listen.substr(0, colon).c_str(), printer.tcpPort());
    }
    if (serial) {
        if (!printer.openSerial(link, &error)) {
            std::fprintf(stderr, "velpra-vprinter: %s\n", error.c_str());
            return 1;
        }
        std::printf("serial line %s%s%s\n", printer.serialDevice().c_str(), link.empty() ? "" : " linked at ",
                    link.c_str());
    }
    std::printf("writing jobs to %s\n", options.outDir.c_str());
    std::fflush(stdout);
    while (!g_stop) {
        if (once && printer.closedConnections() >= 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    printer.stop();
    if (!receivedFile.empty()) {
        const std::vector<std::uint8_t> bytes = printer.received();
        std::ofstream out(receivedFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "velpra-vprinter: cannot write %s\n", receivedFile.c_str());
            return 1;
        }
    }
    return 0;
}
