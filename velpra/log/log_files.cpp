/*
 * Holds one process-wide table pointer, not a copy, so a replacement must outlive its use.
 */
#include "velpra/log/log_files.h"

namespace velpra {
namespace {
const LogFileOps* gLogFiles = nullptr;
}  // namespace

const LogFileOps& LogFiles() { return gLogFiles != nullptr ? *gLogFiles : SystemLogFiles(); }

void UseLogFiles(const LogFileOps* ops) { gLogFiles = ops; }

}  // namespace velpra
