/*
 * Blocks the calling thread between two attempts of the receive window.
 */
#include <chrono>
#include <thread>

#include "velpra/transport/receive_window.h"

namespace velpra {

void PauseBeforeRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(kPauseBeforeRetryMs)); }

}  // namespace velpra
