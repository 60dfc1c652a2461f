// The authentication status panel: time-stamped lines, the card and profile
// labels, Cancel and the status ring's slots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "station/survey/AuthenStatusDlg.h"
#include "station/survey/AuthenStatusRing.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using corvina::CAuthenStatusDlg;
using surveytest::SurveyMachine;

namespace {

class AuthenStatus : public ::testing::Test {
 protected:
  AuthenStatus() : m_("") {}
  // Also called from inside Do and Read callbacks, as in the tests below, so the Read here has to
  // work when nested in another one.
  CAuthenStatusDlg* Panel() {
    return m_.Read([this] { return static_cast<CAuthenStatusDlg*>(m_.Main()->Panel(corvina::PANEL_AUTHEN_STATUS)); });
  }
  HWND Hwnd() { return m_.PanelHwnd(corvina::PANEL_AUTHEN_STATUS); }
  void Show() {
    m_.Do([] { corvina::ShowMainPanel(corvina::PANEL_AUTHEN_STATUS); });
    m_.host().RunFor(10);
  }
  // Looks only at the first line of the view, which describes the panel itself. The lines of its
  // controls can read "visible" too, as the Cancel button's does, and would give a false yes. With
  // no line break, find returns npos and substr keeps the whole text.
  bool Shown(int panel) {
    const std::string view = m_.View(m_.PanelHwnd(panel));
    return view.substr(0, view.find('\n')).find(" visible") != std::string::npos;
  }
  SurveyMachine m_;
};

TEST_F(AuthenStatus, LinesAreStampedAndAnEmptyTextReadsNullString) {
  Show();
  m_.Do([this] {
    Panel()->AddStatus("Starting the diagnostic test");
    Panel()->AddStatus("");
  });
  m_.host().RunFor(10);
  const std::string list = m_.Control(Hwnd(), CAuthenStatusDlg::IDC_LIST);
  EXPECT_THAT(list, HasSubstr("rows=2"));
  EXPECT_THAT(list, HasSubstr(" | Starting the diagnostic test |"));
  EXPECT_THAT(list, HasSubstr(" | NULL STRING |"));
  // The time is copied into a std::string inside the callback, so the test keeps no pointer into
  // the panel's line storage.
  const std::string stamp = m_.Read([this] { return std::string(static_cast<LPCSTR>(Panel()->m_Lines[0].Time)); });
  // MatchesRegex has to match the whole string, so the trailing space belongs to the stamp:
  // "09:05:07.042 " passes, and the same text without the space fails.
  EXPECT_THAT(stamp, MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9] "));
  EXPECT_EQ(m_.Read([] { return corvina::g_AuthStatusLineCount; }), 2);
}

TEST_F(AuthenStatus, LabelsShowTheCardAndCancelClearsAndReturns) {
  Show();
  EXPECT_THAT(m_.Control(Hwnd(), CAuthenStatusDlg::IDC_CARD_NAME), HasSubstr("Korvel 802.11n Wireless LAN Card"));
  EXPECT_THAT(m_.Control(Hwnd(), CAuthenStatusDlg::IDC_OK), HasSubstr("hidden"));
  EXPECT_THAT(m_.Control(Hwnd(), CAuthenStatusDlg::IDC_CANCEL), HasSubstr("\"Cancel\" visible"));
  m_.Do([this] {
    Panel()->AddStatus("one");
    // Slot 3 is filled without posting its message, so the text is still waiting when Cancel is
    // clicked. The later check of the slot thus covers the ring as well as the list.
    std::strcpy(corvina::g_AuthStatusRing[3], "pending");
  });
  // The panel lies in the lower area: the user opens it with "More >>" to
  // reach its Cancel.
  const HWND main = m_.Read([this] { return m_.Main()->m_hWnd; });
  EXPECT_THAT(m_.host().WhyUnreachable(::GetDlgItem(Hwnd(), CAuthenStatusDlg::IDC_CANCEL)),
              HasSubstr("outside the visible area"));
  m_.host().Click(main, corvina::IDC_BTN_MORE);
  m_.host().RunFor(20);
  m_.host().Click(Hwnd(), CAuthenStatusDlg::IDC_CANCEL);
  m_.host().RunFor(20);
  EXPECT_THAT(m_.Control(Hwnd(), CAuthenStatusDlg::IDC_LIST), HasSubstr("rows=0"));
  EXPECT_EQ(m_.Read([] { return std::string(corvina::g_AuthStatusRing[3]); }), "");
  EXPECT_TRUE(Shown(corvina::PANEL_LINK_STATUS));
  EXPECT_FALSE(Shown(corvina::PANEL_AUTHEN_STATUS));
}

TEST_F(AuthenStatus, RingSlotsAddLinesAndOkClearsWithoutTouchingAnotherPanel) {
  Show();
  // The slot is filled before its message is posted, because the message carries only the index 7
  // and the text is read from the ring.
  m_.Do([] { std::strcpy(corvina::g_AuthStatusRing[7], "Authenticating"); });
  // The slot messages are the authentication worker's reports, no user's.
  ::PostMessageA(Hwnd(), corvina::UM_AUTH_STATUS_SLOT, 7, 0);
  ::PostMessageA(Hwnd(), corvina::UM_AUTH_STATUS_SLOT, 200, 0);  // out of the ring: ignored
  m_.host().RunFor(300);
  // One row after two messages: slot 7 gave its line and index 200 added none.
  EXPECT_THAT(m_.Control(Hwnd(), CAuthenStatusDlg::IDC_LIST), HasSubstr("rows=1"));
  EXPECT_THAT(m_.Control(Hwnd(), CAuthenStatusDlg::IDC_LIST), HasSubstr("| Authenticating |"));

  // Another panel is brought up before "OK" arrives, so the last check would catch a handler that
  // switches panels whatever is on show. Posting to the hidden panel's window still reaches it.
  m_.Do([] { corvina::ShowMainPanel(corvina::PANEL_HIDDEN_SSID); });
  m_.Do([] { std::strcpy(corvina::g_AuthStatusRing[8], "OK"); });
  ::PostMessageA(Hwnd(), corvina::UM_AUTH_STATUS_SLOT, 8, 0);  // the worker's report again
  m_.host().RunFor(50);
  EXPECT_EQ(m_.Read([] { return std::string(corvina::g_AuthStatusRing[7]); }), "");
  EXPECT_TRUE(Shown(corvina::PANEL_HIDDEN_SSID));
}

}  // namespace
