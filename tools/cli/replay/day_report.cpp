#include "replay/day_report.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace velpra::replay {
namespace {

// How a function's result tells a failure, after the library's result conventions.
enum class Rule {
  ZeroFails,        // 1 done, 0 not done
  OnlyOneSucceeds,  // 1 done; 0, -2 (bad arguments, no bar code settings) or a fixed -1 not done
  NeverFails,       // the result is a state or a fixed success
};

struct Convention {
  const char* name;
  Rule rule;
};

// The functions that write a call frame; the frameless ones never appear in a day file.
constexpr Convention kConventions[] = {
    {"AbrePorta", Rule::NeverFails},
    {"AcionaGaveta", Rule::NeverFails},
    {"AcionaGuilhotina", Rule::ZeroFails},
    {"AvancaPapel", Rule::NeverFails},
    {"ComandoTX", Rule::ZeroFails},
    {"ConfiguraCodigoBarras", Rule::OnlyOneSucceeds},
    {"ConfiguraTaxaSerial", Rule::NeverFails},
    {"CortaPapel", Rule::NeverFails},
    {"Define1NVBitmap", Rule::NeverFails},
    {"DefineDLBitmap", Rule::NeverFails},
    {"DefineNVBitmap", Rule::NeverFails},
    {"FechaPorta", Rule::ZeroFails},
    {"FormataTX", Rule::ZeroFails},
    {"GerarQRCodeArquivo", Rule::ZeroFails},
    {"Habilita_Log", Rule::NeverFails},
    {"ImprimeBitmap", Rule::NeverFails},
    {"ImprimeBmpEspecial", Rule::ZeroFails},
    {"ImprimeCodigoBarras", Rule::NeverFails},
    {"ImprimeCodigoBarrasCODABAR", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasCODE128", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasCODE39", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasCODE93", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasEAN13", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasEAN8", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasISBN", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasITF", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasMSI", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasPDF417", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasPLESSEY", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasUPCA", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoBarrasUPCE", Rule::OnlyOneSucceeds},
    {"ImprimeCodigoQRCODE", Rule::OnlyOneSucceeds},
    {"ImprimeLogo", Rule::NeverFails},
    {"ImprimeTexto", Rule::ZeroFails},
    {"ImprimeTextoTag", Rule::ZeroFails},
    {"IniciaPorta", Rule::ZeroFails},
    // 0 is the answer of a printer that could not be asked; 9, 32 and 5 are states of a
    // printer that answered, shown by its status replies.
    {"Le_Status", Rule::ZeroFails},
    {"Le_Status_Gaveta", Rule::NeverFails},
    {"LeituraStatusEstendido", Rule::NeverFails},
    {"PrintDLBitmap", Rule::NeverFails},
    {"PrintNVBitmap", Rule::NeverFails},
    {"SelectDithering", Rule::NeverFails},
    {"VerificaEstadoResumido", Rule::NeverFails},
};

const Convention* ConventionOf(const std::string& name) {
  for (const Convention& c : kConventions)
    if (name == c.name) return &c;
  return nullptr;
}

bool ParseInt(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() + text.size() && !std::isspace(static_cast<unsigned char>(text[0]));
}

// Each handler the report adds runs after the one already there.
template <typename F, typename G>
F Chain(F before, G after) {
  if (!before) return F(std::move(after));
  return F([before = std::move(before), after = std::move(after)](const auto&... a) {
    before(a...);
    after(a...);
  });
}

struct Bit {
  int mask;
  const char* words;
  bool stops;  // the printer cannot print while it is set
};

// The conditions of each reply, after the printer's reply bits; the library itself prints
// only after the reply 0x12 to DLE EOT 2, so every condition there stops it.
constexpr Bit kRequest1[] = {{0x04, "gaveta: pino 3 alto", false},
                             {0x08, "fora de linha", true},
                             {0x20, "aguardando voltar à linha", true},
                             {0x40, "botão de avanço pressionado", false}};
constexpr Bit kRequest2[] = {{0x04, "tampa aberta", true},
                             {0x08, "papel avançado pelo botão", true},
                             {0x20, "parada por fim do papel", true},
                             {0x40, "erro", true}};
constexpr Bit kRequest3[] = {
    {0x08, "erro do cortador", true}, {0x20, "erro irrecuperável", true}, {0x40, "erro recuperável", true}};
constexpr Bit kRequest4[] = {{0x0C, "papel perto do fim", false}, {0x60, "sem papel", true}};

template <std::size_t N>
StatusReading Read(const Bit (&bits)[N], int reply) {
  StatusReading r;
  for (const Bit& b : bits) {
    if ((reply & b.mask) == 0) continue;
    if (!r.words.empty()) r.words += ", ";
    r.words += b.words;
    if (b.stops) r.ready = false;
  }
  if (r.words.empty()) r.words = "pronta";
  return r;
}

}  // namespace

StatusReading ReadStatusReply(int request, int reply) {
  if (reply < 0) return {false, "sem resposta"};
  // Every reply has bits 1 and 4 set and bits 0 and 7 clear; the library reads anything
  // else as no reply at all.
  if ((reply & 0x93) != 0x12) return {false, "resposta fora do padrão"};
  switch (request) {
    case 1:
      return Read(kRequest1, reply);
    case 2:
      return Read(kRequest2, reply);
    case 3:
      return Read(kRequest3, reply);
    case 4:
      return Read(kRequest4, reply);
    default:
      return {true, "pedido que a biblioteca não faz"};
  }
}

bool CallFailed(const std::string& name, bool hasResult, const std::string& result) {
  const Convention* c = ConventionOf(name);
  if (c == nullptr || c->rule == Rule::NeverFails) return false;
  // The call never came back in this file: the client ended inside it, or the log broke.
  if (!hasResult) return true;
  long value = 0;
  if (!ParseInt(result, value)) return false;
  return c->rule == Rule::ZeroFails ? value == 0 : value != 1;
}

DayReport::DayReport(int fromMinute, int toMinute) : fromMinute_(fromMinute), toMinute_(toMinute) {}

void DayReport::attach(DayLogSink& sink) {
  sink.call = Chain(sink.call, [this](const LogPlace& p, const std::string& name) { onCall(p, name); });
  sink.arguments = Chain(sink.arguments, [this](const LogPlace&, const std::string& text) {
    if (!callOpen_ || calls_.back().argumentBytes != 0) return;
    calls_.back().arguments = text.substr(0, kShownArgumentBytes);
    calls_.back().argumentBytes = text.size();
  });
  sink.result = Chain(sink.result, [this](const LogPlace&, const std::string& value) {
    requestPending_ = false;
    if (!callOpen_) return;  // a result line whose call is not in the file
    calls_.back().hasResult = true;
    calls_.back().result = value;
    callOpen_ = false;
  });
  sink.logSwitched = Chain(sink.logSwitched, [this](const LogPlace& p) {
    if (!callOpen_ || calls_.back().name != "Habilita_Log") onCall(p, "Log");
  });
  sink.sent = Chain(sink.sent, [this](const LogPlace& p, const std::vector<std::uint8_t>& b) { onSent(p, b); });
  sink.received = Chain(sink.received, [this](const LogPlace&, const std::vector<std::uint8_t>& b) {
    if (requestPending_ && !b.empty()) onReply(b[0]);
  });
  sink.timeout = Chain(sink.timeout, [this](const LogPlace&) {
    if (requestPending_) onReply(-1);
  });
  sink.connect = Chain(sink.connect, [this](const LogPlace&, const std::string&) {
    requestPending_ = false;
    if (calls_.size() >= kFlushCalls) flush();
  });
  sink.close = Chain(sink.close, [this](const LogPlace&) {
    if (calls_.size() >= kFlushCalls) flush();
  });
}

// Everything gathered so far becomes rows, except the call still open (the IniciaPorta or
// FechaPorta whose line brought us here), which starts the next batch.
void DayReport::flush() {
  if (!onRows_) return;
  LoggedCall open;
  const bool keepOpen = callOpen_ && !calls_.empty();
  if (keepOpen) {
    open = std::move(calls_.back());
    calls_.pop_back();
  }
  buildRows();
  onRows_(*this);
  flushed_ = true;
  calls_.clear();
  loose_.clear();
  jobs_.clear();
  rows_.clear();
  if (keepOpen) calls_.push_back(std::move(open));
}

void DayReport::onCall(const LogPlace& place, const std::string& name) {
  requestPending_ = false;
  if (calls_.size() + loose_.size() + jobs_.size() >= kMaxHeldCalls) {
    callOpen_ = false;
    flush();
  }
  LoggedCall call;
  call.place = place;
  call.name = name == "Log" ? "Habilita_Log" : name;
  calls_.push_back(std::move(call));
  callOpen_ = true;
}

void DayReport::onSent(const LogPlace& place, const std::vector<std::uint8_t>& bytes) {
  if (callOpen_) {
    LoggedCall& call = calls_.back();
    if (call.firstDump == 0) call.firstDump = place.line;
    call.lastDump = place.line;
  }
  // The library sends each of its status requests as a run of its own and reads the reply
  // at once; DLE EOT inside other runs is a client's pass-through, whose reply it never reads.
  requestPending_ = bytes.size() == 3 && bytes[0] == 0x10 && bytes[1] == 0x04;
  if (requestPending_) pending_ = StatusExchange{place, bytes[2], -1};
}

void DayReport::onReply(int reply) {
  requestPending_ = false;
  pending_.reply = reply;
  if (callOpen_) {
    // A call that never returns (a damaged or hostile log) gathers no more than this.
    if (calls_.back().exchanges.size() < kMaxHeldCalls) calls_.back().exchanges.push_back(pending_);
    return;
  }
  if (calls_.size() + loose_.size() + jobs_.size() >= kMaxHeldCalls) flush();
  loose_.push_back(pending_);
}

void DayReport::addJob(const ReplayedJob& job) {
  JobEntry entry;
  entry.name = job.name;
  entry.folder = job.folder;
  entry.seconds = job.first.seconds;
  entry.firstLine = job.first.line;
  entry.lastLine = std::max(job.last.line, job.first.line);
  entry.bytes = job.job.bytes.size();
  entry.head.assign(job.job.bytes.begin(),
                    job.job.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(kPreviewBytes, entry.bytes)));
  entry.notes = job.job.notes;
  // Jobs come between calls, but a log of jobs with no call lines would otherwise pile up.
  if (calls_.size() + loose_.size() + jobs_.size() >= kMaxHeldCalls) flush();
  entry.endedByCut = job.job.endedByCut;
  jobs_.push_back(std::move(entry));
}

bool DayReport::inWindow(int seconds) const {
  const int minute = seconds / 60;
  return (fromMinute_ < 0 || minute >= fromMinute_) && (toMinute_ < 0 || minute <= toMinute_);
}

void DayReport::finish() { buildRows(); }

void DayReport::buildRows() {
  rows_.clear();
  for (LoggedCall& call : calls_) call.failed = CallFailed(call.name, call.hasResult, call.result);

  // A job's calls: those that sent its bytes (a call with two cuts in its text sent bytes
  // of two jobs), then those made while its bytes went out.
  std::vector<std::vector<std::size_t>> jobCalls(jobs_.size());
  std::vector<std::uint64_t> spanStart(jobs_.size());
  for (std::size_t j = 0; j < jobs_.size(); ++j) spanStart[j] = jobs_[j].firstLine;
  std::vector<bool> inJob(calls_.size(), false);
  std::size_t j = 0;
  for (std::size_t c = 0; c < calls_.size(); ++c) {
    const LoggedCall& call = calls_[c];
    if (call.firstDump == 0) continue;
    while (j < jobs_.size() && jobs_[j].lastLine < call.firstDump) ++j;
    for (std::size_t k = j; k < jobs_.size() && jobs_[k].firstLine <= call.lastDump; ++k) {
      jobCalls[k].push_back(c);
      spanStart[k] = std::min(spanStart[k], call.place.line);
      inJob[c] = true;
    }
  }
  // Jobs follow each other in the file, so the first one ending at or after a line is the
  // only one whose span can hold it.
  auto jobAround = [&](std::uint64_t line) {
    const auto k = std::lower_bound(jobs_.begin(), jobs_.end(), line,
                                    [](const JobEntry& e, std::uint64_t l) { return e.lastLine < l; });
    const std::size_t index = static_cast<std::size_t>(k - jobs_.begin());
    return k != jobs_.end() && spanStart[index] <= line ? static_cast<int>(index) : -1;
  };
  for (std::size_t c = 0; c < calls_.size(); ++c) {
    if (inJob[c]) continue;
    const int k = jobAround(calls_[c].place.line);
    if (k < 0) continue;
    jobCalls[static_cast<std::size_t>(k)].push_back(c);
    inJob[c] = true;
  }

  // Rows in the order of the file: a job where its first call or byte stands, and the calls
  // outside every job gathered between two jobs.
  struct Item {
    std::uint64_t line;
    int job;           // >= 0: a job row
    std::size_t call;  // else a call outside (or a loose exchange, when `exchange`)
    bool exchange;
  };
  std::vector<Item> items;
  for (std::size_t k = 0; k < jobs_.size(); ++k) items.push_back({spanStart[k], static_cast<int>(k), 0, false});
  for (std::size_t c = 0; c < calls_.size(); ++c)
    if (!inJob[c] && inWindow(calls_[c].place.seconds)) items.push_back({calls_[c].place.line, -1, c, false});
  std::vector<std::vector<std::size_t>> jobLoose(jobs_.size());
  for (std::size_t e = 0; e < loose_.size(); ++e) {
    const int k = jobAround(loose_[e].place.line);
    if (k >= 0)
      jobLoose[static_cast<std::size_t>(k)].push_back(e);
    else if (inWindow(loose_[e].place.seconds))
      items.push_back({loose_[e].place.line, -1, e, true});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.line < b.line; });

  auto notReady = [](const StatusExchange& e) { return !ReadStatusReply(e.request, e.reply).ready; };
  std::vector<bool> counted(calls_.size(), false);
  auto addCall = [&](ReportRow& row, std::size_t c) {
    row.calls.push_back(c);
    bool notReadyHere = false;
    for (const StatusExchange& e : calls_[c].exchanges) notReadyHere = notReady(e) || notReadyHere;
    row.failed = row.failed || calls_[c].failed;
    row.notReady = row.notReady || notReadyHere;
    if (counted[c]) return;  // shown with each job it sent bytes of, counted once
    counted[c] = true;
    ++summary_.calls;
    if (calls_[c].failed) ++summary_.failedCalls;
    for (const StatusExchange& e : calls_[c].exchanges) summary_.notReadyReplies += notReady(e) ? 1 : 0;
  };
  auto addLoose = [&](ReportRow& row, std::size_t e) {
    row.loose.push_back(e);
    if (notReady(loose_[e])) {
      row.notReady = true;
      ++summary_.notReadyReplies;
    }
  };
  for (const Item& item : items) {
    if (item.job >= 0) {
      const std::size_t k = static_cast<std::size_t>(item.job);
      ReportRow row;
      row.job = item.job;
      row.seconds = row.lastSeconds = jobs_[k].seconds;
      std::sort(jobCalls[k].begin(), jobCalls[k].end());
      for (std::size_t c : jobCalls[k]) addCall(row, c);
      for (std::size_t e : jobLoose[k]) addLoose(row, e);
      rows_.push_back(std::move(row));
      ++summary_.jobs;
      ++summary_.jobsPerHour[static_cast<std::size_t>(jobs_[k].seconds / 3600 % 24)];
      continue;
    }
    if (rows_.empty() || rows_.back().job >= 0) {
      rows_.emplace_back();
      rows_.back().seconds = item.exchange ? loose_[item.call].place.seconds : calls_[item.call].place.seconds;
    }
    rows_.back().lastSeconds = item.exchange ? loose_[item.call].place.seconds : calls_[item.call].place.seconds;
    if (item.exchange) {
      addLoose(rows_.back(), item.call);
    } else {
      addCall(rows_.back(), item.call);
      ++summary_.callsOutsideJobs;
    }
  }
}

}  // namespace velpra::replay
