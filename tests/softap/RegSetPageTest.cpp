// The register engineering page, added to the sheet for the test (the
// utility builds it but shows it nowhere): register reads and writes, the
// dump files and the MIC-error run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "softap/KvPropSheet.h"
#include "tests/softap/ApMachine.h"

using aptest::ApMachine;

namespace {

struct RegBench {
  ApMachine m;
  kvtest::ProcessRef p;
  HWND page = nullptr;
  RegBench() {
    p = m.Start("");
    // No user can add the page: the utility shows it nowhere. The test adds
    // it as the sheet's own code would; the user then opens it by its tab.
    m.host().RunOn(p, [] {
      auto* sheet = belvane::g_pHideDlg->m_pSheet;
      sheet->AddPage(&sheet->m_RegSet);
    });
    m.host().RunUntilIdle();
    if (aptest::ClickSheetTab(m, "Setting Register")) page = aptest::SheetPage(m, "Setting Register");
  }
  void Set(int id, const char* text) { aptest::Retype(m, page, id, text); }
  std::string Get(int id) {
    char text[64] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
  }
  void Press(int id) {
    m.host().Click(page, id);
    m.host().RunFor(10);
  }
  std::string File(const char* name) {
    return m.disk().ReadFile(std::string("C:\\Program Files\\Korvel\\") + name).value_or("<none>");
  }
};

}  // namespace

TEST(RegSetPage, AMacRegisterIsWrittenReadAndDumpedWithEightUpperCaseDigits) {
  RegBench b;
  ASSERT_NE(b.page, nullptr);
  b.Set(1096, "1004");
  b.Set(1087, "deadbeef");
  b.Press(1093);
  b.Set(1087, "0");
  b.Press(1090);
  EXPECT_EQ(b.Get(1087), "DEADBEEF");
  b.Set(1096, "1001");
  b.Set(1098, "1013");
  b.Press(1099);
  EXPECT_EQ(b.File("MacDump.txt"),
            "00001000 = 00000000\r\n00001004 = DEADBEEF\r\n00001008 = 00000000\r\n0000100c = 00000000\r\n"
            "00001010 = 00000000\r\n");
}

TEST(RegSetPage, DumpRangesFollowTheirEdits) {
  RegBench b;
  b.Set(1098, "");
  b.Set(1096, "5000");
  b.Press(1099);
  EXPECT_EQ(b.File("MacDump.txt"), "00000000 = 00000000\r\n") << "no Offset 2: one line for offset 0";
  b.Set(1097, "250");
  b.Set(1105, "300");
  b.Press(1106);
  const std::string bbp = b.File("BaseBandDump.txt");
  EXPECT_EQ(std::count(bbp.begin(), bbp.end(), '\n'), 6);
  EXPECT_EQ(bbp.substr(0, 11), "250 = 00\r\n2");
  b.m.host().AnswerNextMessageBoxes({IDOK});
  b.Set(1105, "100");
  b.Press(1106);
  ASSERT_FALSE(b.m.host().MessageBoxes().empty());
  EXPECT_EQ(b.m.host().MessageBoxes().back().text, "ID 2 can't be less than ID 1");
}

TEST(RegSetPage, ADumpThatCannotBeWrittenWholeSaysSo) {
  // Mended: a failed write used to leave a short file without a word.
  RegBench b;
  b.Set(1096, "0");
  b.Set(1098, "fc");
  b.m.disk().SetFreeSpace(100);  // room for a few of the 64 lines
  b.m.host().AnswerNextMessageBoxes({IDOK});
  b.Press(1099);
  ASSERT_FALSE(b.m.host().MessageBoxes().empty());
  EXPECT_EQ(b.m.host().MessageBoxes().back().text, "The dump file cannot be written.");
  b.m.disk().SetFreeSpace(std::nullopt);
  const size_t boxes = b.m.host().MessageBoxes().size();
  b.Press(1099);
  EXPECT_EQ(b.m.host().MessageBoxes().size(), boxes) << "with room the dump says nothing";
  const std::string dump = b.File("MacDump.txt");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 64);
}

TEST(RegSetPage, AValueTheChecksRefuseIsNotSent) {
  // Mended: the request used to go out after a failed check.
  RegBench b;
  b.m.adapter()->ClearLog();
  b.m.host().AnswerNextMessageBoxes({IDOK});
  b.Set(1097, "300");
  b.Press(1094);
  EXPECT_FALSE(b.m.host().MessageBoxes().empty());
  for (const auto& r : b.m.adapter()->Log()) EXPECT_NE(r.oid, 0x0DF10105u);
}

TEST(RegSetPage, AMicErrorRunSendsThreeErrorsAndKeepsTheButtonOffUntilTheLast) {
  RegBench b;
  b.Set(1104, "10");
  b.m.adapter()->ClearLog();
  const uint64_t start = b.m.host().Now();
  b.Press(1100);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(b.page, 1100)));
  b.m.host().RunFor(119000);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(b.page, 1100)));
  b.m.host().RunFor(1100);
  std::vector<uint64_t> sends;
  for (const auto& r : b.m.adapter()->Log())
    if (r.oid == 0x0DF10115u) sends.push_back(r.timeMs - start);
  EXPECT_THAT(sends, ::testing::ElementsAre(0u, 70000u, 120000u));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(b.page, 1100)));
}
