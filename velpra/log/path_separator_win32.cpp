/*
 * Defines the Windows separator; the included extern declaration gives this const external
 * linkage.
 */
#include "velpra/log/path_separator.h"

namespace velpra {
const char kPathSeparator = '\\';
}
