// The About page: file versions and dates of the utility and the driver
// file, the adapter's EEPROM and firmware versions and MAC address, read
// again at every showing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/Launcher.h"
#include "station/settings/PageAboutDlg.h"
#include "tests/station/settings/SettingsMachine.h"

using namespace corvina;
using ::testing::HasSubstr;
using ::testing::Not;
using settingstest::SettingsMachine;

namespace {

// 2026-12-17 09:00 and 2026-01-01 00:00, UTC.
constexpr char kExeFile[] =
    "[file]\npath=C:\\Program Files\\Korvel\\Corvina.exe\nversion=1.2.30.4\nwritten=1797498000\n";
constexpr char kDriver32[] =
    "[file]\npath=C:\\Windows\\system32\\drivers\\kvelvv32.sys\nversion=3.1.0.7\nwritten=1767225600\n";

// The described files replace the default machine's, so the language file
// comes along.
std::string Files(const std::string& files) {
  return files + "[file]\npath=C:\\Program Files\\Korvel\\Languages\\Lang0409.ini\nhost=" + kvtest::SourceRoot() +
         "station/resources/Languages/Lang0409.ini\n";
}

class AboutMachine : public SettingsMachine {
 public:
  explicit AboutMachine(const std::string& overlay) : SettingsMachine(overlay) {
    // The page's window handle is read once, before the first Show, and reused by View and by
    // clicks on the page, so the window has to exist from start-up and survive tab changes.
    page = Read([this] { return Main()->m_pAboutPage->m_hWnd; });
  }
  void Show() {
    // Leaving for another tab first makes the next click a real change of page even when the About
    // page is already up, so a second Show in a test reads the files and the adapter again.
    ClickTab(IDC_TAB_SITESURVEY);
    ClickTab(IDC_TAB_ABOUT);
  }
  std::string View() { return host().TextView(page); }
  HWND page = nullptr;
};

}  // namespace

TEST(AboutPage, ShowsTheFilesVersionsAndDatesAndWhatTheAdapterAnswers) {
  AboutMachine m(Files(std::string(kExeFile) + kDriver32));
  m.Show();
  const std::string view = m.View();
  EXPECT_THAT(view, HasSubstr("[1085] static \"Copyright (C) Korvel Technology Corp. All rights reserved.\""));
  // Label and value are matched as one string across the view's line break, so the value must be
  // listed directly under its own label. The doubled backslash matches the escaped newline the
  // view prints for a line end inside the control's text.
  EXPECT_THAT(view, HasSubstr("[1173] static \"Utility Version\"\n  [1053] static \"1.2.30.4\\n\""));
  EXPECT_THAT(view, HasSubstr("[1056] static \"12-17-2026\""));
  EXPECT_THAT(view, HasSubstr("[1175] static \"Driver Version\"\n  [1052] static \"3.1.0.7\\n\""));
  // The driver's 1767225600 is exactly midnight UTC, so a conversion through a time zone west of
  // UTC would show 12-31-2025 here.
  EXPECT_THAT(view, HasSubstr("[1055] static \"01-01-2026\""));
  EXPECT_THAT(view, HasSubstr("[1057] static \"1.0\\n\""));
  // An Elvast chip has firmware: the row shows.
  EXPECT_THAT(view, HasSubstr("[3180] static \"Firmware Version\"\n  [1058] static \"1.0\\n\""));
  EXPECT_THAT(view, HasSubstr("[3059] static \"00-0C-43-12-34-56\""));
}

TEST(AboutPage, TheDefaultMachineInstallsItsProgramAndDriverWithTheirVersions) {
  AboutMachine m("");
  m.Show();
  const std::string view = m.View();
  EXPECT_THAT(view, HasSubstr("[1085] static \"Copyright (C) Korvel Technology Corp. All rights reserved.\""));
  EXPECT_THAT(view, HasSubstr("[1053] static \"2.4.1.6\\n\""));
  EXPECT_THAT(view, HasSubstr("[1056] static \"11-16-2026\""));
  EXPECT_THAT(view, HasSubstr("[1052] static \"3.2.0.14\\n\""));
  EXPECT_THAT(view, HasSubstr("[1055] static \"11-04-2026\""));
}

TEST(AboutPage, VersionBytesAndTheRowsOfUnansweredQueries) {
  AboutMachine m(Files(kExeFile));
  // The two versions take their bytes in opposite order and print them in decimal: {1, 2} gives
  // 1.2, while the firmware's {0x10, 0x02} below puts the second byte first and gives 2.16.
  m.adapter()->SetValue(0xFF0C0004, {1, 2, 0, 0});
  m.adapter()->SetValue(0xFF0C0005, {0x10, 0x02, 0, 0});
  m.Show();
  EXPECT_THAT(m.View(), HasSubstr("[1057] static \"1.2\\n\""));
  EXPECT_THAT(m.View(), HasSubstr("[1058] static \"2.16\\n\""));
  // No driver file: its texts stay empty.
  EXPECT_THAT(m.View(), HasSubstr("[1052] static \"\""));

  // A query the adapter refuses hides its row, also once it answers again;
  // a refused MAC address shows zeros.
  m.adapter()->Refuse(0xFF0C0004, 1);
  m.adapter()->Refuse(0xFF0C0005, 1);
  m.adapter()->Refuse(0x01010102, 1);
  m.Show();
  EXPECT_THAT(m.View(), Not(HasSubstr("[1057]")));
  EXPECT_THAT(m.View(), Not(HasSubstr("[1058]")));
  EXPECT_THAT(m.View(), HasSubstr("[3059] static \"00-00-00-00-00-00\""));
  // The showing before used up the single refusals, so both version queries are answered now, yet
  // only the firmware row comes back.
  m.Show();
  EXPECT_THAT(m.View(), Not(HasSubstr("[1177]")));
  EXPECT_THAT(m.View(), HasSubstr("[1058] static \"2.16\\n\""));  // firmware shows again
}

TEST(AboutPage, On64BitVistaTheDriverIsReadFromTheRealSystemFolder) {
  AboutMachine m(Files(std::string(kExeFile) + "[os]\nwow64=1\n" +
                       "[file]\npath=C:\\Windows\\system32\\drivers\\kvelvv64.sys\nversion=6.4.0.1\n"
                       "[file]\npath=C:\\Windows\\SysWOW64\\drivers\\kvelvv64.sys\nversion=9.9.9.9\n"));
  m.Show();
  EXPECT_THAT(m.View(), HasSubstr("[1052] static \"6.4.0.1\\n\""));
}

// For family 6 on system 11 the wow64 flag picks the 64-bit file, but on system 10 the same flag
// still gives kvelvxp.sys. A pair without a driver, such as family 6 on system 2, gives an empty
// path.
TEST(AboutPage, TheDriverFileByFamilyAndSystem) {
  struct Case {
    int family, os, wow64;
    const char* path;
  } cases[] = {
      {6, 11, 0, "C:\\Windows\\system32\\drivers\\kvelvv32.sys"},
      {6, 11, 1, "C:\\Windows\\system32\\drivers\\kvelvv64.sys"},
      {6, 10, 1, "C:\\Windows\\system32\\drivers\\kvelvxp.sys"},
      {4, 8, 0, "C:\\Windows\\system32\\drivers\\kvbrixp.sys"},
      {0, 7, 0, "C:\\Windows\\system32\\drivers\\kvald2k.sys"},
      {1, 5, 0, "C:\\Windows\\system32\\kvtov98.sys"},
      {6, 2, 0, ""},
      // No family found: no row of the table is read (it used to be row -1).
      {-1, 11, 0, ""},
  };
  SettingsMachine m;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.family) + "/" + std::to_string(c.os));
    EXPECT_EQ(m.Read([&] { return std::string(DriverFilePath(c.family, c.os, c.wow64).GetString()); }), c.path);
  }
}

TEST(AboutPage, TheWebSiteButtonOpensTheSiteInTheBrowser) {
  AboutMachine m(Files(kExeFile));
  m.Show();
  m.Click(m.page, IDC_ABOUT_WEB);
  m.host().RunFor(100);
  bool opened = false;
  // Other launches may be on record too, so a single record has to match in call, verb and address
  // together.
  for (const sim::LaunchRecord& l : m.host().Launches())
    if (l.how == "ShellExecute" && l.verb == "open" && l.path == kStationWebSite) opened = true;
  EXPECT_TRUE(opened);
}
