/*
 * Checks what the exported functions write to the call log and what they return when no port is
 * open. The fixture resets the log state and fixes the clock, so a call's lines land in a known
 * day file inside a temporary folder and can be compared as exact text. Tests that look only at
 * new lines go through EnableLog, which counts the lines present after switching on so that
 * NewLines can skip them. Tests of the switch itself call Habilita_Log directly and compare the
 * whole file. The last test leaves logging off and watches the current folder instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/api/frame_fixture.h"
#include "velpra/api/call_frame.h"
#include "velpra/device/printer_device.h"

namespace velpra::testing {
namespace {

using Lines_ = std::vector<std::string>;

// Every function with a frame, called with sample arguments: the lines it writes and the
// result it gives with no port open.
TEST_F(FrameTest, EachFunctionWritesItsLinesInItsOwnFormat) {
  // One call and its expected trace. The call is held as a function so that it runs inside the
  // loop, after logging is on, and not while the table is being built.
  struct Case {
    std::function<int()> call;
    int result;
    Lines_ lines;
  };
  // The texts pin each function's own format, so the separators must not be unified: most put a
  // comma and a space between arguments, but ConfiguraCodigoBarras, ImprimeCodigoBarrasPDF417 and
  // FormataTX put a comma alone. DefineNVBitmap(5, 9) logs just the 5, and a function without
  // arguments has no second HLI line. Results differ too: the QR Code call gives -2 because its
  // third argument, 3, is out of range, while the PDF417 arguments pass and the call ends with 0.
  const std::vector<Case> cases = {
      {[] { return AbrePorta("COM1", "9600"); }, 1, {"HLI AbrePorta", "HLI {\"COM1\", \"9600\"}", "HLO {\"1\"}"}},
      {[] { return AcionaGaveta(); }, 1, {"HLI AcionaGaveta", "HLO {\"1\"}"}},
      {[] { return AvancaPapel(3); }, 1, {"HLI AvancaPapel", "HLI {\"3\"}", "HLO {\"1\"}"}},
      {[] { return CortaPapel(); }, 1, {"HLI CortaPapel", "HLO {\"1\"}"}},
      {[] { return Define1NVBitmap("a.bmp"); }, 1, {"HLI Define1NVBitmap", "HLI {\"a.bmp\"}", "HLO {\"1\"}"}},
      {[] { return DefineDLBitmap("b.bmp"); }, 1, {"HLI DefineDLBitmap", "HLI {\"b.bmp\"}", "HLO {\"1\"}"}},
      {[] { return DefineNVBitmap(5, 9); }, 1, {"HLI DefineNVBitmap", "HLI {\"5\"}", "HLO {\"1\"}"}},
      {[] { return ImprimeBitmap("c.bmp", 2); }, 1, {"HLI ImprimeBitmap", "HLI {\"c.bmp\", \"2\"}", "HLO {\"1\"}"}},
      {[] { return ImprimeCodigoBarras(1, 2, 3, 4, 5, "x"); },
       1,
       {"HLI ImprimeCodigoBarras", "HLI {\"1\", \"2\", \"3\", \"4\", \"5\", \"x\"}", "HLO {\"1\"}"}},
      {[] { return ImprimeCodigoBarrasISBN("978"); },
       -1,
       {"HLI ImprimeCodigoBarrasISBN", "HLI {\"978\"}", "HLO {\"-1\"}"}},
      {[] { return ImprimeCodigoBarrasMSI("12"); }, -1, {"HLI ImprimeCodigoBarrasMSI", "HLI {\"12\"}", "HLO {\"-1\"}"}},
      {[] { return ImprimeCodigoBarrasPLESSEY("34"); },
       -1,
       {"HLI ImprimeCodigoBarrasPLESSEY", "HLI {\"34\"}", "HLO {\"-1\"}"}},
      {[] { return ImprimeLogo(7, 8); }, 1, {"HLI ImprimeLogo", "HLI {\"7\", \"8\"}", "HLO {\"1\"}"}},
      {[] { return PrintDLBitmap(4); }, 1, {"HLI PrintDLBitmap", "HLI {\"4\"}", "HLO {\"1\"}"}},
      {[] { return PrintNVBitmap(1, 0); }, 1, {"HLI PrintNVBitmap", "HLI {\"1\", \"0\"}", "HLO {\"1\"}"}},
      {[] { return SelectDithering(6); }, 1, {"HLI SelectDithering", "HLI {\"6\"}", "HLO {\"1\"}"}},
      {[] { return VerificaEstadoResumido("s"); }, 1, {"HLI VerificaEstadoResumido", "HLI {\"s\"}", "HLO {\"1\"}"}},
      {[] { return ConfiguraCodigoBarras(50, 1, 2, 0, 0); },
       1,
       {"HLI ConfiguraCodigoBarras", "HLI {\"50\",\"1\",\"2\",\"0\",\"0\"}", "HLO {\"1\"}"}},
      {[] { return ConfiguraCodigoBarras(0, 0, 0, 0, 0); },
       -2,
       {"HLI ConfiguraCodigoBarras", "HLI {\"0\",\"0\",\"0\",\"0\",\"0\"}", "HLO {\"-2\"}"}},
      {[] { return ImprimeCodigoBarrasPDF417(1, 2, 3, 4, "pdf"); },
       0,
       {"HLI ImprimeCodigoBarrasPDF417", "HLI {\"1\",\"2\",\"3\",\"4\",\"pdf\"}", "HLO {\"0\"}"}},
      {[] { return ImprimeCodigoQRCODE(1, 2, 3, 4, 5, "qr"); },
       -2,
       {"HLI ImprimeCodigoQRCODE", "HLI {\"1\", \"2\", \"3\", \"4\", \"5\", \"qr\"}", "HLO {\"-2\"}"}},
      {[] { return FormataTX("t", 1, 0, 1, 0, 1); },
       0,
       {"HLI FormataTX", "HLI {\"t\",\"1\",\"0\",\"1\",\"0\",\"1\"}", "HLO {\"0\"}"}},
      {[] { return ImprimeTexto("abc"); }, 0, {"HLI ImprimeTexto", "HLI {\"abc\"}", "HLO {\"0\"}"}},
      {[] { return ImprimeTextoTag("<b>x</b>"); }, 0, {"HLI ImprimeTextoTag", "HLI {\"<b>x</b>\"}", "HLO {\"0\"}"}},
      {[] { return AcionaGuilhotina(9); }, 0, {"HLI AcionaGuilhotina", "HLI {\"9\"}", "HLO {\"0\"}"}},
      {[] { return ImprimeBmpEspecial("d.bmp", 1, 2, 3); },
       0,
       {"HLI ImprimeBmpEspecial", "HLI {\"d.bmp\", \"1\", \"2\", \"3\"}", "HLO {\"0\"}"}},
      {[] { return IniciaPorta("LPT1"); }, 0, {"HLI IniciaPorta", "HLI {\"LPT1\"}", "HLO {\"0\"}"}},
      {[] { return FechaPorta(); }, 0, {"HLI FechaPorta", "HLO {\"0\"}"}},
      {[] { return Le_Status_Gaveta(); }, 1, {"HLI Le_Status_Gaveta", "HLO {\"1\"}"}},
  };
  EnableLog();
  for (const Case& c : cases) {
    // The file grows over the whole loop, so each case compares only the entries added after this
    // count.
    const size_t before = Lines().size();
    EXPECT_EQ(c.call(), c.result) << c.lines.front();
    const Lines_ all = Lines();
    // The print functions add port traffic to the same file, which is filtered out before the
    // comparison.
    EXPECT_EQ(CallLogOnly(Lines_(all.begin() + static_cast<long>(before), all.end())), c.lines);
  }
}

// The result is the length of the stored text, minus sign included: 9600 gives 4, 0 gives 1 and -1
// gives 2.
TEST_F(FrameTest, ConfiguraTaxaSerialStoresTheTextAndWritesNoResultLine) {
  EnableLog();
  EXPECT_EQ(ConfiguraTaxaSerial(9600), 4);
  EXPECT_STREQ(gDevice.baudText, "9600");
  EXPECT_EQ(ConfiguraTaxaSerial(115200), 6);
  EXPECT_EQ(ConfiguraTaxaSerial(0), 1);
  EXPECT_EQ(ConfiguraTaxaSerial(-1), 2);
  EXPECT_STREQ(gDevice.baudText, "-1");
  // The lowest int is written as a subtraction because 2147483648 does not fit an int literal. Its
  // text has 11 characters, the longest an int can need.
  EXPECT_EQ(ConfiguraTaxaSerial(-2147483647 - 1), 11);
  EXPECT_STREQ(gDevice.baudText, "-2147483648");
  // Five calls leave ten lines, a name and an argument line for each, with no HLO line between
  // them.
  EXPECT_EQ(NewLines(), (Lines_{"HLI ConfiguraTaxaSerial", "HLI {\"9600\"}", "HLI ConfiguraTaxaSerial",
                                "HLI {\"115200\"}", "HLI ConfiguraTaxaSerial", "HLI {\"0\"}", "HLI ConfiguraTaxaSerial",
                                "HLI {\"-1\"}", "HLI ConfiguraTaxaSerial", "HLI {\"-2147483648\"}"}));
}

TEST_F(FrameTest, FramelessFunctionsWriteNothing) {
  EnableLog();
  EXPECT_EQ(IoControl(5), 1);
  EXPECT_EQ(PrinterReset(), 1);
  EXPECT_EQ(AutenticaDoc(1, 2), 1);
  EXPECT_TRUE(NewLines().empty());
}

TEST_F(FrameTest, HabilitaLogWritesOnlyTheLinesOfTheModeInForce) {
  // On from off: only the version and result lines reach the file.
  Habilita_Log(1, dir.path().c_str());
  EXPECT_EQ(Lines(), (Lines_{"LIB VERSION: 01 01 00", "HLO {\"1\"}"}));
  // Off from on: only the two lines before the switch.
  Habilita_Log(0, dir.path().c_str());
  // The name and arguments are logged before the new mode is stored and the result after it.
  // Switching off therefore keeps the first two lines and loses the HLO line, the reverse of
  // switching on.
  EXPECT_EQ(Lines(),
            (Lines_{"LIB VERSION: 01 01 00", "HLO {\"1\"}", "HLI Log", "HLI {\"0\", \"" + dir.path() + "\"}"}));
  AcionaGaveta();
  EXPECT_EQ(Lines().size(), 4u) << "logging is off";
}

// 256 is 0x100, so its low byte is 0. The stored mode keeps the full value, yet no file appears,
// not even the lock file that mode 2 leaves.
TEST_F(FrameTest, Mode256CountsAsZeroButIsKeptWhole) {
  EXPECT_EQ(Habilita_Log(256, dir.path().c_str()), 1);
  EXPECT_EQ(gCallLog.mode, 256);
  AcionaGaveta();
  EXPECT_TRUE(ListFolder(dir.path()).empty());
}

TEST_F(FrameTest, Mode2SendsEveryChannelToTheTempFileWithoutHeader) {
  EnableLog(2);
  AcionaGaveta();
  EXPECT_EQ(ListFolder(dir.path()), (Lines_{"temp.txt", "tvlog.lock"}));
  // The raw file is read here, so the time stamps, the two spaces after them and the CR LF line
  // ends are part of the check.
  EXPECT_EQ(ReadFile(dir.file("temp.txt")),
            "10:30:05  LIB VERSION: 01 01 00\r\n10:30:05  HLO {\"1\"}\r\n"
            "10:30:05  HLI AcionaGaveta\r\n10:30:05  HLO {\"1\"}\r\n");
}

TEST_F(FrameTest, AMissingFolderLeavesEveryChannelSilentAndCreatesNothing) {
  const std::string missing = dir.file("nowhere");
  // The call still returns 1, so a caller can't tell from the result that the folder was not
  // found. The empty stored folder is the visible sign.
  EXPECT_EQ(Habilita_Log(1, missing.c_str()), 1);
  AcionaGaveta();
  EXPECT_TRUE(ListFolder(dir.path()).empty());
  EXPECT_STREQ(gCallLog.channel.folder, "");
}

TEST_F(FrameTest, NothingIsLoggedBeforeHabilitaLog) {
  // With an empty folder name a relative path would resolve to the current folder. That folder may
  // already hold files, so the listing is compared with an earlier one and not with an empty list.
  const Lines_ before = ListFolder(".");
  AcionaGaveta();
  ImprimeTexto("x");
  EXPECT_EQ(ListFolder("."), before) << "no file appears in the current folder either";
  EXPECT_STREQ(gCallLog.channel.folder, "");
}

}  // namespace
}  // namespace velpra::testing
