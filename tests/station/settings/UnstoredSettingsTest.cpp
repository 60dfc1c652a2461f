// The settings pages with a class key the registry does not let them change
// (its permissions deny every change, as an administrator can set them):
// the driver still gets what the user chose, and the user is told that it
// was not stored, so that the next start does not silently bring back the
// old settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "station/settings/Page80211nSettingDlg.h"
#include "station/settings/PageAdvanceDlg.h"
#include "station/settings/PageCCXConfigDlg.h"
#include "station/settings/PageWMMDlg.h"
#include "tests/station/settings/SettingsMachine.h"

using namespace corvina;
using settingstest::SettingsMachine;

namespace {

constexpr char kClassKey[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";
constexpr char kNotStored[] = "The settings could not be written to the registry.";

struct Case {
  const char* name;
  int tab;
  std::function<CWnd*(CCorvinaDlg*)> page;
  int control;    // what the user clicks
  uint32_t oid;   // what the driver is sent all the same
  const char* value;  // a class-key value the click stores
};

const Case kCases[] = {
    {"advanced Apply", IDC_TAB_ADVANCE, [](CCorvinaDlg* m) -> CWnd* { return m->m_pAdvancePage; }, IDC_ADV_APPLY,
     0xFF8C0002, "WirelessMode"},
    {"802.11n Apply", IDC_TAB_80211N, [](CCorvinaDlg* m) -> CWnd* { return m->m_p80211nPage; }, IDC_HT_APPLY,
     0xFF8C0026, "BACapability"},
    {"CCX Apply", IDC_TAB_CCX_CONFIG, [](CCorvinaDlg* m) -> CWnd* { return m->m_pCcxConfigPage; },
     CPageCCXConfigDlg::IDC_APPLY, 0xFFF1011E, "CCX2Control"},
    {"QoS WMM switch", IDC_TAB_WMM, [](CCorvinaDlg* m) -> CWnd* { return m->m_pWmmPage; }, IDC_WMM_ENABLE, 0xFFF1012D,
     "WMMCapable"},
};

}  // namespace

TEST(UnstoredSettings, EachPageSendsTheSettingAndSaysItWasNotStored) {
  for (const Case& c : kCases) {
    for (bool locked : {false, true}) {
      const std::string label = std::string(c.name) + (locked ? ", class key locked" : "");
      SettingsMachine m(std::string("[registry]\nkey=") + kClassKey + "\nWMMCapable=sz:1\n");
      m.ClickTab(IDC_TAB_SITESURVEY);
      m.ClickTab(c.tab);
      HWND page = m.Read([&m, &c] { return c.page(m.Main())->m_hWnd; });
      ASSERT_NE(page, nullptr) << label;
      if (locked) m.registry().DenyWrites(kClassKey);
      const std::string before = m.ClassKeyText(c.value);
      m.Mark();
      m.Click(page, c.control);
      m.host().RunFor(100);
      EXPECT_FALSE(m.LastSet(c.oid).empty()) << label << ": the driver was not sent the setting";
      if (!locked) {
        EXPECT_EQ(m.StationMessage(), "<no message box>") << label;
        EXPECT_NE(m.ClassKeyText(c.value), "<missing>") << label;
        continue;
      }
      EXPECT_EQ(m.StationMessage(), kNotStored) << label;
      m.AnswerStationMessage();
      EXPECT_EQ(m.StationMessage(), "<no message box>") << label << ": said once";
      EXPECT_EQ(m.ClassKeyText(c.value), before) << label;
    }
  }
}
