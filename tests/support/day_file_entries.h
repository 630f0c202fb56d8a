// The entries of a day file as the tests compare them: each without its time stamp, a hex
// dump as one entry whose rows follow its prefix after "\n", the header line left out.
#pragma once
#include <string>
#include <vector>

namespace velpra::testing {

std::vector<std::string> DayFileEntries(const std::string& path);
// The path of the one day file ("tvlog_NN.txt") in the folder, or "" when there is none.
std::string FindDayFile(const std::string& folder);

}  // namespace velpra::testing
