/*
 * Checks through C linkage that 59 exports are counted and calls return 1.
 */
#include <gtest/gtest.h>

extern "C" int velpra_c_export_count(void);
extern "C" int velpra_c_client_calls(void);

TEST(CClient, SeesEveryExportAndCallsThroughTheImportLibrary) {
  EXPECT_EQ(velpra_c_export_count(), 59);
  EXPECT_EQ(velpra_c_client_calls(), 1);
}
