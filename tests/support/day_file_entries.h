// The entries of a day file as the tests compare them: each without its time stamp, a hex
// dump as one entry whose rows follow its prefix after "\n", the header line left out.
#pragma once
#include <string>
#include <vector>

namespace velpra::testing {

std::vector<std::string> DayFileEntries(const std::string& path);
// The same for a day file's text.
std::vector<std::string> EntriesOfText(const std::string& text);
// The path of the one day file ("tvlog_NN.txt") in the folder, or "" when there is none.
std::string FindDayFile(const std::string& folder);

// Everything the library logged into the folder, whatever the hour the test ran at: the day
// files packed into archives first (a test that runs across midnight finds its first calls
// in yesterday's "tvlog_NN.zip"), oldest first, then the open day file.
std::string LoggedText(const std::string& folder);
std::vector<std::string> LoggedEntries(const std::string& folder);

}  // namespace velpra::testing
