// kestrin-mailsetup: writes the crash mail settings beside Kestrin, once per workstation.
//   kestrin-mailsetup --recipient ADDRESS --server HOST --account NAME
//                     [--port N] [--sender ADDRESS] [--machine] [--allow-plain-auth] [--implicit-tls]
//                     [--file PATH]
// The password is read from standard input (typed without echo at a console) and stored
// only in the form the Windows Data Protection API gives: for the Windows account that
// runs this command, or with --machine for every account of this computer. It is never
// printed. --allow-plain-auth lets Kestrin sign in to a server that offers no STARTTLS
// (AllowPlainAuth=1); without it that setting is removed. --implicit-tls is for a server that
// speaks TLS from the first byte (SMTPS; ImplicitTls=1, port 465 unless --port says otherwise).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/system_libraries_win32.h"
#include "crash/mail_settings.h"
#include "crash/program_win32.h"
#include "crash/protect_win32.h"

namespace {

int Usage() {
  std::fputs(
      "usage: kestrin-mailsetup --recipient ADDRESS --server HOST --account NAME\n"
      "                         [--port N] [--sender ADDRESS] [--machine] [--allow-plain-auth] [--implicit-tls]\n"
      "                         [--file PATH]\n"
      "The mail password is read from standard input.\n",
      stderr);
  return 2;
}

std::string ReadPassword() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool console = GetConsoleMode(input, &mode) != FALSE;
  if (console) {
    std::fputs("Mail password: ", stderr);
    SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  }
  std::string password;
  std::getline(std::cin, password);
  if (console) {
    SetConsoleMode(input, mode);
    std::fputs("\n", stderr);
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

bool Write(const std::string& file, const char* key, const std::string& value) {
  return WritePrivateProfileStringA(kestrin::crash::kMailSection, key, value.c_str(), file.c_str()) != FALSE;
}

// Removes the key, so that a setting from an earlier run does not stay behind.
bool Remove(const std::string& file, const char* key) {
  return WritePrivateProfileStringA(kestrin::crash::kMailSection, key, nullptr, file.c_str()) != FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  kestrin::LoadLibrariesFromSystemFolderOnly();
  std::string recipient, server, account, sender, port = "25";
  std::string file = kestrin::ProgramFolder() + kestrin::crash::kMailSettingsFileName;
  bool machine = false;
  bool allowPlainAuth = false;
  bool implicitTls = false;
  bool portGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--machine") {
      machine = true;
      continue;
    }
    if (option == "--allow-plain-auth") {
      allowPlainAuth = true;
      continue;
    }
    if (option == "--implicit-tls") {
      implicitTls = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--recipient")
      recipient = value;
    else if (option == "--server")
      server = value;
    else if (option == "--account")
      account = value;
    else if (option == "--sender")
      sender = value;
    else if (option == "--port")
      port = value, portGiven = true;
    else if (option == "--file")
      file = value;
    else
      return Usage();
  }
  if (recipient.empty() || server.empty() || account.empty()) return Usage();
  if (implicitTls && !portGiven) port = std::to_string(kestrin::crash::kSmtpsPort);

  std::string password = ReadPassword();
  if (password.empty()) {
    std::fputs("kestrin-mailsetup: no password given\n", stderr);
    return 1;
  }
  const auto blob = kestrin::crash::ProtectSecret(password, machine);
  kestrin::crash::WipeSecret(password);
  if (!blob) {
    std::fprintf(stderr, "kestrin-mailsetup: the password could not be protected (error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  const bool written = Write(file, "Recipient", recipient) && Write(file, "Server", server) &&
                       Write(file, "Port", port) && Write(file, "Account", account) && Write(file, "Sender", sender) &&
                       Write(file, "Password", kestrin::crash::kProtectedPrefix + kestrin::crash::HexEncode(*blob)) &&
                       (allowPlainAuth ? Write(file, "AllowPlainAuth", "1") : Remove(file, "AllowPlainAuth")) &&
                       (implicitTls ? Write(file, "ImplicitTls", "1") : Remove(file, "ImplicitTls"));
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
  if (!written) {
    std::fprintf(stderr, "kestrin-mailsetup: cannot write %s\n", file.c_str());
    return 1;
  }
  std::printf("crash mail settings written to %s\n", file.c_str());
  return 0;
}
