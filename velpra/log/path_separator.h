// The separator between a log folder and a file name: a backslash on Windows, a slash on
// the Linux build. Chosen by the build (path_separator_win32.cpp / _posix.cpp).
#pragma once

namespace velpra {
extern const char kPathSeparator;
}
