// The single-sign-on page: what it shows of the adapter's registry profiles
// and what it writes under Winlogon.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/KvEncrypt.h"
#include "station/profiles/PageSSODlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/survey/PageSiteSurveyDlg.h"
#include "tests/platform/PngPicture.h"
#include "tests/station/profiles/ProfileMachine.h"

using namespace corvina;
using proftest::ProfileMachine;

namespace {

// Drives the single-sign-on page on a simulated station and checks the outcome both in its
// controls and in the registry. The fixture seeds the adapter's profiles, then a test adds any
// stored choice, opens the window and shows the tab, in that order, so that the page finds the
// values when it fills itself. Ticking the check box unlocks the controls, Apply writes the logon
// registration and the profile copy, and clearing the box withdraws the registration. Results are
// read back through small helpers that return marker texts for a missing key or value.
class SsoMachine : public ProfileMachine {
 public:
  SsoMachine() {
    host().machine().Get<sim::KvEncrypt>();
    // The flag is global and outlives the machine, so the destructor sets it back to 0; left at 1
    // it would carry over into later tests of the same process.
    g_bProfileSecretsEncrypted = 1;
    ui().WriteHklm(kSsoKey, "SSOInstall", "1");
    // Three profiles, of which the page lists two: Corp has protocol 3 and shows as EAP-FAST, Both
    // has protocol 3 and LEAP together, and Home, with protocol 0 and no LEAP, is left out.
    const std::string station = std::string(g_AdapterClassKey) + "\\Profile\\Station\\";
    ui().WriteHklm(station + "Corp", "AuthenProtocol", "3");
    ui().WriteHklm(station + "Corp", "SSID", "CorpNet");
    ui().WriteHklm(station + "Corp", "Password", "secret");
    ui().WriteHklm(station + "Both", "AuthenProtocol", "3");
    ui().WriteHklm(station + "Both", "LeapEnabled", "1");
    ui().WriteHklm(station + "Both", "SSID", "BothNet");
    ui().WriteHklm(station + "Home", "AuthenProtocol", "0");
    ui().WriteHklm(std::string(g_AdapterClassKey), "DriverDesc", "Korvel Test Adapter");
  }
  ~SsoMachine() { g_bProfileSecretsEncrypted = 0; }
  CPageSSODlg* Page() { return ui().main()->m_pSsoPage; }
  void ShowPage() { ui().ClickTab(IDC_TAB_SSO); }
  // Keeps three outcomes apart: no key, no value, and a stored empty string, which comes back as
  // "". The tests need this to tell an emptied CurProfile from a deleted one.
  std::string Sso(const char* name) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    char buf[300] = {};
    // One byte is held back from the query, so the zeroed buffer still ends in a null if the
    // stored data has none. Data longer than 299 bytes makes the query fail and reads as "<no
    // value>".
    DWORD size = sizeof(buf) - 1;
    DWORD type = 0;
    const LSTATUS rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
  }
  std::string Gina() { return ui().ReadHklm(kWinlogonKey, "GinaDLL"); }
};

}  // namespace

TEST(SsoPage, FirstShowTurnsTheFeatureOffAndListsLeapAndEapFastProfiles) {
  SsoMachine m;
  m.Open();
  m.ShowPage();
  // The fixture stores no SSOEnable, so this 0 was written while the window was opened and the
  // page shown.
  EXPECT_EQ(m.Sso("SSOEnable"), "0");
  CPageSSODlg* page = m.Page();
  EXPECT_EQ(page->m_Profiles.GetCount(), 2);
  EXPECT_FALSE(m.Enabled(page, IDC_SSO_APPLY));
  EXPECT_FALSE(m.Enabled(page, IDC_SSO_USE_PROFILE));
  EXPECT_TRUE(m.Enabled(page, IDC_SSO_ENABLE));
}

TEST(SsoPage, WhileOffEveryControlButItsCheckBoxIsDisabled) {
  SsoMachine m;
  m.Open();
  m.ShowPage();
  CPageSSODlg* page = m.Page();
  // With no CurProfile stored, the first entry is taken. A shown profile matters here: it proves
  // the controls are disabled because the feature is off, not because there is nothing to act on.
  ASSERT_GE(page->m_Profiles.GetCurSel(), 0);  // a profile is selected and shown
  EXPECT_EQ(m.Text(page, 1345), "Both");
  // The casts give the braced list a single element type, without which the loop could not deduce
  // one.
  for (int id : {1332, 1333, 1334, 1335, 1336, 1337, 1339, static_cast<int>(IDC_SSO_PROFILES), 1341, 1342, 1343, 1344,
                 1345, 1346, 1347, static_cast<int>(IDC_SSO_APPLY)})
    EXPECT_FALSE(m.Enabled(page, id)) << id;
  EXPECT_TRUE(m.Enabled(page, IDC_SSO_ENABLE));
  m.Click(page, IDC_SSO_ENABLE);
  for (int id : {1332, 1345, static_cast<int>(IDC_SSO_APPLY)}) EXPECT_TRUE(m.Enabled(page, id)) << id;
}

// The page's two groups are drawn as group boxes: an etched frame round
// their controls, the caption standing in a gap of its top line.
TEST(SsoPage, ItsTwoGroupsAreFramedWithTheirCaptionsWhole) {
  SsoMachine m;
  CCorvinaDlg* main = m.Open();
  m.ShowPage();
  CPageSSODlg* page = m.Page();
  EXPECT_NE(m.host().TextView(main->m_hWnd).find("[1338] group \""), std::string::npos)
      << m.host().TextView(main->m_hWnd);
  const std::string png = m.host().folder() + "/sso.png";
  ASSERT_TRUE(m.host().SaveWindowPng(main->m_hWnd, png));
  kvtest::Picture pic(png);
  ASSERT_TRUE(pic.ok());
  RECT frame{};
  GetWindowRect(main->m_hWnd, &frame);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  for (int id : {1338, 1341}) {
    RECT r{};
    // GetWindowRect gives screen coordinates while the picture starts at the window's own corner,
    // so the frame's origin is subtracted: a window at left 100 and a group at left 130 give
    // column 30.
    GetWindowRect(page->GetDlgItem(id)->m_hWnd, &r);
    OffsetRect(&r, -frame.left, -frame.top);
    // Sampling at the middle of each side stays clear of the corners. The top line is not sampled,
    // since the caption interrupts it.
    const LONG mid = (r.top + r.bottom) / 2;
    // Both sides and the bottom line in the etched shadow.
    EXPECT_EQ(pic.At(r.left, mid), shadow) << id;
    // The right and bottom of a RECT are exclusive: with right at 200 the last column is 199, and
    // the one read here is 198, one pixel in from the edge.
    EXPECT_EQ(pic.At(r.right - 2, mid), shadow) << id;
    EXPECT_EQ(pic.At((r.left + r.right) / 2, r.bottom - 2), shadow) << id;
    for (const std::string& line : m.host().CutTexts(main->m_hWnd))
      EXPECT_EQ(line.find("[" + std::to_string(id) + "]"), std::string::npos) << line;
  }
}

// An emptied choice selects entry 0, unlike a stored name that matches no profile, which leaves
// nothing selected.
TEST(SsoPage, TurnedOffAndShownAgainItOffersTheFirstProfile) {
  SsoMachine m;
  m.ui().WriteHklm(kSsoKey, "CurProfile", "Corp");
  m.Open();
  m.ShowPage();
  CPageSSODlg* page = m.Page();
  EXPECT_EQ(m.Text(page, 1345), "Corp");
  m.Click(page, IDC_SSO_ENABLE);
  m.Click(page, IDC_SSO_APPLY);
  m.Click(page, IDC_SSO_ENABLE);  // off: the stored profile choice is emptied
  EXPECT_EQ(m.Sso("CurProfile"), "");
  // Leaving the tab and coming back makes the page show itself again, which is when it picks the
  // profile anew.
  m.ui().ClickTab(IDC_TAB_PROFILE);
  m.ShowPage();
  EXPECT_EQ(page->m_Profiles.GetCurSel(), 0);
  EXPECT_EQ(m.Text(page, 1345), "Both");
  m.Click(page, IDC_SSO_ENABLE);
  EXPECT_TRUE(m.Enabled(page, IDC_SSO_APPLY));
}

TEST(SsoPage, ApplyRegistersTheLogonLibraryAndCopiesTheProfile) {
  SsoMachine m;
  m.ui().WriteHklm(kSsoKey, "CurProfile", "Corp");
  m.Open();
  m.ShowPage();
  CPageSSODlg* page = m.Page();
  EXPECT_EQ(m.Text(page, 1345), "Corp");
  EXPECT_EQ(m.Text(page, 1347), "EAP-FAST");
  EXPECT_EQ(m.Text(page, 1346), "CorpNet");
  m.Click(page, IDC_SSO_ENABLE);
  EXPECT_TRUE(m.Enabled(page, IDC_SSO_APPLY));
  m.Click(page, IDC_SSO_USE_PROFILE);
  // The credential choice is stored at the click, before Apply is pressed.
  EXPECT_EQ(m.Sso("SavedPassword"), "1");
  EXPECT_EQ(m.Page()->m_CredentialChoice, 1);
  // A network the user had picked in the survey, listed by signal.
  CPageSiteSurveyDlg* survey = m.ui().main()->m_pSiteSurveyPage;
  // All three survey fields get values other than the ones expected after Apply, so the checks
  // below can only pass if Apply resets them.
  survey->m_SelectedNetwork.assign(kBssidExHeaderSize, 1);
  survey->m_SecurityClass = SECURITY_WPA2_PSK;
  survey->m_SortOrder = SORT_BY_SIGNAL;
  m.Click(page, IDC_SSO_APPLY);
  EXPECT_TRUE(survey->m_SelectedNetwork.empty());
  EXPECT_EQ(survey->m_SecurityClass, SECURITY_OTHER);
  EXPECT_EQ(survey->m_SortOrder, SORT_BY_SSID);
  EXPECT_EQ(m.Gina(), kGinaDll);
  EXPECT_EQ(m.Sso("SSOEnable"), "1");
  EXPECT_EQ(m.Sso("CurProfile"), "Corp");
  // The profile and card names are stored with their label in front, while CurProfile holds the
  // bare name that is matched on the next show.
  EXPECT_EQ(m.Sso("ProfileName"), "Profile Name: Corp");
  EXPECT_EQ(m.Sso("CardName"), "Card Name: Korvel Test Adapter");
  EXPECT_EQ(m.Sso("SSID"), "CorpNet");
  // The secret reaches the Winlogon key only through the transform.
  EXPECT_NE(m.Sso("Password"), "secret");
  // The inequality above would also hold for a damaged value; decrypting it back proves that the
  // password survived.
  EXPECT_EQ(DecryptProfileSecret(m.Sso("Password").c_str()).str(), "secret");
}

TEST(SsoPage, LeapWinsWhenAProfileIsBoth) {
  SsoMachine m;
  m.ui().WriteHklm(kSsoKey, "CurProfile", "Both");
  m.Open();
  m.ShowPage();
  EXPECT_EQ(m.Text(m.Page(), 1345), "Both");
  EXPECT_EQ(m.Text(m.Page(), 1347), "LEAP");
}

// "Co" is a prefix of "Corp", so a list search by prefix would wrongly select Corp.
TEST(SsoPage, StoredProfileNameMustMatchExactly) {
  SsoMachine m;
  m.ui().WriteHklm(kSsoKey, "CurProfile", "Co");
  m.Open();
  m.ShowPage();
  EXPECT_EQ(m.Page()->m_Profiles.GetCurSel(), -1);
  EXPECT_EQ(m.Text(m.Page(), 1345), "");
}

TEST(SsoPage, TurningOffDeletesItsOwnRegistrationAndPutsNothingBack) {
  SsoMachine m;
  // A foreign library is registered first, so that Apply has to replace it and turning off has the
  // chance to restore it, which it must not do.
  m.ui().WriteHklm(kWinlogonKey, "GinaDLL", "OtherGina.dll");
  m.ui().WriteHklm(kSsoKey, "CurProfile", "Corp");
  // A value an earlier version kept, which any user could have written:
  // never taken as the logon library.
  m.ui().WriteHklm(kSsoKey, "PreviousGinaDLL", "C:\\Users\\Alice\\logon.dll");
  m.ui().WriteHklm(std::string(kSsoKey) + "\\Extra", "X", "1");
  m.Open();
  m.ShowPage();
  m.Click(m.Page(), IDC_SSO_ENABLE);
  m.Click(m.Page(), IDC_SSO_APPLY);
  EXPECT_EQ(m.Gina(), kGinaDll);
  m.Click(m.Page(), IDC_SSO_ENABLE);
  // GinaDLL is gone; the values other than SSOEnable and CurProfile stay.
  EXPECT_EQ(m.Gina(), "<no value>");
  EXPECT_EQ(m.Sso("SSOEnable"), "0");
  EXPECT_EQ(m.Sso("CurProfile"), "");
  EXPECT_EQ(m.Sso("SSID"), "CorpNet");
  // Values under the key survive, but by now its subkey is gone.
  EXPECT_EQ(m.ui().ReadHklm(std::string(kSsoKey) + "\\Extra", "X"), "<no key>");

  // Someone else's registration is never removed.
  m.ui().WriteHklm(kWinlogonKey, "GinaDLL", "ThirdGina.dll");
  // The box goes on and off again without Apply, so the foreign library is still registered at the
  // moment the feature is turned off.
  m.Click(m.Page(), IDC_SSO_ENABLE);
  m.Click(m.Page(), IDC_SSO_ENABLE);
  EXPECT_EQ(m.Gina(), "ThirdGina.dll");
}

TEST(SsoPage, ApplyThatCannotWriteSaysSo) {
  SsoMachine m;
  m.ui().WriteHklm(kSsoKey, "CurProfile", "Corp");
  m.Open();
  m.ShowPage();
  m.Click(m.Page(), IDC_SSO_ENABLE);
  m.Click(m.Page(), IDC_SSO_APPLY);
  // A message may arrive only once the queue is pumped, so the empty list means something only
  // after this wait.
  m.host().PumpFor(200);
  EXPECT_TRUE(m.boxes().empty());
  EXPECT_EQ(m.Gina(), kGinaDll);

  // Without its registry proxy the hidden window refuses every registry
  // operation: nothing is written, and the user is told.
  m.ui().WriteHklm(kWinlogonKey, "GinaDLL", "OtherGina.dll");
  CRegistryProxy* proxy = m.ui().hide().m_pRegistryProxy;
  m.ui().hide().m_pRegistryProxy = nullptr;
  m.Click(m.Page(), IDC_SSO_APPLY);
  m.host().PumpFor(200);
  // The proxy is put back before the assertions, because a failing ASSERT leaves the test at once
  // and the machine would be torn down without it.
  m.ui().hide().m_pRegistryProxy = proxy;
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_SSO_NOT_SAVED.str());
  EXPECT_EQ(m.Gina(), "OtherGina.dll");
}
