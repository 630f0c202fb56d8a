#include "tests/support/golden.h"

#include <cstdlib>
#include <cstring>

namespace velpra::testing {

// Only "1" counts, so that a variable left set to 0 or empty compares as usual.
bool UpdatingGolden() {
  const char* value = std::getenv("VELPRA_UPDATE_GOLDEN");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace velpra::testing
