// Checks a ZIP archive with independent readers (unzip -t and Python's zipfile): exactly
// one deflated entry with the given name, holding exactly the given bytes.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace velpra::testing {

::testing::AssertionResult ArchiveHolds(const std::string& archivePath, const std::string& entryName,
                                        const std::string& expectedBytes);

}  // namespace velpra::testing
