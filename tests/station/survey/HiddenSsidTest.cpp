// The hidden-SSID panel: what a user may type, the refusals and Cancel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "station/survey/HiddenSsidDlg.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using corvina::CHiddenSsidDlg;
using surveytest::SurveyMachine;

namespace {

// Drives the hidden-SSID panel on a simulated machine whose air holds one hidden open network. The
// fixture opens the site survey and lets 2.1 seconds pass so that the list is filled; a test then
// presses Connect on the row, which opens the panel, and types, confirms or cancels. The survey
// page's pending record and SSID show what the panel handed back. The last test builds machines of
// its own to compare pairs of hidden networks.
class HiddenSsid : public ::testing::Test {
 protected:
  HiddenSsid() : m_("[network]\nssid=Secret\nbssid=00:11:22:33:44:07\nchannel=9\nsecurity=open\nhidden=1\n") {
    m_.ClickTab(corvina::IDC_TAB_SITESURVEY);
    m_.host().RunFor(2100);
  }
  HWND Panel() { return m_.PanelHwnd(corvina::PANEL_HIDDEN_SSID); }
  // Looks at the first line of the view alone, which describes the panel itself; the lines of its
  // controls below can also say visible.
  bool Shown(int panel) {
    const std::string view = m_.View(m_.PanelHwnd(panel));
    return view.substr(0, view.find('\n')).find(" visible") != std::string::npos;
  }
  // The user picks the hidden network's row and presses Connect.
  void ConnectHidden() {
    m_.ClickRow(m_.ListHwnd(), 0);
    m_.host().Click(m_.SurveyHwnd(), corvina::CPageSiteSurveyDlg::IDC_CONNECT);
    m_.host().RunFor(100);
  }
  // Returns what the edit holds after typing, which may be less than was typed. It is cut from
  // between the first two quotes of the control's line, so a text with a quote in it would come
  // back short.
  std::string Typed(const std::string& text) {
    m_.host().Type(Panel(), CHiddenSsidDlg::IDC_SSID, text);
    m_.host().RunFor(10);
    const std::string line = m_.Control(Panel(), CHiddenSsidDlg::IDC_SSID);
    const size_t open = line.find('"');
    return line.substr(open + 1, line.find('"', open + 1) - open - 1);
  }
  SurveyMachine m_;
};

TEST_F(HiddenSsid, ConnectOnAHiddenNetworkOpensThePanel) {
  EXPECT_THAT(m_.Control(m_.SurveyHwnd(), corvina::CPageSiteSurveyDlg::IDC_LIST), HasSubstr("|  |  | #1 | 9 |"));
  ConnectHidden();
  EXPECT_TRUE(Shown(corvina::PANEL_HIDDEN_SSID));
  EXPECT_THAT(m_.Control(Panel(), CHiddenSsidDlg::IDC_LABEL), HasSubstr("\"Hidden\" visible"));
  EXPECT_EQ(m_.Read([this] { return m_.Survey()->m_bHidden; }), 1);
}

TEST_F(HiddenSsid, TheEditTakesAtMost32Characters) {
  ConnectHidden();
  // 32 bytes is the longest SSID 802.11 allows.
  EXPECT_EQ(Typed(std::string(40, 'x')), std::string(32, 'x'));
}

TEST_F(HiddenSsid, EmptyOrBlankNamesAreRefusedWithTheMessage) {
  ConnectHidden();
  for (const char* text : {"", "   "}) {
    // The first round types nothing, as the edit is still empty when the panel opens.
    if (*text) Typed(text);
    m_.host().Click(Panel(), CHiddenSsidDlg::IDC_OK);
    m_.host().RunFor(100);
    EXPECT_EQ(m_.StationMessage(), "Hidden") << "[" << text << "]";
    m_.AnswerStationMessage();
    EXPECT_TRUE(Shown(corvina::PANEL_HIDDEN_SSID));
  }
  EXPECT_NE(m_.Read([this] { return m_.Survey()->m_pPending; }), nullptr);  // still waiting for a name
}

TEST_F(HiddenSsid, OkWritesTheTrimmedNameIntoTheSurveysRecord) {
  ConnectHidden();
  Typed("  lab net  ");
  m_.host().Click(Panel(), CHiddenSsidDlg::IDC_OK);
  m_.host().RunFor(100);
  // The SSID is a byte array with a length, not a terminated string, so the length bounds the
  // copy.
  const std::string ssid = m_.Read([this] {
    const auto& s = m_.Survey()->m_Ssid;
    return std::string(reinterpret_cast<const char*>(s.Ssid), s.SsidLength);
  });
  // The blank inside the name stays; those at both ends go.
  EXPECT_EQ(ssid, "lab net");
  EXPECT_TRUE(Shown(corvina::PANEL_LINK_STATUS));
}

TEST_F(HiddenSsid, CancelReturnsAndLeavesThePendingRecord) {
  ConnectHidden();
  const auto* pending = m_.Read([this] { return m_.Survey()->m_pPending; });
  m_.host().Click(Panel(), CHiddenSsidDlg::IDC_CANCEL);
  m_.host().RunFor(20);
  EXPECT_TRUE(Shown(corvina::PANEL_LINK_STATUS));
  // The same pointer as before: Cancel neither drops the record nor puts another in its place.
  EXPECT_EQ(m_.Read([this] { return m_.Survey()->m_pPending; }), pending);
}

}  // namespace

namespace {

TEST(HiddenNetworks, TwoHiddenNetworksWithTheirOwnBssidsKeepTwoRows) {
  // Both beacon an empty SSID; whatever their security, two access points
  // are two rows of the survey.
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    int securedRows;
  } cases[] = {
      {"open and WPA2", "security=open\n", "security=wpa2-psk\nkey=hidden-secret\n", 1},
      {"two open", "security=open\n", "security=open\n", 0},
      {"two WPA2", "security=wpa2-psk\nkey=hidden-secret\n", "security=wpa2-psk\nkey=other-secret\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The air is fixed when a machine is built, so each case needs its own. Channels 3 and 8 tell
    // the two rows apart, since neither shows a name.
    SurveyMachine m(std::string("[network]\nssid=Attic\nbssid=00:11:22:33:44:0A\nchannel=3\nhidden=1\n") + c.first +
                    "[network]\nssid=Cellar\nbssid=00:11:22:33:44:0B\nchannel=8\nhidden=1\n" + c.second);
    m.ClickTab(corvina::IDC_TAB_SITESURVEY);
    m.host().RunFor(2100);
    const std::string list = m.Control(m.SurveyHwnd(), corvina::CPageSiteSurveyDlg::IDC_LIST);
    EXPECT_NE(list.find("| 3 |"), std::string::npos) << list;
    EXPECT_NE(list.find("| 8 |"), std::string::npos) << list;
    EXPECT_EQ(m.Read([&m] { return m.Survey()->Rows().size(); }), 2u);
    int secured = 0;
    // Counts the rows marked as secured: none for two open networks, two for two WPA2 ones.
    for (size_t at = list.find("#5"); at != std::string::npos; at = list.find("#5", at + 1)) ++secured;
    EXPECT_EQ(secured, c.securedRows) << list;
  }
}

}  // namespace
