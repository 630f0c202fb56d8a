#include "velpra/api/call_frame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace velpra {

CallLog gCallLog;

LoggedText ShowText(const char* text, int32_t limit) {
  if (text == nullptr) return LoggedText{"(null)", 6};
  if (limit <= 0) return LoggedText{text, 0};
  if (limit == INT32_MAX) {
    const size_t length = std::strlen(text);
    return LoggedText{text, length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(length)};
  }
  const void* end = std::memchr(text, 0, static_cast<size_t>(limit));
  // memchr stops at the first zero byte, so an unterminated run is never read past limit;
  // the caller guarantees `limit` readable bytes whenever it passes one.
  const size_t length =
      end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : static_cast<size_t>(limit);
  return LoggedText{text, length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(length)};
}

void LogCallName(const char* name) {
  std::snprintf(gCallLog.line, sizeof gCallLog.line, "HLI %s", name);
  WriteLine(gCallLog.channel, gCallLog.line, CallLogMode());
}

void LogCallArgs(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(gCallLog.line, sizeof gCallLog.line, format, args);
  va_end(args);
  WriteLine(gCallLog.channel, gCallLog.line, CallLogMode());
}

int LogCallResult(int result) {
  std::snprintf(gCallLog.line, sizeof gCallLog.line, "HLO {\"%d\"}", result);
  WriteLine(gCallLog.channel, gCallLog.line, CallLogMode());
  return result;
}

}  // namespace velpra
