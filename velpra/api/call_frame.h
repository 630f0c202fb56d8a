// The call frame that every exported function with work wraps around it: a name line and
// an argument line before the work, a result line after it, all into the call log.
#pragma once
#include <cstdint>

#include "velpra/log/log_channel.h"

namespace velpra {

constexpr int kFormatBufferSize = 8196;

// The call log: the channel every frame goes to, the mode Habilita_Log set (its low 8 bits
// are the LogMode) and the buffer a line is composed in. Only calls holding the call lock
// touch it. Constant-initialised, so it is valid before any object of the library is built.
struct CallLog {
  LogChannel channel;
  int32_t mode = 0;
  char line[kFormatBufferSize] = {};
};
extern CallLog gCallLog;

inline LogMode CallLogMode() { return static_cast<LogMode>(gCallLog.mode & 0xFF); }

// Bytes of a text argument shown in the argument line: up to the first zero byte, never
// past `limit` bytes; a null pointer is shown as "(null)".
struct LoggedText {
  const char* text;
  int length;
};
LoggedText ShowText(const char* text, int32_t limit = INT32_MAX);

// "HLI " and the function's plain name.
void LogCallName(const char* name);
// Composes the argument line in the call log's line buffer and writes it. A line longer
// than the buffer is cut to its first kFormatBufferSize - 1 characters.
void LogCallArgs(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// HLO {"%d"} with the result; returns the result so a function can end in one line.
int LogCallResult(int result);

// Texts handed to the work when the caller passed a null pointer: treated as empty.
inline const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace velpra
