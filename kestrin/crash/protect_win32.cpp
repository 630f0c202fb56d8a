/*
 * Encrypts and decrypts a secret through the Windows Data Protection API; both directions pass the
 * API's output to one helper that copies, clears and frees it, and a failed call gives nullopt.
 */
#include "crash/protect_win32.h"

// windows.h must come before dpapi.h.
#include <windows.h>
#include <dpapi.h>

namespace kestrin::crash {
namespace {

const wchar_t kDescription[] = L"Kestrin crash mail";

std::string TakeBlob(DATA_BLOB& blob) {
  std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
  // After decryption this buffer holds the plain secret, so it is zeroed before LocalFree gives it
  // back to the heap.
  SecureZeroMemory(blob.pbData, blob.cbData);
  LocalFree(blob.pbData);
  return bytes;
}

}  // namespace

std::optional<std::string> ProtectSecret(const std::string& secret, bool machineScope) {
  DATA_BLOB in = {static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
  DATA_BLOB out = {};
  // With UI forbidden, a call that would need a prompt fails instead of waiting for a user.
  const DWORD flags = CRYPTPROTECT_UI_FORBIDDEN | (machineScope ? CRYPTPROTECT_LOCAL_MACHINE : 0);
  if (!CryptProtectData(&in, kDescription, nullptr, nullptr, nullptr, flags, &out)) return std::nullopt;
  return TakeBlob(out);
}

std::optional<std::string> UnprotectSecret(const std::string& blob) {
  DATA_BLOB in = {static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB out = {};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  return TakeBlob(out);
}

void WipeSecret(std::string& secret) {
  if (!secret.empty()) SecureZeroMemory(&secret[0], secret.size());
  secret.clear();
}

}  // namespace kestrin::crash
