// A picture of the whole screen (every monitor) as an 8-bit PNG file, for the crash mail.
#pragma once
#include <string>

namespace kestrin::crash {

// Empty when the screen cannot be read.
std::string CaptureScreenPng();

}  // namespace kestrin::crash
