/*
 * Holds the calling thread between receive attempts, using the system's millisecond sleep.
 */
#include <windows.h>

#include "velpra/transport/receive_window.h"

namespace velpra {

void PauseBeforeRetry() { Sleep(kPauseBeforeRetryMs); }

}  // namespace velpra
