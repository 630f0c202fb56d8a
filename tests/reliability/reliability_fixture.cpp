#include "tests/reliability/reliability_fixture.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"

namespace velpra::testing {

std::string ReliabilityAddress(int host) {
  return "127.15." + std::to_string(VELPRA_LOOPBACK_NET) + "." + std::to_string(host);
}

namespace {
std::string NewFolder() {
  static int counter = 0;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velpra-answering-" + std::to_string(++counter) + "-" +
                                                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  return folder.string();
}
}  // namespace

AnsweringPrinter::AnsweringPrinter(std::string address, const std::string& modes)
    : address_(std::move(address)), folder_(NewFolder()) {
  const std::string native = NativePath(folder_);
  RunNativeScript("python3 " + ShellQuote(VELPRA_ANSWERING_PRINTER) + " " + ShellQuote(address_) + " " +
                  ShellQuote(native) + " " + ShellQuote(modes) + " >" + ShellQuote(native + "/log") + " 2>&1 &");
  listening_ = WaitFor(std::chrono::seconds(10),
                       [&] { return std::filesystem::exists(std::filesystem::path(folder_) / "ready"); });
}

AnsweringPrinter::~AnsweringPrinter() {
  std::ofstream(std::filesystem::path(folder_) / "stop").put('\n');
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

Bytes AnsweringPrinter::received(int number, std::chrono::milliseconds wait) const {
  const std::filesystem::path file = std::filesystem::path(folder_) / ("conn-" + std::to_string(number) + ".bin");
  if (!WaitFor(wait, [&] { return std::filesystem::exists(file); })) return {};
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // written and closed by then
  const std::string bytes = ReadFile(file.string());
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace velpra::testing
