// The built library as a client loads it: every export under both names, the fixed
// results through both, and a clean unload.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/shared_library.h"
#include "tests/support/temp_folder.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

struct Export {
  const char* name;
  int argumentBytes;
};
const std::vector<Export> kExports = {
#define VELPRA_EXPORT(name, argumentBytes) {#name, argumentBytes},
#include "velpra/api/export_list.h"
#undef VELPRA_EXPORT
};

class LoadedLibrary : public ::testing::Test {
 protected:
  SharedLibrary library{BuiltLibraryPath()};

  // Calls the export under its plain and its underscored name through a pointer of its
  // declared type; both must give `expected`.
  template <typename Function, typename... Args>
  void ExpectBoth(const char* name, int expected, Args... args) {
    auto plain = reinterpret_cast<Function*>(library.find(name));
    auto twin = reinterpret_cast<Function*>(library.find(("_" + std::string(name)).c_str()));
    ASSERT_NE(plain, nullptr) << name;
    ASSERT_NE(twin, nullptr) << name;
    EXPECT_EQ(plain(args...), expected) << name;
    EXPECT_EQ(twin(args...), expected) << "_" << name;
  }
};

// The expected result comes first among the arguments after the name.
#define EXPECT_BOTH(name, ...) ExpectBoth<decltype(name)>(#name, __VA_ARGS__)

TEST_F(LoadedLibrary, EveryNameResolvesAndBothNamesAreOneFunction) {
  ASSERT_TRUE(library.loaded()) << BuiltLibraryPath();
  ASSERT_EQ(kExports.size(), 59u);
  for (const Export& e : kExports) {
    void* plain = library.find(e.name);
    void* twin = library.find(("_" + std::string(e.name)).c_str());
    EXPECT_NE(plain, nullptr) << e.name;
    EXPECT_EQ(plain, twin) << e.name;
  }
  EXPECT_EQ(library.find("SetFolder"), nullptr) << "internal names stay inside";
}

// Each group of functions without a frame is one body, exported under all its names.
TEST_F(LoadedLibrary, EachGroupWithoutAFrameIsOneFunction) {
  ASSERT_TRUE(library.loaded());
  const std::vector<std::vector<std::string>> groups = {
      {"AjustaLarguraPapel", "AtualizaFirmware", "ConfiguraModeloImpressora", "ConfiguraTamanhoExtrato",
       "EsperaImpressao", "HabilitaEsperaImpressao", "HabilitaExtratoLongo", "HabilitaPresenterRetratil", "IoControl",
       "ProgramaPresenterRetratil", "SelecionaQualidadeImpressao"},
      {"AutenticaDoc", "CaracterGrafico"},
      {"DocumentInserted", "PrinterReset", "VerificaPapelPresenter"},
  };
  for (const auto& group : groups) {
    void* body = library.find(group[0].c_str());
    ASSERT_NE(body, nullptr) << group[0];
    for (const std::string& name : group) {
      EXPECT_EQ(library.find(name.c_str()), body) << name << " is not the body of " << group[0];
      EXPECT_EQ(library.find(("_" + name).c_str()), body) << "_" << name;
    }
  }
}

// The functions that send nothing give their fixed result, whether or not a port is open.
TEST_F(LoadedLibrary, FixedResultsUnderBothNames) {
  ASSERT_TRUE(library.loaded());
  EXPECT_BOTH(AbrePorta, 1, "COM1", "x");
  EXPECT_BOTH(AcionaGaveta, 1);
  EXPECT_BOTH(AvancaPapel, 1, 5);
  EXPECT_BOTH(CortaPapel, 1);
  EXPECT_BOTH(Define1NVBitmap, 1, "a");
  EXPECT_BOTH(DefineDLBitmap, 1, "a");
  EXPECT_BOTH(DefineNVBitmap, 1, 5, 9);
  EXPECT_BOTH(ImprimeBitmap, 1, "a", 0);
  EXPECT_BOTH(ImprimeCodigoBarras, 1, 1, 2, 3, 4, 5, "a");
  EXPECT_BOTH(ImprimeCodigoBarrasISBN, -1, "978");
  EXPECT_BOTH(ImprimeCodigoBarrasMSI, -1, "1");
  EXPECT_BOTH(ImprimeCodigoBarrasPLESSEY, -1, "1");
  EXPECT_BOTH(ImprimeLogo, 1, 1, 2);
  EXPECT_BOTH(PrintDLBitmap, 1, 0);
  EXPECT_BOTH(PrintNVBitmap, 1, 1, 0);
  EXPECT_BOTH(SelectDithering, 1, 0);
  EXPECT_BOTH(VerificaEstadoResumido, 1, "a");
  EXPECT_BOTH(AjustaLarguraPapel, 1, 0);
  EXPECT_BOTH(AtualizaFirmware, 1, 0);
  EXPECT_BOTH(ConfiguraModeloImpressora, 1, 0);
  EXPECT_BOTH(ConfiguraTamanhoExtrato, 1, 0);
  EXPECT_BOTH(EsperaImpressao, 1, 0);
  EXPECT_BOTH(HabilitaEsperaImpressao, 1, 0);
  EXPECT_BOTH(HabilitaExtratoLongo, 1, 0);
  EXPECT_BOTH(HabilitaPresenterRetratil, 1, 0);
  EXPECT_BOTH(IoControl, 1, 0);
  EXPECT_BOTH(ProgramaPresenterRetratil, 1, 0);
  EXPECT_BOTH(SelecionaQualidadeImpressao, 1, 0);
  EXPECT_BOTH(AutenticaDoc, 1, 0, 0);
  EXPECT_BOTH(CaracterGrafico, 1, 0, 0);
  EXPECT_BOTH(DocumentInserted, 1);
  EXPECT_BOTH(PrinterReset, 1);
  EXPECT_BOTH(VerificaPapelPresenter, 1);
  EXPECT_BOTH(ConfiguraTaxaSerial, 4, 9600);
}

// A load builds fresh globals and an unload tears them down: logging switched on before
// an unload is off again after the next load, and nothing is left behind.
TEST_F(LoadedLibrary, UnloadAndReloadStartFresh) {
  ASSERT_TRUE(library.loaded());
  TempFolder dir;
  auto enable = reinterpret_cast<decltype(&Habilita_Log)>(library.find("Habilita_Log"));
  auto drawer = reinterpret_cast<decltype(&AcionaGaveta)>(library.find("AcionaGaveta"));
  enable(1, dir.path().c_str());
  drawer();
  const std::vector<std::string> files = ListFolder(dir.path());
  ASSERT_EQ(files, (std::vector<std::string>{"tvlog.lock", files.back()}));
  const std::string day = ReadFile(dir.file(files.back()));
  EXPECT_TRUE(library.unload());

  SharedLibrary again{BuiltLibraryPath()};
  ASSERT_TRUE(again.loaded());
  reinterpret_cast<decltype(&AcionaGaveta)>(again.find("AcionaGaveta"))();
  EXPECT_EQ(ReadFile(dir.file(files.back())), day) << "the new load logs nothing until Habilita_Log";
}

// Loading and unloading with nothing open creates, opens and logs nothing.
TEST(Unload, WithNothingOpenLeavesNoTrace) {
  TempFolder dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SharedLibrary library{BuiltLibraryPath()};
  const bool loaded = library.loaded();
  const bool unloaded = library.unload();
  std::filesystem::current_path(previous);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(unloaded);
  EXPECT_TRUE(ListFolder(dir.path()).empty());
}

}  // namespace
}  // namespace velpra::testing
