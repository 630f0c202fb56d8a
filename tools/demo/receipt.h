// The sample receipt of the demo, shared with the benchmark that times it: a municipal fee
// receipt printed through the library's exports on the port that is open.
#pragma once
#include <functional>
#include <string>

namespace demo {

// Told of every call the receipt makes: its description, its result and the result that
// means success.
using CallCheck = std::function<void(const std::string& call, int result, int wanted)>;

// Writes the town's crest as a one-bit BMP; false when the file cannot be written.
bool WriteLogo(const std::string& path);

// Prints the receipt (the logo from `logo`, a title, formatted lines, a CODE128 and an EAN-13
// bar code, a QR Code) and cuts the paper.
void PrintReceipt(const std::string& logo, const CallCheck& check);

}  // namespace demo
