// The properties the virtual printer's decoder and renderer keep for any input; shared by
// the libFuzzer target and the test that runs it over a corpus in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vprinter {

// Decodes the bytes whole and in small pieces and renders them. Returns false, with the
// reason, when the events do not cover every byte exactly once, when the pieces give
// other events than the whole, or when the paper breaks its bounds.
bool CheckStream(const std::uint8_t* data, std::size_t size, std::string* why);

}  // namespace vprinter
