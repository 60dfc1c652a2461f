// The main window as the monitor and the user drive it: which tabs the
// connection allows, the radio button and the survey page it resets, help
// (button and F1), the small-screen layout and what Enter really does
// inside a page.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/Adapter.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Launcher.h"
#include "platform/sim/Process.h"
#include "platform/sim/RegistryService.h"
#include "platform/sim/Wlan.h"
#include "station/survey/InvalidIDPW.h"
#include "station/survey/PageSiteSurveyDlg.h"
#include "tests/station/shell/MainWindowMachine.h"

using namespace corvina;
using uitest::MainWindowMachine;

namespace {

constexpr const char* kHelpFile = "C:\\Program Files\\Korvel\\KVCONFIGENG.CHM";

RECT ScreenRect(CWnd* w) {
  RECT r = {};
  w->GetWindowRect(&r);
  return r;
}

int HelpLaunches(MainWindowMachine& m) {
  int n = 0;
  for (const sim::LaunchRecord& r : m.host().Launches())
    if (r.how == "ShellExecute" && r.verb == "open" && r.path == kHelpFile) ++n;
  return n;
}

// The adapter's Native WiFi interface as the hidden window holds it, with
// the service's record of the current connection set by the test.
void AttachWlan(MainWindowMachine& m) {
  const std::string name = m.host().machine().Get<sim::Adapters>().First()->config().description;
  ASSERT_EQ(m.hide().m_Wlan.Attach(name.c_str(), nullptr), 0u);
}
void SetConnection(MainWindowMachine& m, bool connected, bool adhoc) {
  auto adapter = m.host().machine().Get<sim::Adapters>().First();
  GUID guid{};
  ASSERT_TRUE(sim::ParseGuid(adapter->config().instanceId, &guid));
  m.host().machine().Get<sim::WlanService>().With(sim::GuidText(guid), [&](sim::WlanService::IfaceState& s) {
    s.connection.connected = connected;
    s.connection.network.ssid = "Net";
    s.connection.network.adhoc = adhoc;
  });
}

}  // namespace

TEST(CorvinaDlgState, QosTabFollowsTheBssTypeAndTheChipGeneration) {
  struct Case {
    bool connected;
    bool adhoc;
    int firstGen;
    bool wmm;
    bool wps;
  };
  const Case cases[] = {
      {true, false, 0, true, true},   {true, true, 0, false, true},  {false, false, 0, true, true},
      {true, false, 1, false, false}, {true, true, 1, false, false},
  };
  for (const Case& c : cases) {
    MainWindowMachine m;
    AttachWlan(m);
    SetConnection(m, c.connected, c.adhoc);
    m.OpenMain();
    g_bFirstGenChip = c.firstGen;
    m.main()->EnableTabsByState();
    const std::string what = std::string(c.connected ? (c.adhoc ? "ad hoc" : "infrastructure") : "not connected") +
                             " firstGen=" + std::to_string(c.firstGen);
    EXPECT_EQ(m.Enabled(IDC_TAB_WMM), c.wmm) << what;
    EXPECT_EQ(m.Enabled(IDC_TAB_WPS), c.wps) << what;
    // The ad hoc link ends: the next poll gives the tab back.
    if (c.adhoc && !c.firstGen) {
      SetConnection(m, false, false);
      m.main()->EnableTabsByState();
      EXPECT_TRUE(m.Enabled(IDC_TAB_WMM));
    }
    m.hide().m_Wlan.Detach();
  }
}

TEST(CorvinaDlgState, WithoutNativeWifiTheQosTabStaysEnabled) {
  MainWindowMachine m;  // the hidden window's interface is not attached
  m.OpenMain();
  m.main()->EnableTabsByState();
  EXPECT_TRUE(m.Enabled(IDC_TAB_WMM));
  EXPECT_TRUE(m.Enabled(IDC_TAB_WPS));
}

TEST(CorvinaDlgRadio, PictureAtCreationFollowsTheClassKeyAndTextFollowsTheFlag) {
  struct Case {
    const char* radio;  // null: no value
    UINT bitmap;
  };
  const Case cases[] = {{nullptr, IDB_RADIO_ON}, {" 0", IDB_RADIO_ON}, {" 1", IDB_RADIO_OFF},
                        {"0", IDB_RADIO_ON},     {"2", IDB_RADIO_OFF}, {"off", IDB_RADIO_ON}};
  for (const Case& c : cases) {
    MainWindowMachine m;
    if (c.radio) m.WriteHklm(g_AdapterClassKey, "Radio", c.radio);
    g_bRadioOn = 1;
    m.OpenMain();
    CShadeButtonST* radio = m.main()->TabButton(IDC_TAB_RADIO);
    EXPECT_EQ(radio->m_nBitmapIn, c.bitmap) << (c.radio ? c.radio : "none");
    CString text;
    radio->GetWindowText(text);
    EXPECT_EQ(text.str(), g_LangStrings.IDS_RADIOON.str());
  }
}

TEST(CorvinaDlgRadio, TurningTheRadioOnResetsTheSurveyAndBothWaysMarkItForARefill) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  CPageSiteSurveyDlg* survey = main->m_pSiteSurveyPage;
  survey->m_SortOrder = SORT_BY_SIGNAL;
  survey->m_SelectedNetwork.assign(120, 0x5A);
  survey->m_SecurityClass = 5;

  m.ClickTab(IDC_TAB_RADIO);  // off
  ASSERT_EQ(g_bRadioOn, 0);
  EXPECT_EQ(survey->m_bRefillPending, 1);
  EXPECT_EQ(survey->m_SortOrder, SORT_BY_SIGNAL) << "turning the radio off keeps the survey's state";
  EXPECT_EQ(survey->m_SelectedNetwork.size(), 120u);

  survey->m_bRefillPending = 0;
  m.ClickTab(IDC_TAB_RADIO);  // on
  ASSERT_EQ(g_bRadioOn, 1);
  EXPECT_EQ(survey->m_bRefillPending, 1);
  EXPECT_EQ(survey->m_SortOrder, SORT_BY_SSID);
  EXPECT_TRUE(survey->m_SelectedNetwork.empty());
  EXPECT_EQ(survey->m_SecurityClass, 0);
  EXPECT_EQ(main->TabButton(IDC_TAB_RADIO)->m_nBitmapIn, IDB_RADIO_ON);
}

TEST(CorvinaDlgRadio, SmallScreenRadioButtonCarriesNoPictureEitherWay) {
  MainWindowMachine m("[display]\nheight=600\n");
  m.OpenMain();
  EXPECT_EQ(m.main()->TabButton(IDC_TAB_RADIO)->m_nBitmapIn, 0u);
  m.ClickTab(IDC_TAB_RADIO);
  // As every strip button on a small screen, and as the hardware switch
  // leaves it.
  EXPECT_EQ(m.main()->TabButton(IDC_TAB_RADIO)->m_nBitmapIn, 0u);
  CString text;
  m.main()->TabButton(IDC_TAB_RADIO)->GetWindowText(text);
  EXPECT_EQ(text.str(), g_LangStrings.IDS_RADIOOFF.str());
  m.ClickTab(IDC_TAB_RADIO);
  EXPECT_EQ(m.main()->TabButton(IDC_TAB_RADIO)->m_nBitmapIn, 0u);
}

TEST(CorvinaDlgHelp, OnASmallScreenTheHelpButtonGetsItsPictureAfterAClick) {
  MainWindowMachine m("[display]\nheight=600\n");
  m.host().machine().Get<sim::Disk>().WriteFile(kHelpFile, "help");
  CCorvinaDlg* main = m.OpenMain();
  EXPECT_EQ(main->TabButton(IDC_TAB_HELP)->m_nBitmapIn, 0u);
  m.ClickTab(IDC_TAB_HELP);
  EXPECT_EQ(HelpLaunches(m), 1);
  EXPECT_EQ(main->TabButton(IDC_TAB_HELP)->m_nBitmapIn, IDB_HELP);
}

TEST(CorvinaDlgHelp, HelpButtonOpensTheHelpFileBesideTheProgram) {
  MainWindowMachine m;
  m.host().machine().Get<sim::Disk>().WriteFile(kHelpFile, "help");
  CCorvinaDlg* main = m.OpenMain();
  // With the help file present the help button is the strip's last entry:
  // two steps right bring it into the last slot.
  m.ClickTab(IDC_TAB_SCROLL_RIGHT);
  m.ClickTab(IDC_TAB_SCROLL_RIGHT);
  ASSERT_TRUE(m.Visible(IDC_TAB_HELP));
  m.ClickTab(IDC_TAB_HELP);
  EXPECT_EQ(HelpLaunches(m), 1);
  EXPECT_EQ(main->TabButton(IDC_TAB_HELP)->m_nBitmapIn, IDB_HELP);
}

TEST(CorvinaDlgHelp, F1OpensHelpOnlyWhenTheFileExists) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  m.ClickTab(IDC_TAB_SITESURVEY);  // F1 in the page the user sees
  HWND page = reinterpret_cast<CWnd*>(main->m_pSiteSurveyPage)->m_hWnd;
  m.host().Key(page, VK_F1);
  m.host().PumpFor(0);
  EXPECT_EQ(HelpLaunches(m), 0);

  m.host().machine().Get<sim::Disk>().WriteFile(kHelpFile, "help");
  m.host().Key(page, VK_F1);
  m.host().PumpFor(0);
  EXPECT_EQ(HelpLaunches(m), 1);
}

TEST(CorvinaDlgHelp, LastTabRuleWithoutTheElevenNTab) {
  // The 802.11n tab is out: the help button is the last tab only while
  // its file exists, else the About tab.
  for (bool helpFile : {false, true}) {
    MainWindowMachine m("", "[Page]\r\n11n Setting=0\r\n");
    if (helpFile) m.host().machine().Get<sim::Disk>().WriteFile(kHelpFile, "help");
    m.OpenMain();
    m.ClickTab(IDC_TAB_SCROLL_RIGHT);
    EXPECT_EQ(m.Enabled(IDC_TAB_SCROLL_RIGHT), helpFile) << helpFile;
  }
}

TEST(CorvinaDlgSmallScreen, FramesAndPagesMoveUpWithTheStrip) {
  MainWindowMachine m("[display]\nheight=600\n");
  CCorvinaDlg* main = m.OpenMain();
  CResizeDlg* profile = reinterpret_cast<CResizeDlg*>(main->m_pProfilePage);
  const RECT upper = ScreenRect(main->GetDlgItem(IDC_UPPER_FRAME));
  const RECT page = ScreenRect(profile);
  const RECT strip = ScreenRect(main->m_pTabDlg);
  EXPECT_EQ(page.top, upper.top);
  EXPECT_EQ(page.bottom, upper.bottom);
  EXPECT_LE(page.bottom, strip.bottom) << "the page fits inside the tab strip's window";
  // The strip buttons end where the upper frame begins.
  const RECT button = ScreenRect(main->TabButton(IDC_TAB_PROFILE));
  EXPECT_EQ(button.bottom, upper.top);
  // Every panel stands on the lifted lower frame.
  const RECT lower = ScreenRect(main->GetDlgItem(IDC_LOWER_FRAME));
  EXPECT_EQ(ScreenRect(main->Panel(PANEL_LINK_STATUS)).top, lower.top);
}

TEST(CorvinaDlgSmallScreen, LessKeepsTheUpperPageAndTheMoreButtonInTheWindow) {
  MainWindowMachine m("[display]\nheight=600\n");
  CCorvinaDlg* main = m.OpenMain();
  m.host().Click(main->m_hWnd, IDC_BTN_MORE);
  m.host().PumpFor(0);
  ASSERT_EQ(g_bExpanded, 1);
  const RECT lower = ScreenRect(main->GetDlgItem(IDC_LOWER_FRAME));
  EXPECT_EQ(ScreenRect(main).bottom, lower.bottom);

  m.host().Click(main->m_hWnd, IDC_BTN_MORE);
  m.host().PumpFor(0);
  ASSERT_EQ(g_bExpanded, 0);
  const RECT window = ScreenRect(main);
  EXPECT_EQ(window.bottom, lower.top + 5);
  EXPECT_GE(window.bottom, ScreenRect(&main->m_BtnMore).bottom) << "the user can still press More";
  EXPECT_GE(window.bottom, ScreenRect(main->GetDlgItem(IDC_UPPER_FRAME)).bottom);
  CString text;
  main->m_BtnMore.GetWindowText(text);
  EXPECT_EQ(text.str(), g_LangStrings.IDS_BTN_MORE.str());
}

namespace {

// A page of the credential panel's template, counting the OK and Cancel
// commands that reach it.
template <class Base>
class CountingPage : public Base {
 public:
  CountingPage() : Base(CInvalidIDPW::IDD, nullptr) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) ++ok;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) ++cancel;
    return Base::WindowProc(message, wParam, lParam);
  }
  int ok = 0;
  int cancel = 0;
};

// The program's loop offers every message to the dialogs around its window
// first (that is where Enter becomes IDOK); the host's pump does not.
void PumpLikeTheProgram() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

template <class Page>
void PressEnterAndEscape(MainWindowMachine& m, Page& page) {
  ASSERT_TRUE(page.Create(CInvalidIDPW::IDD, m.main()));
  page.ShowWindow(SW_SHOW);
  // The main window makes no such page of its own: the test shows it above
  // the window's panels, where a user would see it.
  ::SetWindowPos(page.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Before a connect the panel shows none of its edits: the keys go to the
  // page, which has the focus.
  ::SetFocus(page.m_hWnd);
  m.host().Key(page.m_hWnd, VK_RETURN);
  m.host().Key(page.m_hWnd, VK_ESCAPE);
  PumpLikeTheProgram();
}

}  // namespace

TEST(CorvinaDlgPages, EnterAndEscapeReachAPageAsOkAndCancelAndLeaveItOpen) {
  MainWindowMachine m;
  m.OpenMain();
  CountingPage<CStationPage<PAGE_EDGE_TOP_LINE, true>> page;
  PressEnterAndEscape(m, page);
  EXPECT_EQ(page.ok, 1);
  EXPECT_EQ(page.cancel, 1);
  EXPECT_FALSE(::IsDialogEnded(page.m_hWnd, nullptr));
  EXPECT_FALSE(::IsDialogEnded(m.main()->m_hWnd, nullptr)) << "the keys never reach the main window";
  EXPECT_TRUE(page.IsWindowVisible());
  page.DestroyWindow();

  // The same keys end a dialog that does not follow the page convention:
  // what every page guards against.
  CountingPage<CResizeDlg> plain;
  PressEnterAndEscape(m, plain);
  EXPECT_EQ(plain.ok, 1);
  EXPECT_TRUE(::IsDialogEnded(plain.m_hWnd, nullptr));
  plain.DestroyWindow();
}

TEST(WapiConnMsg, KeepsItsTemplateFontOnASmallScreenAndShowsItsText) {
  for (int height : {600, 768}) {
    MainWindowMachine m("[display]\nheight=" + std::to_string(height) + "\n");
    CWAPIConnMsgDlg dlg;
    ASSERT_TRUE(dlg.Create(CWAPIConnMsgDlg::IDD, nullptr));
    RECT client = {};
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.right, 240) << "160 units in the template's 8-point font, screen " << height;
    char text[64] = {};
    ::GetDlgItemTextA(dlg.m_hWnd, CWAPIConnMsgDlg::IDC_CONN_TEXT, text, sizeof(text));
    EXPECT_STREQ(text, "Connecting...");
    dlg.m_Text = "Connecting to HomeNet...";
    dlg.UpdateData(FALSE);
    ::GetDlgItemTextA(dlg.m_hWnd, CWAPIConnMsgDlg::IDC_CONN_TEXT, text, sizeof(text));
    EXPECT_STREQ(text, "Connecting to HomeNet...");
    // Shown, the user reads the one line.
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(m.host().TextView(dlg.m_hWnd), "\"\"\n  [3216] static \"Connecting to HomeNet...\"\n");
    dlg.DestroyWindow();
  }
}

TEST(CorvinaDlgRadio, StandardUserChangesTheClassKeyOnlyWhenAllowed) {
  // A standard user cannot write under HKLM: a write reaches the class key
  // only through the registry service, which the utility asks only for a
  // user allowed to change adapter settings. Its log counts the writes.
  for (int allow : {0, 1}) {
    MainWindowMachine m;
    sim::CurrentProcess()->administrator = false;
    g_bAdministrator = 0;
    m.hide().m_pRegistryProxy->m_AllowStandardUserSetAdvance = allow;
    m.OpenMain();
    auto& service = m.host().machine().Get<sim::RegistryService>();
    service.ClearLog();
    m.ClickTab(IDC_TAB_RADIO);
    EXPECT_EQ(g_bRadioOn, 0);
    int radioWrites = 0;
    for (const sim::RegistryService::Request& r : service.Log())
      for (const std::string& a : r.arguments)
        if (a == "Radio" && r.done) ++radioWrites;
    // Allowed: one write per change, whose result the click reports (a
    // second write, whose result was dropped, followed it before).
    EXPECT_EQ(radioWrites, allow ? 1 : 0) << "allow=" << allow;
    EXPECT_EQ(m.ReadHklm(g_AdapterClassKey, "Radio"), allow ? " 1" : "<no value>") << "allow=" << allow;
  }
}
