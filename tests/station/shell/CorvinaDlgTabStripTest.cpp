// The main window's tab strip: which tabs show where, scrolling, and tab
// switches, driven through the strip's buttons.
#include <gtest/gtest.h>

#include <vector>

#include "station/survey/PageSiteSurveyDlg.h"
#include "tests/station/shell/MainWindowMachine.h"

using namespace corvina;
using uitest::MainWindowMachine;

namespace {

// Dialog 102 uses "Trebuchet MS" 8: 6 by 13 pixels per 4 by 8 dialog units.
constexpr int kSlotWidth = 90;   // 60 units
constexpr int kLeftFrame = 38;   // 25 units
constexpr int kSlotHeight = 49;  // 30 units

int SlotX(int slot) { return kLeftFrame + (slot - 1) * kSlotWidth; }

}  // namespace

TEST(CorvinaDlgTabStrip, WithoutSsoTheStripShowsEightTabsAndScrollsRight) {
  MainWindowMachine m;
  m.OpenMain();
  // Profile ... WPS, CCX, Radio in slots 1-8; About, Help, 802.11n beyond.
  const std::vector<int> shown = {IDC_TAB_PROFILE, IDC_TAB_SITESURVEY, IDC_TAB_ADVANCE, IDC_TAB_STATISTICS,
                                  IDC_TAB_WMM,     IDC_TAB_WPS,        IDC_TAB_CCX_CONFIG, IDC_TAB_RADIO};
  for (size_t i = 0; i < shown.size(); ++i) {
    RECT r = m.StripRect(shown[i]);
    EXPECT_EQ(r.left, SlotX(static_cast<int>(i) + 1)) << shown[i];
    EXPECT_EQ(r.right - r.left, kSlotWidth) << shown[i];
    EXPECT_EQ(r.bottom - r.top, kSlotHeight) << shown[i];
  }
  for (int id : {IDC_TAB_SSO, IDC_TAB_ABOUT, IDC_TAB_HELP, IDC_TAB_80211N}) EXPECT_FALSE(m.Visible(id)) << id;
  // More than eight entries: both scroll buttons stand in their frames.
  ASSERT_TRUE(m.Visible(IDC_TAB_SCROLL_LEFT));
  ASSERT_TRUE(m.Visible(IDC_TAB_SCROLL_RIGHT));
  EXPECT_EQ(m.StripRect(IDC_TAB_SCROLL_LEFT).left, 0);
  EXPECT_FALSE(m.Enabled(IDC_TAB_SCROLL_LEFT));
  EXPECT_TRUE(m.Enabled(IDC_TAB_SCROLL_RIGHT));
  EXPECT_EQ(m.main()->TabButton(IDC_TAB_SCROLL_RIGHT)->m_nBitmapIn, IDB_SCROLL_RIGHT);
  // The stored place of the single-sign-on tab survives the pass.
  EXPECT_EQ(m.main()->TabButton(IDC_TAB_SSO)->m_nIndex, 7);
}

TEST(CorvinaDlgTabStrip, SsoInstalledTakesSlotSeven) {
  MainWindowMachine m;
  m.WriteHklm(uitest::kSsoKey, "SSOInstall", "1");
  m.OpenMain();
  EXPECT_EQ(m.StripRect(IDC_TAB_SSO).left, SlotX(7));
  EXPECT_EQ(m.StripRect(IDC_TAB_CCX_CONFIG).left, SlotX(8));
  EXPECT_FALSE(m.Visible(IDC_TAB_RADIO));
}

TEST(CorvinaDlgTabStrip, SsoTabFollowsInstallAndTheUsersRight) {
  struct Case {
    const char* install;  // null: no value
    bool admin;
    int allowProfile;
    BOOL expected;
  };
  const Case cases[] = {
      {nullptr, true, 0, FALSE}, {"1", true, 0, TRUE},  {"0", true, 0, FALSE},
      {"1", false, 0, FALSE},    {"1", false, 1, TRUE}, {nullptr, false, 1, FALSE},
  };
  for (const Case& c : cases) {
    MainWindowMachine m;
    if (c.install) m.WriteHklm(uitest::kSsoKey, "SSOInstall", c.install);
    g_bAdministrator = c.admin ? 1 : 0;
    m.hide().m_pRegistryProxy->m_AllowStandardUserSetProfile = c.allowProfile;
    EXPECT_EQ(IsSsoInstalled(), c.expected)
        << (c.install ? c.install : "none") << " admin=" << c.admin << " allow=" << c.allowProfile;
  }
}

TEST(CorvinaDlgTabStrip, ScrollRightThenResetBringsTheFirstTabBack) {
  MainWindowMachine m;
  m.OpenMain();
  m.ClickTab(IDC_TAB_SCROLL_RIGHT);
  EXPECT_FALSE(m.Visible(IDC_TAB_PROFILE));
  EXPECT_EQ(m.StripRect(IDC_TAB_SITESURVEY).left, SlotX(1));
  EXPECT_EQ(m.StripRect(IDC_TAB_ABOUT).left, SlotX(8));
  EXPECT_TRUE(m.Enabled(IDC_TAB_SCROLL_LEFT));

  m.ClickTab(IDC_TAB_SCROLL_RIGHT);
  m.ClickTab(IDC_TAB_SCROLL_RIGHT);
  // The 802.11n tab is the last one: it reached slot 8, nothing is left on
  // the right.
  EXPECT_EQ(m.StripRect(IDC_TAB_80211N).left, SlotX(8));
  EXPECT_FALSE(m.Enabled(IDC_TAB_SCROLL_RIGHT));

  m.main()->ResetTabScroll();
  EXPECT_EQ(m.StripRect(IDC_TAB_PROFILE).left, SlotX(1));
  EXPECT_FALSE(m.Enabled(IDC_TAB_SCROLL_LEFT));
  EXPECT_EQ(m.main()->TabButton(IDC_TAB_PROFILE)->m_nIndex, 1);
}

TEST(CorvinaDlgTabStrip, ElevenNTabHiddenByIniAndDisabledWithoutSupport) {
  {
    MainWindowMachine m("", "[Page]\r\n11n Setting=0\r\n");
    m.OpenMain();
    m.ClickTab(IDC_TAB_SCROLL_RIGHT);
    // Without the 802.11n tab the About tab is the last: one step brings it
    // into slot 8 and the right scroll button can be clicked no more.
    EXPECT_FALSE(m.Visible(IDC_TAB_80211N));
    EXPECT_EQ(m.StripRect(IDC_TAB_ABOUT).left, SlotX(8));
    EXPECT_FALSE(m.Enabled(IDC_TAB_SCROLL_RIGHT));
    EXPECT_THROW(m.ClickTab(IDC_TAB_SCROLL_RIGHT), kvtest::UserCannotReach);
    EXPECT_EQ(m.StripRect(IDC_TAB_ABOUT).left, SlotX(8));
    EXPECT_EQ(m.main()->TabButton(IDC_TAB_80211N)->m_nIndex, 11);  // stored place kept
  }
  {
    MainWindowMachine m;
    g_bHtSettingSupported = 0;
    m.OpenMain();
    m.ClickTab(IDC_TAB_SCROLL_RIGHT);
    m.ClickTab(IDC_TAB_SCROLL_RIGHT);
    m.ClickTab(IDC_TAB_SCROLL_RIGHT);
    EXPECT_TRUE(m.Visible(IDC_TAB_80211N));
    EXPECT_FALSE(m.Enabled(IDC_TAB_80211N));
  }
}

TEST(CorvinaDlgTabStrip, ClickingATabShowsItsPageOnly) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  EXPECT_TRUE(reinterpret_cast<CWnd*>(main->m_pProfilePage)->IsWindowVisible());
  m.ClickTab(IDC_TAB_SITESURVEY);
  EXPECT_FALSE(reinterpret_cast<CWnd*>(main->m_pProfilePage)->IsWindowVisible());
  EXPECT_TRUE(reinterpret_cast<CWnd*>(main->m_pSiteSurveyPage)->IsWindowVisible());
  EXPECT_EQ(main->TabButton(IDC_TAB_SITESURVEY)->m_nSelected, 1);
  EXPECT_EQ(main->TabButton(IDC_TAB_PROFILE)->m_nSelected, 0);
  // The same tab again: the same page stays shown.
  m.ClickTab(IDC_TAB_SITESURVEY);
  EXPECT_TRUE(reinterpret_cast<CWnd*>(main->m_pSiteSurveyPage)->IsWindowVisible());
  EXPECT_EQ(main->TabButton(IDC_TAB_SITESURVEY)->m_nSelected, 1);
}

TEST(CorvinaDlgTabStrip, TheUserSeesEightTabsTheScrollButtonsAndMore) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  // Collapsed: the strip (the left scroll button disabled while the first
  // tab stands first, the shown page, eight tabs, the right scroll button)
  // and More; the minimise button is for small screens only.
  const std::string strip =
      "  dialog\n"
      "    [6256] button \"\" disabled\n"
      "    dialog\n";
  // The shown page's own controls stand between the page and the tabs.
  // Each button with the bitmap it shows.
  const std::string tabs =
      "    [1124] button \"Profile\" #137\n"
      "    [1125] button \"Network\" #282\n"
      "    [1126] button \"Advanced\" #136\n"
      "    [1127] button \"Statistics\" #141\n"
      "    [1278] button \"WMM\" #280\n"
      "    [1279] button \"WPS\" #274\n"
      "    [1409] button \"CCX\" #318\n"
      "    [6248] button \"Radio On\" #272\n"
      "    [6257] button \"\" #303\n";
  const std::string view = m.host().TextView(main->m_hWnd);
  EXPECT_EQ(view.rfind("\"Korvel Wireless Utility\"\n  [1329] button \"More >>\" #301\n" + strip, 0), 0u) << view;
  EXPECT_NE(view.find("\n" + tabs), std::string::npos) << view;
  // Scrolled right by one: the first tab leaves the strip, About comes in
  // and the left scroll button can be pressed.
  m.ClickTab(IDC_TAB_SCROLL_RIGHT);
  const std::string scrolled = m.host().TextView(main->m_hWnd);
  EXPECT_NE(scrolled.find("    [6256] button \"\" #302\n"), std::string::npos) << scrolled;
  EXPECT_EQ(scrolled.find("[1124] button \"Profile\""), std::string::npos) << scrolled;
  EXPECT_NE(scrolled.find("    [6252] button \"About\" #289\n"), std::string::npos) << scrolled;
}

TEST(CorvinaDlgTabStrip, TabTextsComeFromTheLanguageFile) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  CString text;
  main->TabButton(IDC_TAB_PROFILE)->GetWindowText(text);
  EXPECT_EQ(text.str(), "Profile");
  main->TabButton(IDC_TAB_RADIO)->GetWindowText(text);
  EXPECT_EQ(text.str(), "Radio On");
  main->GetWindowText(text);
  EXPECT_EQ(text.str(), "Korvel Wireless Utility");
}

TEST(CorvinaDlgTabStrip, RadioButtonTogglesAndWritesTheClassKey) {
  MainWindowMachine m;
  m.OpenMain();
  m.ClickTab(IDC_TAB_RADIO);
  EXPECT_EQ(g_bRadioOn, 0);
  EXPECT_EQ(m.main()->TabButton(IDC_TAB_RADIO)->m_nBitmapIn, IDB_RADIO_OFF);
  EXPECT_EQ(m.ReadHklm(g_AdapterClassKey, "Radio"), " 1");
  m.ClickTab(IDC_TAB_RADIO);
  EXPECT_EQ(g_bRadioOn, 1);
  EXPECT_EQ(m.ReadHklm(g_AdapterClassKey, "Radio"), " 0");
}
