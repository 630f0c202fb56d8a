// Wine's private-profile functions rewrite some INI files differently from Windows, so a
// few of Kestrin's checks need to know which of the two runs them.
#pragma once

namespace kestrin::testing {

// True when the Windows build runs under Wine rather than on Windows.
bool UnderWine();

}  // namespace kestrin::testing
