/*
 * Turns the command line into an Invocation and hands it to the function of the chosen command.
 * The table kCommands drives everything: it names the commands, says how many arguments and which
 * options each accepts, and supplies the usage and help texts. Main finds the row, reads options
 * and arguments in any order, checks their number, switches the log on if asked and only then runs
 * the command. The command's return value becomes the exit code. A row with -1 arguments skips all
 * of this and gets its words untouched.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli.h"
#include "velpra.h"

namespace velpra::cli {
namespace {

// The options a command takes besides --log and --help (and --baud, which goes with a port).
enum Option : unsigned {
  kNoOption = 0,
  // Each option group is one bit, so that a row can combine them with |, as preview does with
  // kInputKind | kWidth.
  kTcp = 1u << 0,        // --tcp ADDRESS
  kWindow = 1u << 1,     // --from HH:MM, --to HH:MM
  kInputKind = 1u << 2,  // --tags, --codes, --raw
  kWidth = 1u << 3,      // --width 576|384
};

// One row of the command table. A new command needs a row here and a run function; a new option
// also needs a bit and a branch in Main.
struct Command {
  const char* name;
  int positional;  // -1: the command reads its own options, handed over unchanged
  bool takesPort;  // opens a port through the library, so it takes --baud for a COM port
  unsigned options;
  int (*run)(const Invocation&);
  // Shown in the general usage, in the help and after argument errors, so it leaves out --log and
  // --baud, which the printing code may add.
  const char* usage;
  // Printed as it stands, so each text ends with its own line break.
  const char* help;
};

// The usage list follows the order of the rows. The exit codes in the help texts are written out
// by hand and have to be kept in step with Exit.
const Command kCommands[] = {
    {"status", 1, true, kNoOption, RunStatus, "velpra status PORT",
     "Opens PORT and shows the paper, cover and drawer state in words with the library's codes.\n"
     "Exit code: 0 ready, 10 paper near its end, 11 paper out, 12 cover open, 4 no printer,\n"
     "5 the printer does not answer.\n"},
    {"print", 2, true, kNoOption, RunPrint, "velpra print PORT FILE",
     "Prints the tagged text of FILE (<b>, <ce>, <code39>...) with ImprimeTextoTag.\n"
     "Exit code: 0 printed, 3 FILE unreadable, 4 no printer, 5 printer silent, 6 not printed.\n"},
    {"text", 2, true, kNoOption, RunText, "velpra text PORT FILE",
     "Prints FILE with ImprimeTexto: attribute codes <AN>, <DN>, <AS>... switch styles.\n"
     "Exit code: 0 printed, 3 FILE unreadable, 4 no printer, 5 printer silent, 6 not printed.\n"},
    {"raw", 2, true, kNoOption, RunRaw, "velpra raw PORT FILE",
     "Sends the bytes of FILE to the printer unchanged with ComandoTX.\n"
     "Exit code: 0 sent, 3 FILE unreadable, 4 no printer, 5 printer silent, 6 not sent.\n"},
    {"testpage", 1, true, kNoOption, RunTestPage, "velpra testpage PORT",
     "Prints a test page: text styles, every bar code, a QR Code, a PDF417 and an image.\n"
     "Exit code: 0 printed, 4 no printer, 5 printer silent, 6 a part was not printed.\n"},
    {"qrfile", 2, false, kNoOption, RunQrFile, "velpra qrfile PATH TEXT",
     "Writes TEXT as a QR Code into the BMP file PATH (GerarQRCodeArquivo); no printer needed.\n"
     "Exit code: 0 written, 7 the file could not be written.\n"},
    {"ports", 0, true, kTcp, RunPorts, "velpra ports [--tcp ADDRESS]",
     "Lists the COM ports and USB printer devices present and what a printer on each answers to\n"
     "the status request (ready, paper near its end, paper end, cover open, no answer); with\n"
     "--tcp, only the network printer at ADDRESS. Sends nothing but status requests and closes\n"
     "every port again; a port without a printer takes 1 to 2 seconds.\n"
     "Exit code: 0 a printer answered, 4 none did.\n"},
    {"preview", 2, false, kInputKind | kWidth, RunPreview,
     "velpra preview [--tags|--codes|--raw] [--width 576|384] FILE OUT.png",
     "Draws the receipt the library would print for FILE into OUT.png, with no port and no\n"
     "printer: FILE is tag markup as ImprimeTextoTag takes it (--tags, the default), text with\n"
     "attribute codes as ImprimeTexto takes it (--codes), or bytes as ComandoTX sends them\n"
     "(--raw). Each cut starts another picture: OUT-2.png, OUT-3.png... --width 576 (80 mm,\n"
     "the default) or 384 (58 mm).\n"
     "Exit code: 0 drawn, 3 FILE unreadable, 6 the library refused the text (what it sent is\n"
     "still drawn) or nothing to draw, 7 OUT.png not writable.\n"},
    {"printer", -1, false, kNoOption, RunPrinter,
     "velpra printer [--listen ADDR:PORT] [--out DIR] [--paper-end ...] [--control FILE]",
     "The virtual printer: listens on TCP (127.0.0.1:9100 unless given), answers status requests,\n"
     "draws every job into DIR (job-NNN.png, .json, .bin) and keeps DIR/index.html, the live page,\n"
     "up to date. velpra printer --help lists every option.\n"},
    {"replay", 2, false, kWindow | kWidth, RunReplay,
     "velpra replay [--from HH:MM] [--to HH:MM] [--width 576|384] LOG OUTDIR",
     "Redraws the print jobs of a day log (tvlog_DD.txt, or the archive tvlog_DD.zip) into\n"
     "OUTDIR: for each job HH-MM-SS.png (the paper), .json (its events) and .bin (its bytes),\n"
     "named by the time of the call that printed first in it, and index.html: the day at a\n"
     "glance, each job with the calls that sent it, failed calls and status replies of a\n"
     "printer that could not print marked (a long day: the summary, with the rows in one page\n"
     "per hour). --from and --to keep the jobs (and calls) that began in that window. Lines\n"
     "that cannot be read are reported with their number and skipped.\n"
     "Exit code: 0 done, 3 LOG unreadable, 7 OUTDIR not writable, 8 the log had damaged lines,\n"
     "9 the log passes 1 GiB of text, 13 out of memory.\n"},
};

// Goes to standard output when the user asks for it and to standard error after a mistake, so that
// a script's output stays free of it.
void PrintUsage(std::FILE* to) {
  std::fputs(
      "velpra: try a receipt printer through the Velpra library, stand in for one, or redraw its logs.\n\nCommands:\n",
      to);
  for (const Command& c : kCommands) std::fprintf(to, "  %s\n", c.usage);
  std::fputs(
      "\nEvery command but printer takes --log FOLDER (switch the library's day log on, into FOLDER)\n"
      "and --help. PORT is what IniciaPorta takes: COM1 (at --baud N, 9600 unless given),\n"
      "USB or an IPv4 address.\n",
      to);
}

// Adds the shared options to the usage line: for status it shows "velpra status PORT [--log
// FOLDER] [--baud N]".
void PrintHelp(const Command& c) {
  std::printf("usage: %s [--log FOLDER]%s\n\n%s", c.usage, c.takesPort ? " [--baud N]" : "", c.help);
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kUsage;
  }
  // The command has to be the first word: "velpra --log X status" is refused as the unknown
  // command '--log'.
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return kOk;
  }
  const Command* command = nullptr;
  for (const Command& c : kCommands)
    if (name == c.name) command = &c;
  if (command == nullptr) {
    std::fprintf(stderr, "velpra: unknown command '%s'\n\n", name.c_str());
    PrintUsage(stderr);
    return kUsage;
  }
  Invocation inv;
  inv.command = name;
  // Has to come before the option loop, which would take --help and --log for itself and refuse
  // the command's own options.
  if (command->positional < 0) {
    inv.args.assign(argv + 2, argv + argc);
    return command->run(inv);
  }
  // Needed because Tags is also the default: inv.preview alone can't tell whether --tags was
  // given.
  bool previewInputGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so the loop doesn't see that word again. The next word is taken
    // whatever it looks like: "--log --help" names a folder "--help".
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "velpra %s: %s needs a value\n", name.c_str(), a.c_str());
        return false;
      }
      target = argv[++i];
      return true;
    };
    // Help wins over missing arguments, but not over a wrong option before it, which has already
    // ended the loop.
    if (a == "--help" || a == "-h") {
      PrintHelp(*command);
      return kOk;
    }
    if (a == "--log") {
      if (!value(inv.logFolder)) return kUsage;
    } else if (a == "--baud" && command->takesPort) {
      std::string b;
      if (!value(b)) return kUsage;
      char* end = nullptr;
      const long baud = std::strtol(b.c_str(), &end, 10);
      // Accepts a whole number from 1 to 1000000. "96x" stops at the x, an empty value leaves end
      // at the start, and a number too long for long comes back as its largest or smallest value,
      // outside the range. The limit also makes the cast to int below lossless.
      if (end == b.c_str() || *end != '\0' || baud <= 0 || baud > 1000000) {
        std::fprintf(stderr, "velpra %s: --baud takes a line speed such as 9600, not '%s'\n", name.c_str(), b.c_str());
        return kUsage;
      }
      inv.baud = static_cast<int>(baud);
    } else if ((command->options & kTcp) && a == "--tcp") {
      if (!value(inv.tcp)) return kUsage;
    } else if ((command->options & kWindow) && (a == "--from" || a == "--to")) {
      if (!value(a == "--from" ? inv.from : inv.to)) return kUsage;
    } else if ((command->options & kInputKind) && (a == "--tags" || a == "--codes" || a == "--raw")) {
      // Refuses any second choice, even the same one again, as in "--raw --raw".
      if (previewInputGiven) {
        std::fprintf(stderr, "velpra %s: give one of --tags, --codes and --raw\n", name.c_str());
        return kUsage;
      }
      previewInputGiven = true;
      inv.preview = a == "--tags" ? PreviewInput::Tags : a == "--codes" ? PreviewInput::Codes : PreviewInput::Raw;
    } else if ((command->options & kWidth) && a == "--width") {
      std::string w;
      if (!value(w)) return kUsage;
      // Comparing the text itself leaves only two strings for std::stoi below, so it can't throw.
      if (w != "576" && w != "384") {
        std::fprintf(stderr, "velpra %s: --width takes 576 (80 mm) or 384 (58 mm), not '%s'\n", name.c_str(),
                     w.c_str());
        return kUsage;
      }
      inv.width = std::stoi(w);
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      // Options that belong to other commands end here too: status has no kWidth bit, so --width
      // is unknown to it. A lone "-" isn't an option and counts as an argument.
      std::fprintf(stderr, "velpra %s: unknown option %s\nusage: %s [--log FOLDER]\n", name.c_str(), a.c_str(),
                   command->usage);
      return kUsage;
    } else {
      inv.args.push_back(a);
    }
  }
  // The number must match exactly. The cast keeps the comparison signed, and a negative count has
  // already been dealt with above.
  if (static_cast<int>(inv.args.size()) != command->positional) {
    std::fprintf(stderr, "velpra %s: %s\nusage: %s [--log FOLDER]\n", name.c_str(),
                 static_cast<int>(inv.args.size()) < command->positional ? "missing argument" : "too many arguments",
                 command->usage);
    return kUsage;
  }
  if (!inv.logFolder.empty()) {
    // The library logs only into a folder that exists.
    std::error_code error;
    // The result isn't looked at here: what counts is whether the folder exists afterwards,
    // whether it was just made or was there before. The overloads with an error code don't throw.
    std::filesystem::create_directories(inv.logFolder, error);
    if (!std::filesystem::is_directory(inv.logFolder, error)) {
      std::fprintf(stderr, "velpra %s: --log %s: the folder cannot be made\n", name.c_str(), inv.logFolder.c_str());
      return kOutputFile;
    }
    // Comes after all the argument checks and before the command, so a mistyped line makes no
    // folder and the command's own library calls can be logged.
    Habilita_Log(1, inv.logFolder.c_str());
  }
  return command->run(inv);
}

}  // namespace
}  // namespace velpra::cli

// What Main returns becomes the exit code of the process, which is how scripts get to see the
// values of Exit.
int main(int argc, char** argv) { return velpra::cli::Main(argc, argv); }
