// The WAPI tab: certificate files chosen with the file dialog, their
// description from the certificate manager, and installing a stored
// profile's certificates into the WAPI library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/KvCertMgr.h"
#include "platform/sim/PellamStandIn.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "tests/station/profiles/ProfileMachine.h"
#include "tests/station/profiles/TestCertificate.h"

using namespace corvina;
using proftest::ProfileMachine;

namespace {

class WapiMachine : public ProfileMachine {
 public:
  WapiMachine() {
    host().machine().Get<sim::KvCertMgr>();
    host().machine().Get<sim::PellamStandIn>().Install();
    // A process-wide switch, set back to 0 by the destructor so that later tests start without it.
    g_bWapiSupported = 1;
    // The files separate the name check from the content check: User.CeR has the right extension
    // in mixed case, user.crt is a real certificate with a refused extension, and junk.cer has an
    // accepted extension but no certificate inside.
    EXPECT_TRUE(disk().WriteFile("C:\\Certs\\User.CeR", proftest::MakeCertificateDer("Alice Station", "Korvel Test CA")));
    EXPECT_TRUE(disk().WriteFile("C:\\Certs\\as.cer", proftest::MakeCertificateDer("Korvel AS", "Korvel Test CA")));
    EXPECT_TRUE(disk().WriteFile("C:\\Certs\\user.crt", proftest::MakeCertificateDer("Other", "Other")));
    EXPECT_TRUE(disk().WriteFile("C:\\Certs\\junk.cer", "not a certificate"));
  }
  ~WapiMachine() { g_bWapiSupported = 0; }
  void LoadCertManager() { ui().hide().m_hCertModule = LoadLibraryBesideExecutable("KvCertMgr.dll"); }
  // The cast is unchecked and relies on this panel slot holding the profile editor.
  CProfileEditorDlg* Editor() { return static_cast<CProfileEditorDlg*>(ui().main()->Panel(PANEL_PROFILE_EDITOR)); }
  CPageWAPIDlg* Wapi() { return Editor()->m_pWapi; }
  std::vector<std::string> LibraryCalls() { return host().machine().Get<sim::PellamStandIn>().Calls(); }
};

}  // namespace

TEST(WapiTab, BrowseShowsTheCertificateAndRefusesOtherExtensions) {
  WapiMachine m;
  m.Open();
  m.LoadCertManager();
  // A new profile with WAPI certificates: the WAPI tab shows the user page.
  m.Click(m.Page(), IDC_PROF_ADD);
  // WAPI with certificates is chosen before the tab is opened, since the sub-pages belong to that
  // mode.
  m.Command(m.Editor()->m_pAuthEncry, static_cast<int>(kAuthCommands[AUTH_WAPI_CA]));
  m.Click(m.Editor()->m_pTabDlg, IDC_TAB_WAPI);
  CPageUserCertDlg* user = m.Wapi()->m_pUserPage;
  m.PlanFile("C:\\Certs\\User.CeR");
  m.Click(user, 1356);
  EXPECT_EQ(m.Text(user, 1358), "C:\\Certs\\User.CeR");
  EXPECT_EQ(m.Text(user, 1120), "Alice Station");
  EXPECT_EQ(m.Text(user, 1121), "Korvel Test CA");
  // This is the notAfter time given to the generated certificate, 20301231235959Z, in the page's
  // own format.
  EXPECT_EQ(m.Text(user, 1122), "2030/12/31 23:59:59");
  ASSERT_FALSE(m.FileDialogs().empty());
  EXPECT_EQ(m.FileDialogs()[0].filter, "CER (*.cer)|*.cer");
  // Choosing a file empties the library's store first.
  EXPECT_EQ(m.LibraryCalls(), std::vector<std::string>{"WAPIAPIEnumSystemCertificate"});

  m.PlanFile("C:\\Certs\\user.crt");
  m.Click(user, 1356);
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_ERROR_CER_EXT_NAME.str());
  // The refused file leaves the earlier choice standing.
  EXPECT_EQ(m.Text(user, 1358), "C:\\Certs\\User.CeR");
}

TEST(WapiTab, EditingAWapiProfileInstallsBothCertificatesAfterOneCleanUp) {
  WapiMachine m;
  // The profile is stored before Open, so the list already holds it and needs no refresh before
  // row 0 is selected.
  m.PutProfiles("[Wapi]\nSSID=57\nSSID_inHex=1\nNetworkType=1\nAuthMode=512\nCipherMode=256\n"
                "UserCertPath=C:\\Certs\\User.CeR\nASCertPath=C:\\Certs\\as.cer\n");
  m.Open();
  m.LoadCertManager();
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_EDIT);
  // The first enumeration is the clean-up; the other two each follow a setup, to read the store
  // back. A second clean-up before the AS certificate would throw out the user certificate just
  // installed.
  const std::vector<std::string> expected = {
      "WAPIAPIEnumSystemCertificate",    "WAPIAPILoadX509UserCertificate", "WAPIAPISetupX509UserCertificate",
      "WAPIAPIEnumSystemCertificate",    "WAPIAPILoadX509ASCertificate",   "WAPIAPISetupX509ASCertificate",
      "WAPIAPIEnumSystemCertificate"};
  EXPECT_EQ(m.LibraryCalls(), expected);
  EXPECT_EQ(m.Text(m.Wapi()->m_pUserPage, 1358), "C:\\Certs\\User.CeR");
  EXPECT_EQ(m.Text(m.Wapi()->m_pAsPage, 1359), "C:\\Certs\\as.cer");
  // The user page is the one in front on the WAPI tab.
  EXPECT_EQ(m.Wapi()->m_pUserButton->GetSelected(), 1);
  // The style bit is read instead of asking IsWindowVisible, which also requires every parent to
  // be visible, and the WAPI tab has not been brought to the front here.
  EXPECT_NE(::GetWindowLongA(m.Wapi()->m_pUserPage->m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(::GetWindowLongA(m.Wapi()->m_pAsPage->m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);

  // OK keeps both paths.
  m.Click(m.Editor(), IDC_EDITOR_OK);
  EXPECT_TRUE(m.boxes().empty());
  EXPECT_EQ(m.Get(ROLE_PROF, "Wapi", "UserCertPath"), "C:\\Certs\\User.CeR");
  EXPECT_EQ(m.Get(ROLE_PROF, "Wapi", "ASCertPath"), "C:\\Certs\\as.cer");
  EXPECT_EQ(m.Get(ROLE_PROF, "Wapi", "AuthMode"), "512");
}

TEST(WapiTab, LibraryRefusalIsReported) {
  WapiMachine m;
  m.host().machine().Get<sim::PellamStandIn>().SetResult("WAPIAPILoadX509ASCertificate", 214);
  m.Open();
  // Called directly on the page with an empty user path. Exactly one box follows, so the empty
  // path is passed over silently and only the failed AS load is reported.
  m.Wapi()->LoadCertificates("", "C:\\Certs\\as.cer");
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_ERROR_LOAD_CER.str());
}

TEST(WapiTab, EditorRefusesMissingAndIllegalCertificates) {
  struct Case {
    const char* name;
    const char* user;
    const char* as;
    CString CLangStrings::*message;  // the language text shown
  };
  // Each case yields one message, and the user certificate is judged first: with both missing,
  // only its absence is reported.
  const Case cases[] = {
      {"both missing", "", "", &CLangStrings::IDS_NO_USER_CERT},
      {"AS missing", "C:\\Certs\\User.CeR", "", &CLangStrings::IDS_NO_AS_CERT},
      {"user not a certificate", "C:\\Certs\\junk.cer", "C:\\Certs\\as.cer", &CLangStrings::IDS_ILLEGAL_USER_CERT},
      {"AS not a certificate", "C:\\Certs\\User.CeR", "C:\\Certs\\junk.cer", &CLangStrings::IDS_ILLEGAL_AS_CERT},
  };
  // A new machine for each case starts with no boxes, so the count of one below belongs to that
  // case alone.
  for (const Case& c : cases) {
    WapiMachine m;
    m.Open();
    m.LoadCertManager();
    m.Click(m.Page(), IDC_PROF_ADD);
    m.TypeOver(m.Editor()->m_pSystemConfig, IDC_SC_SSID, "WapiNet");
    m.Command(m.Editor()->m_pAuthEncry, static_cast<int>(kAuthCommands[AUTH_WAPI_CA]));
    // Each file picked on its sub-page; a missing one is never browsed for.
    m.Click(m.Editor()->m_pTabDlg, IDC_TAB_WAPI);
    // An empty string in the table means the file is never picked, which leaves the page's path
    // blank.
    if (*c.user) {
      m.PlanFile(c.user);
      m.Click(m.Wapi()->m_pUserPage, 1356);
    }
    m.Click(m.Wapi()->m_pTabDlg, IDC_WAPI_AS_TAB);
    if (*c.as) {
      m.PlanFile(c.as);
      m.Click(m.Wapi()->m_pAsPage, 1356);
    }
    m.Click(m.Editor(), IDC_EDITOR_OK);
    ASSERT_EQ(m.boxes().size(), 1u) << c.name;
    EXPECT_EQ(m.boxes()[0], (g_LangStrings.*c.message).str()) << c.name;
    // After the refusal the editor stays open on the WAPI tab, where the certificate can be chosen
    // again.
    EXPECT_TRUE(m.Wapi()->IsWindowVisible()) << c.name;
  }
}
