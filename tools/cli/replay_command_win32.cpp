// The Windows build of the tool prints and queries; redrawing logs needs the virtual
// printer's renderer, which is built for Linux only.
#include <cstdio>

#include "cli.h"

namespace velpra::cli {

int RunReplay(const Invocation&) {
    std::fprintf(stderr, "velpra replay: this build cannot redraw logs; use the Linux build of velpra\n");
    return kUsage;
}

}  // namespace velpra::cli
