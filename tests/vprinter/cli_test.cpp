// The velpra-vprinter command: offline rendering, a TCP session and a serial session.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "net_client.h"
#include "test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using velpra::testing::FileExists;
using velpra::testing::ReadBytes;
using velpra::testing::TempFolder;
using vptest::Bytes;
using vptest::Stream;

// Runs the built command as a child process and judges it by its output, exit status and job
// files. The offline and bad-argument tests run it to its end with RunCommand. The two session
// tests use Running, which returns once the first line is printed; they take the port or device
// from there, talk as a client, close their end and then wait for the exit before reading the
// files.
const std::string kExe = VPRINTER_EXE;

// Starts the command and reads its first line of output.
struct Running {
  FILE* pipe = nullptr;
  std::string firstLine;
  explicit Running(const std::string& args) {
    // popen hands the text to a shell, which removes the single quotes the tests put around paths.
    pipe = ::popen((kExe + " " + args).c_str(), "r");
    char line[512] = {};
    // Blocks until the command prints a line or ends. The line keeps its newline, and stays empty
    // if nothing was printed.
    if (pipe && std::fgets(line, sizeof line, pipe)) firstLine = line;
  }
  // Waits for the command to end and returns its exit status.
  int wait() {
    if (!pipe) return -1;
    char rest[512];
    // Reads the remaining output to its end, so that the command cannot stall on a full pipe or be
    // killed writing to a closed one.
    while (std::fgets(rest, sizeof rest, pipe)) {
    }
    const int status = ::pclose(pipe);
    pipe = nullptr;
    // A command ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Collects the child when a test leaves early; after an explicit wait the pipe is null and this
  // does nothing.
  ~Running() { wait(); }
};

TEST(Cli, RendersARecordedStreamOffline) {
  TempFolder dir;
  const std::string golden = vptest::SourceDir() + "/golden/receipt.bin";
  int code = -1;
  const std::string out = vptest::RunCommand(kExe + " --render '" + golden + "' --out '" + dir.path() + "'", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("job 001"), std::string::npos) << out;
  EXPECT_NE(out.find("job 002"), std::string::npos) << out;
  Bytes joined = ReadBytes(dir.file("job-001.bin"));
  const Bytes second = ReadBytes(dir.file("job-002.bin"));
  joined.insert(joined.end(), second.begin(), second.end());
  // The two job files put together equal the input, so splitting into jobs loses or repeats no
  // byte.
  EXPECT_EQ(joined, ReadBytes(golden));
  EXPECT_TRUE(FileExists(dir.file("job-001.png")));
  EXPECT_TRUE(FileExists(dir.file("job-002.json")));

  // A second run numbers on instead of overwriting.
  vptest::RunCommand(kExe + " --render '" + golden + "' --out '" + dir.path() + "'", &code);
  // The recording holds two jobs, so the second run into the same folder writes 003 and 004.
  EXPECT_TRUE(FileExists(dir.file("job-004.bin")));
}

TEST(Cli, ServesOneTcpConnectionWithOnce) {
  TempFolder dir;
  // Port 0 lets the system choose a free port; the real number is read from the first line.
  Running printer("--listen 127.0.0.45:0 --once --paper-end --out '" + dir.path() + "'");
  const std::string prefix = "listening on 127.0.0.45:";
  // Must hold before the substr below, which throws on a line shorter than the prefix.
  ASSERT_EQ(printer.firstLine.rfind(prefix, 0), 0u) << printer.firstLine;
  const int port = std::stoi(printer.firstLine.substr(prefix.size()));
  const int fd = vptest::ConnectTcp("127.0.0.45", port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(vptest::SendAll(fd, Bytes{0x10, 0x04, 4}));
  // 0x72 is the plain status 0x12 plus 0x60, the paper-end bits that --paper-end turns on.
  EXPECT_EQ(vptest::ReadByte(fd, 2000), 0x72);
  ASSERT_TRUE(vptest::SendAll(fd, Stream().text("hello\n").raw({0x1D, 'V', 65, 0})));
  // Closing ends the one session that --once allows, so it has to come before wait.
  vptest::Close(fd);
  EXPECT_EQ(printer.wait(), 0);
  EXPECT_TRUE(FileExists(dir.file("job-001.png")));
  EXPECT_EQ(ReadBytes(dir.file("job-001.bin")),
            Stream().raw({0x10, 0x04, 4}).text("hello\n").raw({0x1D, 'V', 65, 0}).bytes());
}

TEST(Cli, ServesOneSerialSessionWithOnce) {
  TempFolder dir;
  const std::string link = dir.file("tty");
  Running printer("--serial --link '" + link + "' --once --out '" + dir.path() + "'");
  ASSERT_EQ(printer.firstLine.rfind("serial line /dev/pts/", 0), 0u) << printer.firstLine;
  const int fd = vptest::OpenSerial(link);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(vptest::SendAll(fd, Bytes{0x10, 0x04, 2}));
  EXPECT_EQ(vptest::ReadByte(fd, 2000), 0x12);
  // No cut is sent here: the end of the session is what completes the job.
  ASSERT_TRUE(vptest::SendAll(fd, Stream().text("serial\n")));
  vptest::Close(fd);
  EXPECT_EQ(printer.wait(), 0);
  EXPECT_EQ(ReadBytes(dir.file("job-001.bin")), Stream().raw({0x10, 0x04, 2}).text("serial\n").bytes());
}

TEST(Cli, RefusesBadArguments) {
  int code = 0;
  vptest::RunCommand(kExe + " --width 500 2>/dev/null", &code);
  EXPECT_EQ(code, 2);
  vptest::RunCommand(kExe + " --bogus 2>/dev/null", &code);
  EXPECT_EQ(code, 2);
  // An option the command does not accept gives 2; a well-formed option with an unusable address
  // gives 1.
  vptest::RunCommand(kExe + " --listen 300.1.1.1:9100 2>/dev/null", &code);
  EXPECT_EQ(code, 1);
}

}  // namespace
