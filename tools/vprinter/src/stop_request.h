// Internal: how the user asks the running printer program to end (Ctrl+C, a termination
// request), one file per platform (stop_request_posix.cpp, stop_request_win32.cpp).
#pragma once

namespace vprinter {

// From now on, such a request sets the flag that StopRequested() reads, and the program
// ends in its own time: it still finishes the job in progress and writes --received.
void CatchStopRequests();
bool StopRequested();

}  // namespace vprinter
