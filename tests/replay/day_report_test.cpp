// The day report: what index.html says about a day file, row by row, and the rules behind
// its marks (a failed call, a reply of a printer that cannot print).
#include <gtest/gtest.h>

#include <memory>

#include "log_builder.h"
#include "prepared_day.h"
#include "replay/day_report.h"
#include "replay/replay.h"
#include "tests/support/temp_folder.h"

namespace {

using replaytest::DayLogText;
using velpra::replay::DayReport;

struct Row {
  std::string classes, time, html;
};

// The rows of the page's job table, each as its markup.
std::vector<Row> Rows(const std::string& html) {
  std::vector<Row> rows;
  const std::string open = "<tr class=\"";
  for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const std::size_t end = html.find("</tr>", at);
    Row row;
    row.html = html.substr(at, end - at);
    row.classes = row.html.substr(open.size(), row.html.find('"', open.size()) - open.size());
    const std::size_t hora = row.html.find("data-hora=\"");
    if (hora != std::string::npos) row.time = row.html.substr(hora + 11, 8);
    rows.push_back(row);
  }
  return rows;
}

std::string Summary(const std::string& html, const std::string& id) {
  const std::string open = "<td id=\"" + id + "\">";
  const std::size_t at = html.find(open);
  if (at == std::string::npos) return "(none)";
  return html.substr(at + open.size(), html.find("</td>", at) - at - open.size());
}

std::string ReplayToPage(const DayLogText& log, velpra::testing::TempFolder& dir) {
  const std::string path = dir.file("tvlog_17.txt");
  velpra::testing::WriteFile(path, log.text("\r\n"));
  velpra::replay::ReplayOptions options;
  options.outDir = dir.path();
  velpra::replay::ReplayReport report;
  std::string error;
  EXPECT_TRUE(velpra::replay::ReplayLog(path, options, report, {}, &error)) << error;
  EXPECT_TRUE(report.writeErrors.empty()) << report.writeErrors.front();
  return velpra::testing::ReadFile(dir.file("index.html"));
}

TEST(DayReport, ThePreparedDayAtAGlanceAndRowByRow) {
  velpra::testing::TempFolder dir;
  const std::string html = ReplayToPage(replaytest::PreparedDay(), dir);
  EXPECT_NE(html.find("<h1>Resumo do dia 17/12/2026</h1>"), std::string::npos);
  EXPECT_EQ(Summary(html, "total-trabalhos"), "3");
  EXPECT_EQ(Summary(html, "total-chamadas"), "20");
  EXPECT_EQ(Summary(html, "total-falhas"), "2");
  EXPECT_EQ(Summary(html, "total-nao-pronta"), "3");  // one refused ready check, two paper-end replies
  EXPECT_EQ(Summary(html, "total-fora"), "13");
  EXPECT_EQ(Summary(html, "horas"), "11h às 12h: 2 trabalhos; 10h às 11h: 1 trabalho");

  const std::vector<Row> rows = Rows(html);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"avulsas", "08:59:58"},
      {"trabalho", "10:00:06"},
      {"avulsas falha nao-pronta", "10:00:08"},  // the print refused at paper end
      {"trabalho falha nao-pronta", "11:20:01"},
      {"avulsas", "11:20:05"},
      {"trabalho", "11:40:01"},
      {"avulsas", "11:40:02"},
  };
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].html);
    EXPECT_EQ(rows[i].classes, want[i].first);
    EXPECT_EQ(rows[i].time, want[i].second);
    EXPECT_EQ(rows[i].html.find("FALHA") != std::string::npos, want[i].first.find("falha") != std::string::npos);
  }
  // Each job links its three files, in its hour's and ten minutes' folder, and shows its calls; calls that
  // sent nothing are not in it.
  EXPECT_NE(rows[1].html.find("<a href=\"10/10-00/10-00-06.png\"><img src=\"10/10-00/10-00-06.png\""),
            std::string::npos);
  EXPECT_NE(rows[1].html.find("<a href=\"10/10-00/10-00-06.bin\">64 bytes</a>"), std::string::npos);
  EXPECT_NE(rows[1].html.find("<a href=\"10/10-00/10-00-06.json\">comandos</a>"), std::string::npos);
  EXPECT_NE(rows[1].html.find("data-nome=\"AcionaGuilhotina\""), std::string::npos);
  EXPECT_EQ(rows[1].html.find("data-nome=\"IniciaPorta\""), std::string::npos);
  // The status query before the first job, with nothing printed, is counted and shown.
  EXPECT_NE(rows[0].html.find("<b class=\"nome\">Le_Status</b> → <span class=\"resultado\">24</span>"),
            std::string::npos);
  // The refused print, and the bar code of the second job, each marked on its own line.
  EXPECT_NE(rows[2].html.find("<li class=\"chamada falha\" data-nome=\"ImprimeTexto\"><span class=\"hora-chamada\">"
                              "11:15:01"),
            std::string::npos);
  EXPECT_NE(rows[2].html.find("DLE EOT 2 → 0x32: parada por fim do papel <span class=\"marca nao-pronta\">"),
            std::string::npos);
  EXPECT_NE(rows[3].html.find("<li class=\"chamada falha\" data-nome=\"ImprimeCodigoBarrasEAN13\">"),
            std::string::npos);
  EXPECT_NE(rows[3].html.find("<li class=\"resposta nao-pronta\" data-pedido=\"4\">DLE EOT 4 → 0x72: sem papel"),
            std::string::npos);
}

TEST(DayReport, WhatAClientPrintedIsShownAsTextNeverAsMarkup) {
  velpra::testing::TempFolder dir;
  const std::string html = ReplayToPage(replaytest::PreparedDay(), dir);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("alert('x')"), std::string::npos);
  // The argument line, in Windows-1252 in the log, in UTF-8 on the page.
  EXPECT_NE(html.find("{&quot;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; Pão &amp; Cia\nTotal: R$ 10,00&quot;}"),
            std::string::npos);
  // The bytes' preview shows the same characters, escaped.
  EXPECT_NE(html.find("....t.&lt;script&gt;al"), std::string::npos);
  // A control byte of a pass-through run is spelled out.
  EXPECT_NE(html.find("<span class=\"ctl\">\\x1D</span>VA"), std::string::npos);
}

// The reader, the replayer and the report, fed a day without writing any file.
std::unique_ptr<DayReport> Gather(const DayLogText& log, int fromMinute = -1, int toMinute = -1) {
  velpra::replay::ReplayOptions options;
  options.fromMinute = fromMinute;
  options.toMinute = toMinute;
  velpra::replay::Replayer replayer(options);
  auto report = std::make_unique<DayReport>(fromMinute, toMinute);
  velpra::replay::DayLogSink sink = replayer.sink();
  report->attach(sink);
  replayer.onJobWritten([&](const velpra::replay::ReplayedJob& job) { report->addJob(job); });
  velpra::replay::DayLogReader reader(sink);
  const std::string text = log.text();
  reader.feed(text.data(), text.size());
  reader.finish();
  replayer.finish();
  report->finish();
  return report;
}

TEST(DayReport, ACallWhoseTextHoldsTwoCutsIsShownWithBothJobsAndCountedOnce) {
  DayLogText log;
  log.header().entry("10:00:00", "Trying Connect ETHERNET");
  log.entry("10:00:01", "HLI ImprimeTextoTag").entry("10:00:01", "HLI {\"<gui>ONE<gui>TWO<gui>\"}");
  log.dump("10:00:01", replaytest::Bytes("ONE\n\x1dV\x01TWO\n\x1dV\x01"));
  log.entry("10:00:01", "HLO {\"1\"}");
  const auto report = Gather(log);
  ASSERT_EQ(report->rows().size(), 2u);
  for (const velpra::replay::ReportRow& row : report->rows()) {
    EXPECT_GE(row.job, 0);
    EXPECT_EQ(row.calls, std::vector<std::size_t>{0});
  }
  EXPECT_EQ(report->summary().calls, 1);
  EXPECT_EQ(report->summary().jobs, 2);
}

TEST(DayReport, ACallThatNeverReturnedAndAReplyThatNeverCameAreMarked) {
  DayLogText log;
  log.header().entry("10:00:00", "Trying Connect ETHERNET");
  log.entry("10:00:01", "HLI ImprimeTexto").entry("10:00:01", "HLI {\"x\"}");
  log.dump("10:00:01", {0x10, 0x04, 0x02}).entry("10:00:03", "ERROR_ETHERNET_TIMEOUT_ERROR");
  log.entry("10:00:03", "HLO {\"0\"}");
  log.entry("10:00:04", "HLI ConfiguraTaxaSerial").entry("10:00:04", "HLI {\"9600\"}");  // writes no result
  log.entry("10:00:05", "HLI ImprimeTexto").entry("10:00:05", "HLI {\"y\"}");
  log.dump("10:00:05", {0x10, 0x04, 0x02}).dump("10:00:05", {0x12}, "LLI");  // the file ends here
  const auto report = Gather(log);
  ASSERT_EQ(report->calls().size(), 3u);
  EXPECT_TRUE(report->calls()[0].failed);
  EXPECT_FALSE(report->calls()[1].failed);
  EXPECT_TRUE(report->calls()[2].failed);
  EXPECT_FALSE(report->calls()[2].hasResult);
  ASSERT_EQ(report->calls()[0].exchanges.size(), 1u);
  EXPECT_EQ(report->calls()[0].exchanges[0].reply, -1);
  EXPECT_EQ(report->summary().failedCalls, 2);
  EXPECT_EQ(report->summary().notReadyReplies, 1);
  EXPECT_EQ(report->summary().callsOutsideJobs, 3);
  ASSERT_EQ(report->rows().size(), 1u);
  EXPECT_TRUE(report->rows()[0].failed);
  const std::string html = velpra::replay::DayReportHtml(*report, {"tvlog_17.txt", "", 0});
  EXPECT_NE(html.find("DLE EOT 2 → sem resposta"), std::string::npos);
  EXPECT_NE(html.find("→ <span class=\"resultado\">sem resultado no arquivo</span> <span class=\"marca falha\">"),
            std::string::npos);
}

TEST(DayReport, AWindowLeavesOutTheCallsOutsideItAndItsJobs) {
  DayLogText log;
  log.header().entry("09:00:00", "Trying Connect ETHERNET");
  log.entry("09:00:01", "HLI Le_Status").dump("09:00:01", {0x10, 0x04, 0x02});
  log.dump("09:00:01", {0x16}, "LLI").entry("09:00:01", "HLO {\"0\"}");
  log.entry("09:00:02", "HLI FechaPorta").entry("09:00:02", "HLO {\"1\"}");
  log.entry("10:29:59", "Trying Connect ETHERNET");
  log.entry("10:30:00", "HLI Le_Status_Gaveta").dump("10:30:00", {0x10, 0x04, 0x01});
  log.dump("10:30:00", {0x16}, "LLI").entry("10:30:00", "HLO {\"2\"}");
  log.entry("10:31:00", "HLI ImprimeTexto").entry("10:31:00", "HLI {\"in\"}");
  log.dump("10:31:00", replaytest::Bytes("IN\n\x1dV\x01")).entry("10:31:00", "HLO {\"1\"}");
  log.entry("11:00:00", "HLI FechaPorta").entry("11:00:00", "HLO {\"0\"}");
  const auto report = Gather(log, 10 * 60 + 30, 10 * 60 + 45);
  EXPECT_EQ(report->summary().calls, 2);
  EXPECT_EQ(report->summary().failedCalls, 0);
  EXPECT_EQ(report->summary().notReadyReplies, 0);  // the drawer sensor does not stop a printer
  // The drawer query went out on the job's connection, but printed nothing: its own row.
  ASSERT_EQ(report->rows().size(), 2u);
  EXPECT_EQ(report->rows()[0].job, -1);
  EXPECT_EQ(report->rows()[0].calls.size(), 1u);
  EXPECT_EQ(report->rows()[1].job, 0);
  EXPECT_EQ(report->rows()[1].calls.size(), 1u);
  EXPECT_NE(velpra::replay::DayReportHtml(*report, {"tvlog_17.txt", "", 0}).find("Somente de 10:30 até 10:45:59."),
            std::string::npos);
}

// A client that opens its port, asks the printer four times, has a print refused and prints
// a minute later: the job is the print's, in time and in the report.
TEST(DayReport, AJobCarriesTheTimeOfItsFirstPrintedByteNotOfTheProbeAndQueriesBeforeIt) {
  DayLogText log;
  log.header();
  log.entry("01:52:24", "HLI IniciaPorta").entry("01:52:24", "HLI {\"127.0.0.1\"}");
  log.entry("01:52:24", "Trying Connect ETHERNET").entry("01:52:24", "127.0.0.1");
  log.dump("01:52:24", {0x10, 0x04, 0x02}).dump("01:52:24", {0x12}, "LLI").entry("01:52:24", "HLO {\"1\"}");
  for (const char* time : {"01:52:30", "01:52:40"}) {
    log.entry(time, "HLI Le_Status").dump(time, {0x10, 0x04, 0x02}).dump(time, {0x32}, "LLI");
    log.dump(time, {0x10, 0x04, 0x04}).dump(time, {0x72}, "LLI").entry(time, "HLO {\"32\"}");
  }
  log.entry("01:52:45", "HLI ImprimeTextoTag").entry("01:52:45", "HLI {\"<ce>Pedido</ce>\"}");
  log.dump("01:52:45", {0x10, 0x04, 0x02}).dump("01:52:45", {0x32}, "LLI").entry("01:52:45", "HLO {\"0\"}");
  for (const char* time : {"01:52:50", "01:52:55"}) {
    log.entry(time, "HLI Le_Status").dump(time, {0x10, 0x04, 0x02}).dump(time, {0x12}, "LLI");
    log.dump(time, {0x10, 0x04, 0x04}).dump(time, {0x12}, "LLI").entry(time, "HLO {\"24\"}");
  }
  log.entry("01:53:02", "HLI ImprimeTexto").entry("01:53:02", "HLI {\"Pedido\"}");
  log.dump("01:53:02", {0x10, 0x04, 0x02}).dump("01:53:02", {0x12}, "LLI");
  log.dump("01:53:02", replaytest::Bytes("Pedido\n")).entry("01:53:02", "HLO {\"1\"}");
  log.entry("01:53:03", "HLI AcionaGuilhotina").entry("01:53:03", "HLI {\"0\"}");
  log.dump("01:53:03", {0x1D, 'V', 65, 0}).entry("01:53:03", "HLO {\"1\"}");
  log.entry("01:53:04", "HLI FechaPorta").entry("01:53:04", "HLO {\"1\"}");

  // The window of the print's minute holds the job, under the print's time.
  velpra::testing::TempFolder dir;
  const std::string path = dir.file("tvlog_17.txt");
  velpra::testing::WriteFile(path, log.text("\r\n"));
  velpra::replay::ReplayOptions options;
  options.outDir = dir.path();
  options.fromMinute = options.toMinute = 1 * 60 + 53;
  velpra::replay::ReplayReport written;
  std::string error;
  ASSERT_TRUE(velpra::replay::ReplayLog(path, options, written, {}, &error)) << error;
  EXPECT_EQ(written.jobsWritten, 1);
  EXPECT_EQ(written.jobsOutside, 0);
  EXPECT_TRUE(velpra::testing::FileExists(dir.file("01/01-50/01-53-02.png")));
  EXPECT_FALSE(velpra::testing::FileExists(dir.file("01/01-50/01-52-24.png")));

  // The probe, the queries and the refused print stand in a row of their own, red for the
  // refusal; the job's row holds only the calls that printed and is not marked.
  const auto report = Gather(log);
  ASSERT_EQ(report->rows().size(), 3u);
  const velpra::replay::ReportRow& before = report->rows()[0];
  EXPECT_EQ(before.job, -1);
  EXPECT_EQ(before.calls.size(), 6u);
  EXPECT_EQ(before.seconds, 1 * 3600 + 52 * 60 + 24);
  EXPECT_TRUE(before.failed);
  EXPECT_TRUE(before.notReady);
  const velpra::replay::ReportRow& job = report->rows()[1];
  ASSERT_EQ(job.job, 0);
  EXPECT_EQ(job.seconds, 1 * 3600 + 53 * 60 + 2);
  ASSERT_EQ(job.calls.size(), 2u);
  EXPECT_EQ(report->calls()[job.calls[0]].name, "ImprimeTexto");
  EXPECT_EQ(report->calls()[job.calls[1]].name, "AcionaGuilhotina");
  EXPECT_FALSE(job.failed);
  EXPECT_FALSE(job.notReady);
  EXPECT_EQ(report->rows()[2].job, -1);  // FechaPorta
}

TEST(DayReport, FailedCallsFollowEachFunctionsResultConvention) {
  struct Case {
    const char* name;
    bool hasResult;
    const char* result;
    bool failed;
  };
  const Case cases[] = {
      {"ImprimeTexto", true, "1", false},
      {"ImprimeTexto", true, "0", true},
      {"IniciaPorta", true, "0", true},
      {"FechaPorta", true, "0", true},
      {"ComandoTX", true, "0", true},
      {"Le_Status", true, "32", false},  // a printer out of paper answered: the call worked
      {"Le_Status", true, "0", true},
      {"Le_Status_Gaveta", true, "2", false},
      {"LeituraStatusEstendido", true, "0", false},
      {"ConfiguraCodigoBarras", true, "-2", true},
      {"ImprimeCodigoQRCODE", true, "0", true},
      {"ImprimeCodigoBarrasCODE128", true, "1", false},
      {"ImprimeCodigoBarrasMSI", true, "-1", true},
      {"AvancaPapel", true, "1", false},
      {"ConfiguraTaxaSerial", false, "", false},
      {"ImprimeTextoTag", false, "", true},
      {"Habilita_Log", false, "", false},  // switching the log off writes no result
      {"ImprimeTexto", true, "garbled", false},
      {"NotAFunction", true, "0", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(velpra::replay::CallFailed(c.name, c.hasResult, c.result), c.failed)
        << c.name << " " << (c.hasResult ? c.result : "(no result)");
}

TEST(DayReport, StatusRepliesReadAsThePrinterMeansThem) {
  struct Case {
    int request, reply;
    bool ready;
    const char* words;
  };
  const Case cases[] = {
      {2, 0x12, true, "pronta"},
      {2, 0x16, false, "tampa aberta"},
      {2, 0x32, false, "parada por fim do papel"},
      {2, 0x1A, false, "papel avançado pelo botão"},  // the ready check wants exactly 0x12
      {4, 0x12, true, "pronta"},
      {4, 0x1E, true, "papel perto do fim"},
      {4, 0x72, false, "sem papel"},
      {4, 0x7E, false, "papel perto do fim, sem papel"},
      {1, 0x16, true, "gaveta: pino 3 alto"},
      {1, 0x1A, false, "fora de linha"},
      {3, 0x1A, false, "erro do cortador"},
      {2, -1, false, "sem resposta"},
      {2, 0x00, false, "resposta fora do padrão"},
      {4, 0x92, false, "resposta fora do padrão"},
  };
  for (const Case& c : cases) {
    const velpra::replay::StatusReading r = velpra::replay::ReadStatusReply(c.request, c.reply);
    EXPECT_EQ(r.ready, c.ready) << c.request << " " << c.reply;
    EXPECT_EQ(r.words, c.words) << c.request << " " << c.reply;
  }
}

}  // namespace
