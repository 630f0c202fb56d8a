/*
 * Supplies what the HTML pages share: the style sheet they embed and the escaping that lets any
 * text stand in their markup. Escape goes through the text byte by byte and copies a byte itself
 * only when AppendEscaped had no replacement for it.
 */
#include "vprinter/page_style.h"

namespace vprinter::page {

// Goes into the page's style element as it stands, so the class names must match those the page
// builders write. The rule for rows that are both falha and nao-pronta repeats the failure colour,
// so failure wins over not ready.
const char kStyle[] = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.5em; }
p.origem { color: #555; margin-top: 0; }
table.resumo { border-collapse: collapse; }
table.resumo th { text-align: left; font-weight: normal; padding: 0.2em 1.5em 0.2em 0; }
table.resumo td { font-weight: bold; padding: 0.2em 0; }
table.trabalhos { border-collapse: collapse; width: 100%; }
table.trabalhos th { text-align: left; background: #eee; padding: 0.4em; }
table.trabalhos td { vertical-align: top; padding: 0.4em; border-top: 1px solid #ccc; }
tr.avulsas td { background: #f6f6f6; }
tr.falha td { background: #fde4e4; }
tr.nao-pronta td { background: #fff3cd; }
tr.falha.nao-pronta td { background: #fde4e4; }
td.hora { white-space: nowrap; font-family: monospace; font-size: 1.1em; }
td.recibo img { width: 144px; max-height: 360px; object-fit: cover; object-position: top; border: 1px solid #bbb; }
.marca { display: inline-block; font-size: 0.75em; font-weight: bold; padding: 0.1em 0.4em; border-radius: 0.3em; color: #fff; }
.marca.falha { background: #c0392b; }
.marca.nao-pronta { background: #b7791f; }
ol.chamadas { margin: 0; padding-left: 1.2em; }
ol.chamadas li { margin-bottom: 0.3em; }
li.falha > .nome { color: #c0392b; }
ul.estado { margin: 0.1em 0 0 0; padding-left: 1.2em; font-size: 0.9em; }
li.nao-pronta { color: #8a5a00; font-weight: bold; }
code, pre { font-family: monospace; white-space: pre-wrap; word-break: break-all; }
pre { margin: 0.3em 0; font-size: 0.85em; }
span.ctl { color: #888; }
span.hora-chamada { color: #666; font-family: monospace; }
ul.notas { margin: 0.3em 0 0 0; padding-left: 1.2em; color: #555; font-size: 0.9em; }
p.legenda { font-size: 0.9em; color: #444; }
)";

// False means that nothing was appended and the caller must deal with the character. Bytes of
// multi-byte UTF-8 characters match no case, so accented letters pass unchanged.
bool AppendEscaped(std::string& out, char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      return true;
    case '<':
      out += "&lt;";
      return true;
    case '>':
      out += "&gt;";
      return true;
    case '"':
      out += "&quot;";
      return true;
    // Both kinds of quote are replaced, so the result also fits inside a quoted attribute.
    case '\'':
      out += "&#39;";
      return true;
    default:
      return false;
  }
}

// Escape text exactly once: a second pass would turn "&lt;" into "&amp;lt;".
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!AppendEscaped(out, c)) out += c;
  return out;
}

}  // namespace vprinter::page
