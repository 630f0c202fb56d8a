// Writing a file whole: created, written with one call and closed, nothing else asked of the
// system. A replay writes three files for each of thousands of jobs, and under Wine every
// extra call on a file (a seek, a flush, a query of its type) is a trip to the Wine server.
#pragma once

#include <cstddef>
#include <string>

namespace vprinter {

// Creates PATH, or replaces the file there, holding exactly the SIZE bytes at DATA. On
// failure `error` (if given) gets "PATH: why" and what was written may stay behind.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string* error);

}  // namespace vprinter
