// The look of the pages the tools write beside receipts (the day report of velpra replay, the
// live page of the virtual printer): one style sheet and one way to put text into markup, so
// both read alike in a browser.
#pragma once

#include <string>

namespace vprinter::page {

// The style sheet, inline in each page (the pages hold no reference outside their folder).
extern const char kStyle[];

// Appends the markup for & < > " ' and returns true; false for any other character.
bool AppendEscaped(std::string& out, char c);

// Text escaped for an element or an attribute value.
std::string Escape(const std::string& text);

}  // namespace vprinter::page
