/*
 * Keeps index.html in step with the printer: finished jobs become small entries in a bounded list,
 * and the whole page is built again as one string when something it shows has changed. addJob can
 * run on any thread and touches shared fields only under the mutex. update builds the text under
 * that same mutex but writes the file after releasing it, so a slow disk does not hold up a job. A
 * failed write leaves written_ false, which makes the next update build and write the page again.
 */
#include "live_page.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <tuple>

#include "vprinter/page_style.h"

namespace vprinter {
namespace {

using page::Escape;

// Compares through kStateWords, so a flag missing from that table would change without causing a
// new page.
bool Same(const PrinterStatus& a, const PrinterStatus& b) {
  for (const StateWord& state : kStateWords)
    if (a.*state.flag != b.*state.flag) return false;
  return true;
}

// A field added to Faults must be added to both ties, or a change in it alone will not rewrite the
// page.
bool Same(const Faults& a, const Faults& b) {
  return std::tie(a.noAnswer, a.answerDelayMs, a.closeAfterBytes) ==
         std::tie(b.noAnswer, b.answerDelayMs, b.closeAfterBytes);
}

// Only the thread that writes the page reads the local time, so the C library's shared
// result of localtime is safe here.
std::string Clock(std::time_t t) {
  // The dashes stay when localtime returns null.
  char text[16] = "--:--:--";
  if (const std::tm* local = std::localtime(&t)) std::strftime(text, sizeof text, "%H:%M:%S", local);
  return text;
}

// Zero takes the plural: 0 gives "0 bytes", 1 gives "1 byte".
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the page calls each state.
const char* PageWords(bool PrinterStatus::*flag) {
  static const struct {
    bool PrinterStatus::*flag;
    const char* words;
  } kWords[] = {
      {&PrinterStatus::coverOpen, "tampa aberta"},
      {&PrinterStatus::paperEnd, "sem papel"},
      {&PrinterStatus::paperNearEnd, "papel perto do fim"},
      {&PrinterStatus::offline, "fora de linha"},
      {&PrinterStatus::error, "erro"},
      {&PrinterStatus::drawerPinHigh, "gaveta: sensor alto"},
  };
  for (const auto& w : kWords)
    if (w.flag == flag) return w.words;
  // A flag that is in kStateWords but not in the table above gets empty words here, while its key
  // still reaches data-estado.
  return "";
}

// The state in the words of the control file (the page's data-estado, for scripts) and in
// the page's words.
void Describe(const PrinterStatus& s, std::string& keys, std::string& words) {
  // Both strings are appended to, so the caller passes them in empty. With coverOpen and paperEnd
  // set, words holds both phrases joined by a comma, in the order of kStateWords.
  for (const StateWord& state : kStateWords) {
    if (!(s.*state.flag)) continue;
    keys += keys.empty() ? "" : " ";
    keys += state.word;
    words += words.empty() ? "" : ", ";
    words += PageWords(state.flag);
  }
  if (keys.empty()) {
    keys = "ready";
    words = "pronta";
  }
}

std::string FaultWords(const Faults& f) {
  std::string words;
  auto add = [&](const std::string& w) { words += (words.empty() ? "" : "; ") + w; };
  if (f.noAnswer) add("não responde aos pedidos de estado");
  if (f.answerDelayMs > 0) add("responde com " + std::to_string(f.answerDelayMs) + " ms de atraso");
  // Zero is a fault here, unlike a delay of zero: only a negative closeAfterBytes means that
  // connections are left open.
  if (f.closeAfterBytes >= 0)
    add("fecha cada conexão após " + Plural(static_cast<std::size_t>(f.closeAfterBytes), "byte", "bytes"));
  return words.empty() ? "nenhuma" : words;
}

// The new page goes in under another name and is renamed over the old one, so a browser
// reading the page at that moment reads the old one or the new one whole, never half.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  // The temporary file lies in the same folder as the page, so the rename stays within one file
  // system.
  const std::string part = path + ".part";
  {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(part.c_str(), "wb"), std::fclose);
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands first
    // in the condition so that the file is closed even after a short write, and release() keeps
    // the deleter from closing it twice.
    if (f) written = std::fclose(f.release()) == 0 && written;
    if (!written) {
      if (error) *error = part + ": could not be written";
      return false;
    }
  }
  std::error_code failed;
  // The error_code form reports a failure without throwing; the old page then stays where it was.
  std::filesystem::rename(part, path, failed);
  if (failed && error) *error = path + ": could not be replaced: " + failed.message();
  return !failed;
}

}  // namespace

LivePage::LivePage(std::string folder, std::string listening)
    : folder_(std::move(folder)), listening_(std::move(listening)) {}

std::string LivePage::path() const { return (std::filesystem::path(folder_) / "index.html").string(); }

void LivePage::addJob(const Job& job) {
  Entry e;
  e.number = job.number;
  // "out/job-007.png" gives "job-007"; row() adds the extension of each of the job's files to it.
  e.stem = std::filesystem::path(job.pngPath).stem().string();
  e.finished = std::time(nullptr);
  e.bytes = job.bytes.size();
  e.width = job.paper.width;
  e.height = job.paper.height;
  e.endedByCut = job.endedByCut;
  e.source = job.source;
  e.notes = job.notes;
  // The entry is complete before the lock is taken, so only the list change happens under it.
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_front(std::move(e));
  // One entry comes in per call, so dropping one is enough to keep the limit; total_ still counts
  // the dropped job.
  if (jobs_.size() > kShownJobs) jobs_.pop_back();
  ++total_;
  changed_ = true;
}

bool LivePage::update(const PrinterStatus& status, const Faults& faults, std::string* error) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With nothing new to show, the file is left alone and this counts as success, so the time on
    // the page is that of its last building.
    if (written_ && !changed_ && Same(status, shownStatus_) && Same(faults, shownFaults_)) return true;
    text = html(status, faults);
    // Cleared under the same lock that built the text: a job added while the file is being written
    // sets it again and appears in the next page.
    changed_ = false;
    shownStatus_ = status;
    shownFaults_ = faults;
  }
  const bool written = ReplaceFile(path(), text, error);
  std::lock_guard<std::mutex> lock(mutex_);
  // The shown state was already recorded above, so after a failure this flag alone makes the next
  // call try again.
  written_ = written;
  return written;
}

// Reads jobs_ and total_ without locking: the caller must hold mutex_, which is not recursive.
std::string LivePage::html(const PrinterStatus& status, const Faults& faults) const {
  std::string keys, words;
  Describe(status, keys, words);
  // What the library's ready check before each print sees: DLE EOT 2 must answer 0x12.
  const bool notReady = StatusReply(status, 2) != 0x12 || faults.noAnswer;
  std::string replies;
  for (int n = 1; n <= 4; ++n) {
    // The longest text, with its separator and the three-byte arrow, takes 20 bytes and the
    // terminator.
    char reply[48];
    std::snprintf(reply, sizeof reply, "%sDLE EOT %d → 0x%02X", n > 1 ? ", " : "", n, StatusReply(status, n));
    replies += reply;
  }
  const std::string listening = Escape(listening_);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"refresh\" content=\"" +
      std::to_string(kRefreshSeconds) +
      "\">\n"
      "<title>Impressora virtual " +
      listening + "</title>\n<style>" + page::kStyle + "</style>\n</head>\n<body>\n<h1>Impressora virtual</h1>\n";
  out += "<p class=\"origem\">Escutando em " + listening + ". A página se refaz a cada " +
         std::to_string(kRefreshSeconds) +
         " segundos enquanto a impressora roda; o trabalho mais novo vem primeiro "
         "(os " +
         std::to_string(kShownJobs) +
         " últimos), e cada um é o que a impressora recebeu até um corte de "
         "papel ou até o fim da conexão.</p>\n";
  out += "<table class=\"resumo\">\n<tr><th>Estado</th><td id=\"estado\" data-estado=\"" + keys + "\">" + words;
  // This can stand beside "pronta": with noAnswer set and no state flag on, the printer is in
  // order but a client's check gets no reply.
  if (notReady) out += " <span class=\"marca nao-pronta\">NÃO PRONTA</span>";
  out += "</td></tr>\n<tr><th>Respostas de estado</th><td id=\"respostas\">" + Escape(replies) + "</td></tr>\n";
  out += "<tr><th>Falhas simuladas</th><td id=\"falhas-simuladas\">" + Escape(FaultWords(faults)) + "</td></tr>\n";
  out += "<tr><th>Trabalhos recebidos</th><td id=\"total-trabalhos\">" + std::to_string(total_) + "</td></tr>\n";
  out += "<tr><th>Página feita às</th><td id=\"feita\">" + Clock(std::time(nullptr)) + "</td></tr>\n</table>\n";
  out += "<h2>Trabalhos</h2>\n";
  if (jobs_.empty()) {
    out += "<p>Nenhum trabalho ainda: aponte o aplicativo para " + listening + " e imprima.</p>\n";
  } else {
    out +=
        "<table class=\"trabalhos\">\n<thead><tr><th>Hora</th><th>Recibo</th><th>Bytes</th>"
        "<th>Origem e observações</th></tr></thead>\n<tbody>\n";
    for (const Entry& job : jobs_) out += row(job);
    out += "</tbody>\n</table>\n";
    // With 53 jobs received and 50 listed, the line speaks of 3 older ones.
    if (total_ > jobs_.size())
      out += "<p id=\"mais-antigos\">… e mais " +
             Plural(total_ - jobs_.size(), "trabalho mais antigo", "trabalhos mais antigos") +
             ", não listados aqui: seus arquivos estão nesta pasta.</p>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

std::string LivePage::row(const Entry& job) const {
  // The stem is the row's id and the base of its relative links, so the page works wherever its
  // folder is moved.
  const std::string stem = Escape(job.stem);
  const std::string time = Clock(job.finished);
  std::string out = "<tr class=\"trabalho\" id=\"" + stem + "\" data-trabalho=\"" + std::to_string(job.number) +
                    "\" data-hora=\"" + time + "\">\n<td class=\"hora\">" + time + "<br>nº " +
                    std::to_string(job.number) + "</td>\n";
  out += "<td class=\"recibo\"><a href=\"" + stem + ".png\"><img src=\"" + stem + ".png\" alt=\"recibo " +
         std::to_string(job.number) + "\"></a></td>\n";
  out += "<td class=\"bytes\"><a href=\"" + stem + ".bin\">" + Plural(job.bytes, "byte", "bytes") +
         "</a><br><a href=\"" + stem + ".json\">comandos</a><br>" + std::to_string(job.width) + " × " +
         std::to_string(job.height) + " pontos";
  if (!job.endedByCut) out += "<br>sem corte no fim";
  out += "</td>\n<td class=\"chamadas\">" + Escape(job.source);
  if (!job.notes.empty()) {
    out += "<ul class=\"notas\">";
    for (const std::string& note : job.notes) out += "<li>" + Escape(note) + "</li>";
    out += "</ul>";
  }
  out += "</td>\n</tr>\n";
  return out;
}

}  // namespace vprinter
