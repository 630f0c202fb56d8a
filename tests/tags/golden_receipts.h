// The five golden receipts of a municipal client: tagged texts in golden/NAME.txt and the
// bytes the interpreter must make of them in golden/NAME.bin.
#pragma once
#include <string>
#include <vector>

namespace velpra::testing {

inline const std::vector<std::string>& GoldenReceiptNames() {
  static const std::vector<std::string> names = {"fee_receipt", "queue_ticket", "tax_slip", "protocol_receipt",
                                                 "long_statement"};
  return names;
}

inline std::string GoldenPath(const std::string& file) { return std::string(VELPRA_TAGS_GOLDEN_DIR) + "/" + file; }

}  // namespace velpra::testing
