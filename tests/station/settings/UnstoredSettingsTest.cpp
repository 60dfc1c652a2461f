// The settings pages with a class key the registry does not let them change
// (its permissions deny every change, as an administrator can set them):
// the driver still gets what the user chose, and the user is told that it
// was not stored, so that the next start does not silently bring back the
// old settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/Disk.h"
#include "station/device/ProfileStore.h"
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

// The CCX page's diagnostic connect empties the active configuration and
// names the diagnostic channel in the class key; a store that refuses
// either is not taken for done.
TEST(UnstoredSettings, TheDiagnosticConnectSaysWhatItCouldNotStore) {
  struct Lock {
    const char* name;
    bool classKey;  // the class key denies every change
    bool config;    // the active configuration's file is read-only
    std::vector<std::string> messages;
  };
  const Lock cases[] = {
      {"nothing locked", false, false, {}},
      {"class key locked", true, false, {kNotStored}},
      {"configuration read-only", false, true,
       {"The active configuration could not be cleared: its profile is used again at the next start."}},
      {"both", true, true,
       {"The active configuration could not be cleared: its profile is used again at the next start.", kNotStored}},
  };
  for (const Lock& c : cases) {
    SettingsMachine m(std::string("[registry]\nkey=") + kClassKey + "\nSSID=sz:HomeNet\n");
    const std::string config =
        m.Read([] { return GetProfileFileName(g_AdapterInstanceId, ROLE_STA); });
    sim::Disk& disk = m.host().machine().Get<sim::Disk>();
    ASSERT_TRUE(disk.WriteFile(config, "[Config]\r\nCurProfile=Home\r\nSSID=486F6D65\r\nSSID_inHex=1\r\n"));
    m.ClickTab(IDC_TAB_CCX_CONFIG);
    HWND page = m.Read([&m] { return m.Main()->m_pCcxConfigPage->m_hWnd; });
    m.Click(page, CPageCCXConfigDlg::IDC_CCX);  // the diagnostic controls follow the CCX switch
    if (c.classKey) m.registry().DenyWrites(kClassKey);
    ASSERT_TRUE(disk.SetReadOnly(config, c.config));
    // The page keeps its diagnostic connect button hidden: no user reaches
    // it, and only its command can run the connect.
    ASSERT_TRUE(m.host().PostClickMessage(page, CPageCCXConfigDlg::IDC_DIAGNOSTIC_CONNECT));
    m.host().RunFor(100);
    std::vector<std::string> shown;
    for (std::string text = m.StationMessage(); text != "<no message box>"; text = m.StationMessage()) {
      shown.push_back(text);
      m.AnswerStationMessage();
      if (shown.size() > 3) break;
    }
    EXPECT_EQ(shown, c.messages) << c.name;
    EXPECT_EQ(m.ClassKeyText("SSID") == "Diagnostic Channel", !c.classKey) << c.name;
    EXPECT_EQ(disk.ReadFile(config)->find("CurProfile=Home") != std::string::npos, c.config) << c.name;
  }
}
