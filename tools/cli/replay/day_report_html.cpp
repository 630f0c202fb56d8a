// index.html: the report laid out for a browser opened on the folder itself, mailed or copied
// as it is, so it holds no script and names nothing outside its folder.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "replay/day_report.h"
#include "vprinter/page_style.h"

namespace velpra::replay {
namespace {

// Longer argument lines are folded away behind their first characters.
constexpr std::size_t kFoldedArgumentBytes = 160;
// busiestHours() sorts before it cuts the list to this many hours, so with 9h: 7 jobs, 10h: 5,
// 14h: 5 and 16h: 2 the summary names 9h, 10h and 14h.
constexpr std::size_t kTopHours = 3;
// A run of calls with no job between them is one row; a real one holds a few dozen, and one of
// thousands (a program polling the printer all day) would make a page no browser opens.
constexpr std::size_t kShownCallsPerRow = 200;

// Windows-1252 at 0x80 to 0x9F, where it differs from Latin-1; 0 where it has no character.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Covers code points up to 0xFFFF, which is enough here because Logged() passes single bytes or
// entries of kCp1252High. The byte 0x80 becomes 0x20AC there and takes the last branch: 0xE0 | 2,
// 0x80 | 2, 0x80 | 0x2C, so E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

using vprinter::page::AppendEscaped;
using vprinter::page::kStyle;
// The page's own words (already UTF-8), escaped.
using vprinter::page::Escape;

// Text from the day file: whatever a client passed, in the Windows ANSI code page the library
// logs unchanged. Control bytes, which a pass-through run is full of, are shown as \xHH.
std::string Logged(const std::string& text) {
  std::string out;
  // The extra eighth leaves room for some escapes and two-byte characters; a text that needs more
  // just makes the string grow.
  out.reserve(text.size() + text.size() / 8);
  for (const char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    // AppendEscaped returns true when it has written the character itself in escaped form, so
    // nothing more may be added for it. Markup in a client's text thus reaches the page as text.
    if (AppendEscaped(out, ch)) continue;
    char32_t c = b;
    if (b >= 0x80 && b < 0xA0) c = kCp1252High[b - 0x80];
    // Line feeds and tabs go through unchanged. c is 0 for a byte without a character in the
    // table, such as 0x81, which is then shown as \x81 like a control byte, so no byte of the log
    // vanishes from the page.
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F || c == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += "<span class=\"ctl\">";
      out += hex;
      out += "</span>";
      continue;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Seconds since midnight as hh:mm:ss: 3725 gives 01:02:05. The hour wraps at 24, so 86400 reads
// 00:00:00.
std::string Clock(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return text;
}

// Takes minutes of the day, not seconds: 630 gives 10:30. Callers leave out a bound of -1, which
// means the window is open on that side.
std::string Minute(int minute) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
  return text;
}

// Rows of 16 bytes as the day file dumps them: offset, cells, characters.
std::string HexPreview(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::size_t row = 0; row < bytes.size(); row += 16) {
    std::string offset = std::to_string(row);
    // The offset is decimal and padded to three digits, so the second row starts with "016: ".
    // Longer offsets are left as they are.
    if (offset.size() < 3) offset.insert(0, 3 - offset.size(), '0');
    out += offset + ": ";
    char cell[8];
    const std::size_t n = std::min<std::size_t>(16, bytes.size() - row);
    for (std::size_t i = 0; i < 16; ++i) {
      if (i < n) {
        std::snprintf(cell, sizeof cell, "%02X ", bytes[row + i]);
        out += cell;
      } else {
        // Three blanks, as wide as one cell, keep the character column of a short last row in line
        // with the rows above it.
        out += "   ";
      }
    }
    out += ' ';
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t b = bytes[row + i];
      const char c = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
      // Characters such as < are printable and so pass the range test; they still have to be
      // escaped before they enter the page.
      if (!AppendEscaped(out, c)) out += c;
    }
    out += '\n';
  }
  return out;
}

// Only exactly 1 takes the singular, so zero reads "0 trabalhos".
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Builds markup in out_, to which the private methods append in page order. It keeps references to
// the report and the header, so both must outlive it. Each public method moves out_ away at the
// end, so a Page is made for one result and then dropped, as the callers here do with a temporary.
class Page {
 public:
  Page(const DayReport& report, const DayPageHeader& header) : report_(report), header_(header) {}

  // The report must have been finished first, since rows() shows only what has already been put
  // into rows.
  std::string render() {
    head();
    summary();
    rows();
    out_ += "</body>\n</html>\n";
    // out_ is a member, so a plain return would copy the whole page; the move hands over its
    // buffer.
    return std::move(out_);
  }

  // The start of the summary page of a day split into pages: the same head and counts.
  std::string summaryPage() {
    // The body is left open on purpose: DayPages::finish() appends the failure and page lists and
    // then closes it.
    head();
    summary();
    return std::move(out_);
  }

  // One row, with `id` for the links that lead to it (empty: a job's own "t-NAME").
  std::string rowHtml(const ReportRow& r, const std::string& id) {
    // Reads the report but not the header, which is why DayPages::add() can pass one without a
    // date while the log is still being read.
    row(r, id);
    return std::move(out_);
  }

 private:
  void head() {
    // The blank belongs to the date, so a day file without one leaves no stray space in the title
    // or the heading.
    const std::string day = header_.date.empty() ? "" : " " + header_.date;
    out_ += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n<title>Resumo do dia" +
            Logged(day) + " - " + Logged(header_.logName) + "</title>\n<style>" + kStyle +
            "</style>\n</head>\n<body>\n";
    out_ += "<h1>Resumo do dia" + Logged(day) + "</h1>\n";
    out_ += "<p class=\"origem\">Arquivo " + Logged(header_.logName) +
            ", refeito pelo velpra replay: um trabalho é o que a impressora recebeu até cada corte de papel.";
    // Either bound may be given alone. The last minute belongs to the window, hence the ":59": a
    // toMinute of 630 reads "até 10:30:59".
    if (report_.fromMinute() >= 0 || report_.toMinute() >= 0) {
      out_ += " Somente";
      if (report_.fromMinute() >= 0) out_ += " de " + Minute(report_.fromMinute());
      if (report_.toMinute() >= 0) out_ += " até " + Minute(report_.toMinute()) + ":59";
      out_ += ".";
    }
    out_ += "</p>\n";
  }

  void summary() {
    const DaySummary& s = report_.summary();
    out_ += "<table class=\"resumo\">\n";
    line("total-trabalhos", "Trabalhos impressos", std::to_string(s.jobs));
    line("total-chamadas", "Chamadas", std::to_string(s.calls));
    line("total-falhas", "Falhas", std::to_string(s.failedCalls));
    line("total-nao-pronta", "Respostas de estado “não pronta”", std::to_string(s.notReadyReplies));
    line("total-fora", "Chamadas fora de trabalhos", std::to_string(s.callsOutsideJobs));
    line("horas", "Horas com mais trabalhos", busiestHours());
    // This row appears only when lines were skipped, so its absence means the header counted no
    // damaged line.
    if (header_.damagedLines > 0)
      line("linhas-danificadas", "Linhas danificadas no arquivo",
           std::to_string(header_.damagedLines) + " (puladas; veja a saída do velpra replay)");
    out_ += "</table>\n";
    out_ +=
        "<p class=\"legenda\"><span class=\"marca falha\">FALHA</span> a chamada não fez o que o aplicativo "
        "pediu, pelo resultado que devolveu (ou não voltou). <span class=\"marca nao-pronta\">NÃO PRONTA</span> "
        "a impressora respondeu que não podia imprimir (tampa aberta, sem papel, erro, fora de linha) ou não "
        "respondeu. Clique na miniatura para ver o recibo inteiro.</p>\n";
  }

  // The value goes in as it is, without escaping. The callers pass numbers and fixed words; text
  // from the day file would have to go through Logged() first.
  void line(const char* id, const char* label, const std::string& value) {
    out_ += std::string("<tr><th>") + label + "</th><td id=\"" + id + "\">" + value + "</td></tr>\n";
  }

  std::string busiestHours() const {
    const std::array<int, 24>& perHour = report_.summary().jobsPerHour;
    std::vector<int> hours;
    for (int h = 0; h < 24; ++h)
      if (perHour[static_cast<std::size_t>(h)] > 0) hours.push_back(h);
    // The sort is stable and the hours were gathered in ascending order, so among hours with
    // equally many jobs the earlier one comes first.
    std::stable_sort(hours.begin(), hours.end(), [&](int a, int b) {
      return perHour[static_cast<std::size_t>(a)] > perHour[static_cast<std::size_t>(b)];
    });
    if (hours.size() > kTopHours) hours.resize(kTopHours);
    if (hours.empty()) return "nenhum trabalho";
    std::string text;
    for (int h : hours) {
      char span[32];
      // The end hour wraps, so the last hour of the day reads "23h às 00h".
      std::snprintf(span, sizeof span, "%02dh às %02dh: ", h, (h + 1) % 24);
      if (!text.empty()) text += "; ";
      text += span + Plural(static_cast<std::size_t>(perHour[static_cast<std::size_t>(h)]), "trabalho", "trabalhos");
    }
    return text;
  }

  void rows() {
    out_ += "<h2>Trabalhos</h2>\n";
    if (report_.rows().empty()) {
      out_ += "<p>Nenhuma chamada e nenhum trabalho neste arquivo.</p>\n";
      return;
    }
    out_ +=
        "<table class=\"trabalhos\">\n<thead><tr><th>Hora</th><th>Recibo</th><th>Bytes</th>"
        "<th>Chamadas e respostas de estado</th></tr></thead>\n<tbody>\n";
    // The loop variable hides the method of the same name, so the call needs this->.
    for (const ReportRow& row : report_.rows()) this->row(row);
    out_ += "</tbody>\n</table>\n";
  }

  void row(const ReportRow& row, const std::string& id = {}) {
    // The indexes in a row refer to the vectors the report holds at this moment. Once the report
    // has handed rows over and dropped their calls and jobs, an old row can no longer be laid out.
    const JobEntry* job = row.job >= 0 ? &report_.jobs()[static_cast<std::size_t>(row.job)] : nullptr;
    std::string classes = job ? "trabalho" : "avulsas";
    // The two marks are independent: a row may carry both, one or neither.
    if (row.failed) classes += " falha";
    if (row.notReady) classes += " nao-pronta";
    const std::string time = Clock(row.seconds);
    out_ += "<tr class=\"" + classes + "\"";
    if (job)
      out_ += " id=\"t-" + Escape(job->name) + "\"";
    else if (!id.empty())
      out_ += " id=\"" + Escape(id) + "\"";
    // The id of a job comes from its name, which Replayer::writeJob() keeps unique by adding _2,
    // _3 and so on, so "t-" plus the name can serve as a link target.
    out_ += " data-hora=\"" + time + "\">\n<td class=\"hora\">" + time;
    // A run of calls shows its span, first to last; if both fall in the same second one time is
    // enough.
    if (!job && row.lastSeconds != row.seconds) out_ += "<br>a " + Clock(row.lastSeconds);
    if (row.failed) out_ += "<br><span class=\"marca falha\">FALHA</span>";
    if (row.notReady) out_ += "<br><span class=\"marca nao-pronta\">NÃO PRONTA</span>";
    out_ += "</td>\n";
    if (job) {
      // The path is relative to the report's folder. index.html and the hour pages all lie
      // directly in that folder, so the same link works from each of them.
      const std::string name = Escape(job->folder + "/" + job->name);
      out_ += "<td class=\"recibo\"><a href=\"" + name + ".png\"><img src=\"" + name + ".png\" alt=\"recibo das " +
              time + "\" loading=\"lazy\"></a></td>\n";
      out_ += "<td class=\"bytes\"><a href=\"" + name + ".bin\">" + Plural(job->bytes, "byte", "bytes") +
              "</a><br><a href=\"" + name + ".json\">comandos</a>";
      // A job longer than the preview says how much is shown: with 64 bytes held of 900 the label
      // is "primeiros 64". If head holds the whole job the label is "em hexadecimal".
      if (!job->head.empty()) {
        out_ += "<details><summary>" +
                std::string(job->head.size() < job->bytes ? "primeiros " + std::to_string(job->head.size())
                                                          : "em hexadecimal") +
                "</summary><pre class=\"hex\">" + HexPreview(job->head) + "</pre></details>";
      }
      if (!job->endedByCut) out_ += "<br>sem corte no fim";
      out_ += "</td>\n";
    } else {
      out_ +=
          "<td class=\"recibo\" colspan=\"2\">Chamadas fora de trabalhos: não enviaram nada que tenha sido impresso</td>\n";
    }
    out_ += "<td class=\"chamadas\">";
    if (!row.calls.empty()) {
      out_ += "<ol class=\"chamadas\">\n";
      // Keeps one row from growing without bound: of 350 calls the first 200 are laid out and the
      // line below the list says 150 more follow. Loose status exchanges have the same limit,
      // counted separately.
      const std::size_t shown = std::min(row.calls.size(), kShownCallsPerRow);
      for (std::size_t i = 0; i < shown; ++i) call(report_.calls()[row.calls[i]]);
      out_ += "</ol>";
      if (shown < row.calls.size())
        out_ += "<p>… e mais " + std::to_string(row.calls.size() - shown) +
                " chamadas seguidas, não mostradas: estão no arquivo do dia.</p>";
    }
    if (!row.loose.empty()) {
      out_ += "<ul class=\"estado\">";
      const std::size_t shown = std::min(row.loose.size(), kShownCallsPerRow);
      for (std::size_t i = 0; i < shown; ++i) exchange(report_.looseExchanges()[row.loose[i]]);
      out_ += "</ul>";
      if (shown < row.loose.size())
        out_ += "<p>… e mais " + std::to_string(row.loose.size() - shown) + " respostas de estado.</p>";
    }
    if (job && !job->notes.empty()) {
      out_ += "<ul class=\"notas\">";
      for (const std::string& note : job->notes) out_ += "<li>" + Logged(note) + "</li>";
      out_ += "</ul>";
    }
    out_ += "</td>\n</tr>\n";
  }

  void call(const LoggedCall& c) {
    out_ += std::string("<li class=\"chamada") + (c.failed ? " falha" : "") + "\" data-nome=\"" + Logged(c.name) +
            "\"><span class=\"hora-chamada\">" + Clock(c.place.seconds) + "</span> <b class=\"nome\">" +
            Logged(c.name) + "</b> ";
    // The test uses the length in the log, not that of the stored text. An argument line of 3000
    // bytes shows 160 bytes in the summary, its stored 1024 when unfolded, and a note giving 3000
    // as the total. The cut is made on the logged bytes before Logged() turns them into UTF-8, so
    // it cannot split a character of the output.
    if (c.argumentBytes > kFoldedArgumentBytes) {
      out_ += "<details><summary><code class=\"argumentos\">" + Logged(c.arguments.substr(0, kFoldedArgumentBytes)) +
              "…</code></summary><pre>" + Logged(c.arguments) + "</pre>";
      if (c.argumentBytes > c.arguments.size())
        out_ += "<p>… " + std::to_string(c.argumentBytes) + " bytes ao todo; o resto está no arquivo do dia.</p>";
      out_ += "</details>";
    } else if (c.argumentBytes > 0) {
      out_ += "<code class=\"argumentos\">" + Logged(c.arguments) + "</code> ";
    }
    // A call without a result line says so in words, which keeps it apart from one whose result
    // was logged as empty.
    if (c.hasResult)
      out_ += "→ <span class=\"resultado\">" + Logged(c.result) + "</span>";
    else
      out_ += "→ <span class=\"resultado\">sem resultado no arquivo</span>";
    if (c.failed) out_ += " <span class=\"marca falha\">FALHA</span>";
    if (!c.exchanges.empty()) {
      out_ += "<ul class=\"estado\">";
      for (const StatusExchange& e : c.exchanges) exchange(e);
      out_ += "</ul>";
    }
    out_ += "</li>\n";
  }

  void exchange(const StatusExchange& e) {
    // The reply is read again here from the raw values, so the exchange needs to store no words. A
    // reply of -1 stands for a logged time-out; it has no byte to print, and the text after the
    // arrow is then only the words of the reading.
    const StatusReading reading = ReadStatusReply(e.request, e.reply);
    char text[48];
    if (e.reply >= 0)
      std::snprintf(text, sizeof text, "DLE EOT %d → 0x%02X: ", e.request, e.reply);
    else
      std::snprintf(text, sizeof text, "DLE EOT %d → ", e.request);
    out_ += std::string("<li class=\"resposta") + (reading.ready ? "" : " nao-pronta") + "\" data-pedido=\"" +
            std::to_string(e.request) + "\">" + Escape(text) + Escape(reading.words);
    if (!reading.ready) out_ += " <span class=\"marca nao-pronta\">NÃO PRONTA</span>";
    out_ += "</li>";
  }

  const DayReport& report_;
  const DayPageHeader& header_;
  std::string out_;
};

}  // namespace

std::string DayReportHtml(const DayReport& report, const DayPageHeader& header) {
  return Page(report, header).render();
}

bool WriteDayReport(const DayReport& report, const DayPageHeader& header, const std::string& folder,
                    std::string* error) {
  const std::string path = folder + "/index.html";
  const std::string page = DayReportHtml(report, header);
  // The unique_ptr closes the file if something throws before the explicit close below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  bool written = f && std::fwrite(page.data(), 1, page.size(), f.get()) == page.size();
  // Buffered bytes may reach the disk only at the close, so its result counts as part of the
  // write. fclose stands before && so that the file is closed even after a short write, and
  // release() keeps the unique_ptr from closing it twice.
  if (f) written = std::fclose(f.release()) == 0 && written;
  if (!written && error) *error = path + ": could not be written";
  return written;
}

}  // namespace velpra::replay

namespace velpra::replay {

DayPages::DayPages(std::string folder, std::string logName)
    : folder_(std::move(folder)), logName_(std::move(logName)) {}

DayPages::~DayPages() {
  // A page is still open here when finish() did not run to its closePage(); the handle is
  // released, but the page gets no closing tags.
  if (page_ != nullptr) std::fclose(page_);
}

// Only the first error is kept, as later ones often follow from it. The text is counted even if
// fwrite fell short, while with no page open nothing is written or counted.
void DayPages::write(const std::string& text) {
  if (page_ == nullptr) return;
  if (std::fwrite(text.data(), 1, text.size(), page_) != text.size() && error_.empty())
    error_ = folder_ + "/" + pages_.back().file + ": could not be written";
  pageBytes_ += text.size();
  bytesWritten_ += text.size();
}

void DayPages::openPage(int hour, int part) {
  char name[32];
  if (part == 1)
    std::snprintf(name, sizeof name, "hora-%02d.html", hour);
  else
    std::snprintf(name, sizeof name, "hora-%02d-%d.html", hour, part);
  // The old page must be closed before the new link is pushed: closePage() writes its "next page"
  // link and, on an error, names the file through pages_.back(), which has to be the old page
  // still.
  closePage(name);
  PageLink link;
  link.file = name;
  link.hour = hour;
  link.part = part;
  pages_.push_back(link);
  // If the file cannot be opened, the error is kept and write() does nothing until the next page.
  // The PageLink is already in the list, so add() can go on counting its rows.
  page_ = std::fopen((folder_ + "/" + name).c_str(), "wb");
  if (page_ == nullptr && error_.empty()) error_ = folder_ + "/" + name + ": could not be written";
  pageBytes_ = 0;
  char title[64];
  std::snprintf(title, sizeof title, "Trabalhos das %02dh às %02dh", hour, (hour + 1) % 24);
  const std::string heading = std::string(title) + (part > 1 ? " (parte " + std::to_string(part) + ")" : "");
  write("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + heading + " - " +
        Logged(logName_) + "</title>\n<style>" + kStyle +
        "</style>\n</head>\n<body>\n<p><a href=\"index.html\">Resumo do dia</a></p>\n<h1>" + heading +
        "</h1>\n<table class=\"trabalhos\">\n<thead><tr><th>Hora</th><th>Recibo</th><th>Bytes</th>"
        "<th>Chamadas e respostas de estado</th></tr></thead>\n<tbody>\n");
}

// An empty name means there is no next page. With no page open the call does nothing, so
// openPage() can call it for the very first page too.
void DayPages::closePage(const std::string& next) {
  if (page_ == nullptr) return;
  write("</tbody>\n</table>\n");
  if (!next.empty()) write("<p><a href=\"" + Escape(next) + "\">Próxima página</a></p>\n");
  write("</body>\n</html>\n");
  if (std::fclose(page_) != 0 && error_.empty()) error_ = folder_ + "/" + pages_.back().file + ": could not be written";
  page_ = nullptr;
}

void DayPages::add(const DayReport& report) {
  const DayPageHeader header{logName_, {}, 0};
  for (const ReportRow& row : report.rows()) {
    // Tested before a row is written, so the total can pass the limit by that row and the closing
    // tags. Rows beyond it are only counted: they get no page, no anchor and no failure link.
    if (bytesWritten_ >= kMaxBytes) {
      ++rowsNotWritten_;
      continue;
    }
    // A page hour only ever rises, so no file name is opened twice: after a row of 10h, one logged
    // at 09:50 stays on the 10h page. The size test also comes before the row, so a 10h page that
    // has reached kPageBytes is followed by hora-10-2.html, and a later hour starts again at part
    // 1.
    const int hour = row.seconds / 3600 % 24;
    // Rows come in the order of the file; a clock set back stays on the page it is on.
    if (pages_.empty() || hour > pages_.back().hour)
      openPage(hour, 1);
    else if (pageBytes_ >= kPageBytes)
      openPage(pages_.back().hour, pages_.back().part + 1);
    const JobEntry* job = row.job >= 0 ? &report.jobs()[static_cast<std::size_t>(row.job)] : nullptr;
    // Rows without a job have no name to build an id from, so they take a counter that runs on
    // across pages and calls of add(): r-1, r-2 and so on.
    const std::string id = job ? "t-" + job->name : "r-" + std::to_string(++rowNumber_);
    write(Page(report, header).rowHtml(row, id));
    PageLink& page = pages_.back();
    ++page.rows;
    if (job) ++page.jobs;
    if (!row.failed && !row.notReady) continue;
    // Counted before the link limit is checked, so the page list still tells how many marked rows
    // a page has when failures_ is full.
    ++page.marked;
    if (failures_.size() >= kMaxFailureLinks) {
      ++failuresNotLinked_;
      continue;
    }
    // The link holds copies of what it needs, since the report may drop these calls and jobs once
    // add() returns, while index.html is written only at the end.
    FailureLink link;
    link.href = page.file + "#" + id;
    link.seconds = row.seconds;
    link.failed = row.failed;
    link.notReady = row.notReady;
    // What failed: the calls marked, by name, or the status that was not ready.
    for (std::size_t c : row.calls) {
      const LoggedCall& call = report.calls()[c];
      if (!call.failed || link.what.find(call.name) != std::string::npos) continue;
      if (!link.what.empty()) link.what += ", ";
      link.what += call.name;
    }
    // No failed call gave a name, as with a row marked only for a printer that was not ready, so
    // the job or the status reply names the link.
    if (link.what.empty()) link.what = job ? "trabalho " + job->name : "resposta de estado";
    failures_.push_back(std::move(link));
  }
}

bool DayPages::finish(const DayReport& report, const DayPageHeader& header, std::string* error) {
  // Nothing was handed over and no page was begun, so the whole day is still in the report and
  // fits the single page.
  if (!report.flushed() && pages_.empty()) return WriteDayReport(report, header, folder_, error);
  // The rows since the last hand-over go out first; only then is the last page closed, with no
  // next link, and only then are failures_ and pages_ complete for the lists below.
  add(report);
  closePage({});
  // Unlike the rows, the summary uses the caller's header, whose date and count of damaged lines
  // are known now that the log has been read.
  std::string out = Page(report, header).summaryPage();
  out += "<h2 id=\"falhas\">Falhas e respostas “não pronta”</h2>\n";
  if (failures_.empty()) {
    out += "<p>Nenhuma.</p>\n";
  } else {
    out += "<ul class=\"falhas\">\n";
    for (const FailureLink& f : failures_) {
      out += "<li><a class=\"falha-link\" href=\"" + Escape(f.href) + "\">" + Clock(f.seconds) + " " + Logged(f.what) +
             "</a>";
      if (f.failed) out += " <span class=\"marca falha\">FALHA</span>";
      if (f.notReady) out += " <span class=\"marca nao-pronta\">NÃO PRONTA</span>";
      out += "</li>\n";
    }
    out += "</ul>\n";
    if (failuresNotLinked_ > 0)
      out += "<p>E mais " + std::to_string(failuresNotLinked_) +
             " linhas marcadas, não listadas aqui: a lista abaixo diz em que páginas estão.</p>\n";
  }
  out += "<h2 id=\"paginas\">Trabalhos, uma página por hora</h2>\n";
  // The shift turns bytes into the MB shown: 128 << 20 bytes reads 128.
  if (rowsNotWritten_ > 0)
    out += "<p>As páginas param em " + std::to_string(kMaxBytes >> 20) + " MB; outras " +
           std::to_string(rowsNotWritten_) + " linhas foram contadas no resumo, mas não escritas.</p>\n";
  out += "<ul class=\"paginas\">\n";
  // Pages are listed in the order they were opened, which is by hour and then by part.
  for (const PageLink& p : pages_) {
    char span[32];
    std::snprintf(span, sizeof span, "%02dh às %02dh", p.hour, (p.hour + 1) % 24);
    out += "<li><a href=\"" + Escape(p.file) + "\">" + span +
           (p.part > 1 ? " (parte " + std::to_string(p.part) + ")" : "") +
           "</a>: " + Plural(static_cast<std::size_t>(p.jobs), "trabalho", "trabalhos") + ", " +
           Plural(static_cast<std::size_t>(p.rows), "linha", "linhas");
    if (p.marked > 0) out += ", " + Plural(static_cast<std::size_t>(p.marked), "marcada", "marcadas");
    out += "</li>\n";
  }
  out += "</ul>\n</body>\n</html>\n";
  const std::string path = folder_ + "/index.html";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  // The same write and close as in WriteDayReport(). The index is written even when an hour page
  // failed earlier, so the pages that did succeed can still be reached.
  bool written = f && std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
  if (f) written = std::fclose(f.release()) == 0 && written;
  if (!written && error_.empty()) error_ = path + ": could not be written";
  if (!error_.empty() && error) *error = error_;
  // An error from any page makes the result false even if index.html itself was written, and the
  // message is the first one met.
  return error_.empty();
}

}  // namespace velpra::replay
