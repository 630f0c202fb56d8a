// Work routines whose printer command sequences are not built yet. Until they are, each
// gives the result its function gives when no printer answers: nothing is sent.
#include "velpra/commands/commands.h"

namespace velpra {}  // namespace velpra
