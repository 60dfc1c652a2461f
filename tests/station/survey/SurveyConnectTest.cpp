// Connecting from the site survey on the simulated air as a user does it:
// Connect on a row, the security editor panel's choices and keys, OK, and
// the link status panel that shows the joined network, or does not when a
// key is wrong. Open, WEP, WPA-PSK, WPA2-PSK, WPA2 with PEAP, WAPI-PSK,
// WAPI with certificates, CCKM through a profile, ad hoc and hidden networks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/sim/Disk.h"
#include "platform/sim/FileChooser.h"
#include "platform/sim/KvCertMgr.h"
#include "platform/sim/PellamStandIn.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/shell/LangStrings.h"
#include "station/survey/LinkStatusDlg.h"
#include "tests/station/profiles/TestCertificate.h"
#include "tests/station/survey/SurveyConnectFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace corvina;
using surveytest::Built;
using surveytest::SurveyConnectFixture;

namespace {

// Each [network] section puts one network on the simulated air, and the tests are tied to these
// values: the join cases type the keys, and the BSSIDs come back in the link panel and the record.
// Only one entry is hidden, so Connect("") has a single row without a name to pick. A second
// hidden entry would make that choice ambiguous, which is why Vault has an air of its own.
const char kAir[] =
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-55\nsecurity=open\n"
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "[network]\nssid=OldNet\nbssid=00:11:22:33:44:05\nchannel=1\nsignal=-50\nsecurity=wpa-psk\ncipher=tkip\n"
    "key=old secret\n"
    "[network]\nssid=WepNet\nbssid=00:11:22:33:44:06\nchannel=3\nsignal=-50\nsecurity=shared\nkey=abcde\n"
    "[network]\nssid=Office\nbssid=00:11:22:33:44:03\nchannel=36\nsignal=-60\nsecurity=wpa2\neap=peap\n"
    "user=alice\npassword=wonderland\n"
    "[network]\nssid=WapiNet\nbssid=00:11:22:33:44:08\nchannel=4\nsignal=-50\nsecurity=wapi-psk\nkey=wapi secret\n"
    "[network]\nssid=LabAdhoc\nbssid=02:11:22:33:44:04\nchannel=1\nsignal=-61\ntype=ibss\nsecurity=wpa2-psk\n"
    "key=lab secret\n"
    "[network]\nssid=Secret\nbssid=00:11:22:33:44:07\nchannel=9\nsignal=-50\nsecurity=open\nhidden=1\n";

// A secured network that does not send its name.
const char kHiddenAir[] =
    "[network]\nssid=Vault\nbssid=00:11:22:33:44:09\nchannel=2\nsignal=-50\nsecurity=wpa2-psk\nhidden=1\n"
    "key=vault secret\n";

class SurveyConnect : public SurveyConnectFixture {
 public:
  // The default air lets gtest construct the fixture without arguments, while a derived fixture
  // can pass another one.
  explicit SurveyConnect(const char* air = kAir) : SurveyConnectFixture(air, surveytest::WapiIni()) {}
  // The hidden-SSID panel's name and OK.
  void HiddenName(const std::string& name) {
    // The handle is read through the panel's object in the running utility, so the panel has to
    // exist by now. The run after the click gives the utility time to act on the name before the
    // caller looks at panels or the record.
    HWND panel = m_.PanelHwnd(PANEL_HIDDEN_SSID);
    m_.host().Type(panel, 1068, name);
    m_.host().Click(panel, 1144);
    m_.host().RunFor(100);
  }
};

// An open network needs no settings, so Connect alone must build the record and join. The row
// already tells the BSSID, and the record is locked to it; compare the hidden network below, whose
// record has no lock and a zero BSSID.
TEST_F(SurveyConnect, OpenNetworkConnectsAtOnceLockedToItsBssid) {
  Connect("Cafe");
  EXPECT_FALSE(PanelShown(PANEL_SECURITY_EDITOR));
  // The link panel writes the BSSID with dashes, while the record's text form further down uses
  // colons.
  EXPECT_THAT(LinkStatus(), HasSubstr("\"Cafe <--> 00-11-22-33-44-02\""));
  const Built r = Record();
  EXPECT_EQ(r.AuthMode, 0);
  EXPECT_EQ(r.CipherMode, 1);
  EXPECT_EQ(r.LockBssid, 1);
  EXPECT_EQ(r.Bssid, "00:11:22:33:44:02");
  EXPECT_TRUE(r.Keys.empty());
}

// One secured join through the security editor: what the user enters after
// the panel opened on the network's security, and whether it joins.
struct JoinCase {
  // Becomes the last part of the test's name, so it must be unique among the rows and hold only
  // characters gtest accepts there.
  const char* name;
  const char* ssid;
  // Runs between the opening of the editor and its OK, and gets the fixture so that it can use the
  // same click and type helpers as the tests.
  std::function<void(SurveyConnect&)> enter;
  // Also decides whether the link texts are compared, since a refused network has none to show.
  bool joins;
  // Checked whether or not the network is joined: the record follows the user's choices, not the
  // outcome. HomeNet expects 7 and 6 with the right key and with the wrong one.
  int authMode;
  int cipherMode;
  // What the link panel shows of a joined link: its authentication and
  // encryption as Native WiFi reports them.
  const char* linkAuth = "";
  // Both link texts default to empty so that rows that must not join can leave them out; Run never
  // reads them for such rows.
  const char* linkCipher = "";
};

// The user's entries.
std::function<void(SurveyConnect&)> Psk(const char* key) {
  // Only the key is entered; authentication and cipher stay as the editor opened them for the
  // network. The lambda keeps the bare pointer, so the key must outlive the test parameters, as a
  // string literal does.
  return [key](SurveyConnect& u) { u.Type(u.AuthTab(), IDC_AE_PSK, key); };
}
// Unlike Psk, this picks the authentication explicitly, then the format, and types the key last so
// that the text is entered with its format already chosen. Both choices and the key concern the
// first key slot.
std::function<void(SurveyConnect&)> SharedKey(bool hex, const char* key) {
  return [hex, key](SurveyConnect& u) {
    u.Menu(u.AuthTab(), kAuthCommands[AUTH_SHARED]);
    u.Menu(u.AuthTab(), hex ? ID_KEY_HEX(0) : ID_KEY_ASCII(0));
    u.Type(u.AuthTab(), IDC_AE_KEY1, key);
  };
}
// The credentials sit on the 802.1X tab, so that tab is brought up first. Only the password varies
// between cases; the identities are the ones PeapCredentials enters.
std::function<void(SurveyConnect&)> Peap(const char* password) {
  return [password](SurveyConnect& u) {
    u.Click(u.TabStrip(), IDC_TAB_8021X);
    u.PeapCredentials(u.Credentials(), password);
  };
}

class SurveyJoin : public SurveyConnect, public ::testing::WithParamInterface<JoinCase> {
 public:
  // Runs one row from Connect to the link panel. It returns void because gtest's ASSERT macros
  // need that, and since it is the whole test body, a failed ASSERT ends the test before anything
  // is typed into an editor that did not open.
  void Run() {
    const JoinCase& c = GetParam();
    Connect(c.ssid);
    ASSERT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));
    c.enter(*this);
    EditorOk();
    // The link panel comes up after a wrong key too, so its presence proves nothing about the
    // join. The next two checks do, from two sides: the panel's text and the simulated adapter's
    // own association.
    EXPECT_TRUE(PanelShown(PANEL_LINK_STATUS));
    EXPECT_EQ(Joined(c.ssid), c.joins) << LinkStatus();
    EXPECT_EQ(m_.adapter()->associated(), c.joins);
    const Built r = Record();
    EXPECT_EQ(r.Ssid, c.ssid);
    EXPECT_EQ(r.AuthMode, c.authMode);
    EXPECT_EQ(r.CipherMode, c.cipherMode);
    if (c.joins) {
      const HWND panel = m_.PanelHwnd(PANEL_LINK_STATUS);
      // The quotes are part of the match, so the whole text must agree: "WPA2" in quotes is not
      // found in "WPA2-PSK", which a bare search would accept.
      EXPECT_THAT(m_.Control(panel, CLinkStatusDlg::IDC_AUTH), HasSubstr(std::string("\"") + c.linkAuth + "\""));
      EXPECT_THAT(m_.Control(panel, CLinkStatusDlg::IDC_ENCRY), HasSubstr(std::string("\"") + c.linkCipher + "\""));
    }
  }
};

TEST_P(SurveyJoin, JoinsOnlyWithTheRightKey) { Run(); }

// Each network appears with a right and a wrong secret, so a join that ignored the secret would
// fail a row. The hex WEP row is the same key as the ASCII one: 61 62 63 64 65 are the codes of a,
// b, c, d, e. The ad hoc rows expect the same modes as HomeNet, 7 and 6.
INSTANTIATE_TEST_SUITE_P(
    Modes, SurveyJoin,
    ::testing::Values(JoinCase{"Wpa2PskRight", "HomeNet", Psk("correct horse"), true, 7, 6, "WPA2-PSK", "AES"},
                      JoinCase{"Wpa2PskWrong", "HomeNet", Psk("battery staple"), false, 7, 6},
                      JoinCase{"WpaPskRight", "OldNet", Psk("old secret"), true, 4, 4, "WPA-PSK", "TKIP"},
                      JoinCase{"WpaPskWrong", "OldNet", Psk("new secret"), false, 4, 4},
                      JoinCase{"SharedWepAsciiRight", "WepNet", SharedKey(false, "abcde"), true, 1, 0, "Shared", "WEP"},
                      JoinCase{"SharedWepHexRight", "WepNet", SharedKey(true, "6162636465"), true, 1, 0, "Shared", "WEP"},
                      JoinCase{"SharedWepWrong", "WepNet", SharedKey(false, "vwxyz"), false, 1, 0},
                      JoinCase{"PeapRight", "Office", Peap("wonderland"), true, 6, 6, "WPA2", "AES"},
                      JoinCase{"PeapWrong", "Office", Peap("looking glass"), false, 6, 6},
                      JoinCase{"WapiPskRight", "WapiNet", Psk("wapi secret"), true, 256, 256, "WAPI-PSK", "SMS4"},
                      JoinCase{"WapiPskWrong", "WapiNet", Psk("wapi guess"), false, 256, 256},
                      JoinCase{"AdhocWpa2PskRight", "LabAdhoc", Psk("lab secret"), true, 7, 6, "WPA2-PSK", "AES"},
                      JoinCase{"AdhocWpa2PskWrong", "LabAdhoc", Psk("lab guess"), false, 7, 6}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

// Follows the two identities separately: the outer one, guest, goes to Id and the inner one,
// alice, to TunnelId. The password prompt must then show the inner one.
TEST_F(SurveyConnect, PeapRecordCarriesTheCredentialsAndThePromptReadsThem) {
  Connect("Office");
  // Peap returns a function, which is called at once on this fixture, so the entries are the same
  // as in the join cases.
  Peap("wonderland")(*this);
  EditorOk();
  ASSERT_TRUE(Joined("Office"));
  const Built r = Record();
  EXPECT_EQ(r.Use8021X, 1);
  EXPECT_EQ(r.AuthenProtocol, 0);
  EXPECT_EQ(r.Id, "guest");
  EXPECT_EQ(r.TunnelId, "alice");
  // The one-time password prompt works on the record of this connection.
  m_.Do([] { ShowMainPanel(PANEL_PEAP_SETTING); });
  m_.host().RunFor(10);
  // Taken after a short run so that the prompt, shown on the utility's own thread, has been filled
  // before its text is read.
  const std::string view = m_.View(m_.PanelHwnd(PANEL_PEAP_SETTING));
  EXPECT_THAT(view, HasSubstr("\"Peap Setting - One Time Password\""));
  EXPECT_THAT(view, HasSubstr("[3279] Static \"Tunnel Identity\""));
  EXPECT_THAT(view, HasSubstr("[3135] Edit \"alice\""));
}

// The hidden row has an empty name, hence Connect(""). The typed name is trimmed: "  Secret  "
// must reach the record as "Secret". The link panel still shows the real BSSID of the joined
// network, although the record asks for none.
TEST_F(SurveyConnect, HiddenNetworkTakesItsSsidFromThePanel) {
  Connect("");
  ASSERT_TRUE(PanelShown(PANEL_HIDDEN_SSID));
  HiddenName("  Secret  ");
  EXPECT_TRUE(PanelShown(PANEL_LINK_STATUS));
  EXPECT_THAT(LinkStatus(), HasSubstr("\"Secret <--> 00-11-22-33-44-07\""));
  const Built r = Record();
  EXPECT_EQ(r.Ssid, "Secret");
  EXPECT_EQ(r.LockBssid, 0);
  EXPECT_EQ(r.Bssid, "00:00:00:00:00:00");
}

class SurveyConnectHidden : public SurveyConnect {
 public:
  // Vault is the only network on this air, so the nameless row must be the secured one.
  SurveyConnectHidden() : SurveyConnect(kHiddenAir) {}
};

// Covers both panels in turn: the name comes first, and only then does the security editor open
// for the key. An open hidden network goes straight from the name to the link panel.
TEST_F(SurveyConnectHidden, SecuredNetworkGoesThroughTheSecurityEditor) {
  Connect("");
  ASSERT_TRUE(PanelShown(PANEL_HIDDEN_SSID));
  HiddenName("Vault");
  // Has to hold before the next line, which types into a control of the editor.
  ASSERT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));
  Type(AuthTab(), IDC_AE_PSK, "vault secret");
  EditorOk();
  EXPECT_TRUE(Joined("Vault"));
  const Built r = Record();
  EXPECT_EQ(r.Ssid, "Vault");
  EXPECT_EQ(r.AuthMode, 7);
  EXPECT_EQ(r.LockBssid, 0);
}

TEST_F(SurveyConnect, HiddenSsidOfBlanksOnlyIsRefused) {
  Connect("");
  HiddenName("   ");
  EXPECT_EQ(m_.StationMessage(), "Hidden");
  // The message is answered before the panel is checked, so the check sees what the user returns
  // to: the name panel, still open for another try.
  m_.AnswerStationMessage();
  EXPECT_TRUE(PanelShown(PANEL_HIDDEN_SSID));
  EXPECT_NE(m_.Read([this] { return m_.Survey()->m_pPending; }), nullptr);  // still waiting for a name
}

}  // namespace

namespace {

// A network that admits stations holding a certificate of its
// authentication server; the certificates lie on the machine's disk.
const char kWapiCertAir[] =
    "[network]\nssid=WapiCa\nbssid=00:11:22:33:44:0A\nchannel=2\nsignal=-50\nsecurity=wapi-cert\n"
    "as_cert=C:\\Certs\\as.cer\n";

// Prepares the disk and the certificate parts of the machine through the lambda, because
// SurveyMachine runs its preparation step before it starts the utility. user.cer and as.cer are
// made with the same second name, other.cer with a different one.
class SurveyConnectWapiCert : public SurveyConnectFixture {
 public:
  SurveyConnectWapiCert()
      : SurveyConnectFixture(kWapiCertAir, surveytest::WapiIni(), [](kvtest::Host& host) {
          host.machine().Get<sim::KvCertMgr>();
          host.machine().Get<sim::PellamStandIn>().Install();
          auto& disk = host.machine().Get<sim::Disk>();
          disk.MakeDirectories("C:\\Certs");
          disk.WriteFile("C:\\Certs\\user.cer", proftest::MakeCertificateDer("Alice Station", "Korvel Test CA"));
          disk.WriteFile("C:\\Certs\\as.cer", proftest::MakeCertificateDer("Korvel AS", "Korvel Test CA"));
          disk.WriteFile("C:\\Certs\\other.cer", proftest::MakeCertificateDer("Other AS", "Other CA"));
        }) {}
  // The user's Browse on one certificate sub-page of the WAPI tab.
  void Choose(bool user, const std::string& path) {
    // Window handles are read on the utility's thread, where the editor and its pages live. The
    // editor must be open, as the pointers are followed without a check.
    const HWND page = m_.Read([this, user] {
      CPageWAPIDlg* w = Editor()->m_pWapi;
      return user ? w->m_pUserPage->m_hWnd : w->m_pAsPage->m_hWnd;
    });
    const HWND strip = m_.Read([this] { return Editor()->m_pWapi->m_pTabDlg->m_hWnd; });
    Click(strip, user ? IDC_WAPI_USER_TAB : IDC_WAPI_AS_TAB);
    // The chooser's answer has to be planned before the Browse click, since the click is what asks
    // for it.
    m_.host().machine().Get<sim::FileChooser>().Plan(path);
    Click(page, 1356);
  }
};

// Tries the wrong server certificate first and the right one second in the same run, so it also
// shows that a refused attempt does not stand in the way of the next. The record must name the
// chosen files in both passes.
TEST_F(SurveyConnectWapiCert, JoinsWithTheServersCertificateOnly) {
  for (const char* as : {"C:\\Certs\\other.cer", "C:\\Certs\\as.cer"}) {
    Connect("WapiCa");
    ASSERT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));
    Click(TabStrip(), IDC_TAB_WAPI);
    Choose(true, "C:\\Certs\\user.cer");
    Choose(false, as);
    EditorOk();
    // Compared as std::string because == on two char pointers would compare addresses, not text.
    const bool right = std::string(as) == "C:\\Certs\\as.cer";
    EXPECT_EQ(Joined("WapiCa"), right) << as;
    if (right) {
      const HWND panel = m_.PanelHwnd(PANEL_LINK_STATUS);
      EXPECT_THAT(m_.Control(panel, CLinkStatusDlg::IDC_AUTH), HasSubstr("\"WAPI-CA\""));
      EXPECT_THAT(m_.Control(panel, CLinkStatusDlg::IDC_ENCRY), HasSubstr("\"SMS4\""));
    }
    const Built r = Record();
    EXPECT_EQ(r.AuthMode, 512) << as;
    EXPECT_EQ(r.CipherMode, 256) << as;
    EXPECT_EQ(r.UserCert, "C:\\Certs\\user.cer") << as;
    EXPECT_EQ(r.AsCert, as);
  }
}

}  // namespace

namespace {

TEST_F(SurveyConnect, TheJoinedNetworksRowCarriesTheConnectedMark) {
  Connect("Cafe");
  ASSERT_TRUE(Joined("Cafe"));
  // Control returns the list's own line followed by its rows, one per line.
  const std::string list = m_.Control(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_LIST);
  std::string cafe, home;
  // Starting at the first line break skips the list's own line. Each pass takes the text between
  // this break and the next.
  for (size_t at = list.find('\n'); at != std::string::npos; at = list.find('\n', at + 1)) {
    // For the last row find returns npos, and the length becomes a huge number; substr then stops
    // at the end of the text, so that row needs no case of its own.
    const std::string row = list.substr(at + 1, list.find('\n', at + 1) - at - 1);
    // The bars on both sides make the name match a whole cell, not part of a longer name.
    if (row.find("| Cafe |") != std::string::npos) cafe = row;
    if (row.find("| HomeNet |") != std::string::npos) home = row;
  }
  EXPECT_THAT(cafe, HasSubstr("| #6 | Cafe |"));
  EXPECT_THAT(home, Not(HasSubstr("#6")));
}

}  // namespace

namespace {

// A network that offers CCKM beside 802.1X (and one that does not), and a
// profile the user makes for it: Add To Profile on its row, CCKM with a
// cipher on the authentication tab, PEAP's credentials, OK, then Activate on
// the profile page.
const char kCckmAir[] =
    "[network]\nssid=Campus\nbssid=00:11:22:33:44:0B\nchannel=44\nsignal=-50\nsecurity=wpa2\neap=peap\n"
    "cckm=1\nuser=alice\npassword=wonderland\n"
    "[network]\nssid=Annex\nbssid=00:11:22:33:44:0C\nchannel=48\nsignal=-50\nsecurity=wpa\ncipher=tkip\n"
    "eap=peap\ncckm=1\nuser=alice\npassword=wonderland\n"
    "[network]\nssid=Plain\nbssid=00:11:22:33:44:0D\nchannel=52\nsignal=-50\nsecurity=wpa2\neap=peap\n"
    "user=alice\npassword=wonderland\n";

class SurveyConnectCckm : public SurveyConnectFixture {
 public:
  SurveyConnectCckm() : SurveyConnectFixture(kCckmAir, kvtest::DefaultCorvinaIni()) {}
  // The profile for `ssid` with CCKM and `cipher`, stored and activated.
  void MakeAndActivate(const std::string& ssid, int cipher) {
    // Goes through the same steps as a user and leaves the profile page in front, so a caller that
    // wants another survey row has to go back to the survey tab.
    AddToProfile(ssid);
    CProfileEditorDlg* editor = ProfileEditor();
    const HWND auth = m_.Read([editor] { return editor->m_pAuthEncry->m_hWnd; });
    const HWND strip = m_.Read([editor] { return editor->m_pTabDlg->m_hWnd; });
    const HWND credentials = m_.Read([editor] { return editor->m_p8021X->m_pCredentials->m_hWnd; });
    // Authentication is picked before the cipher, and `cipher` is an index into the cipher
    // commands, not a command id.
    Menu(auth, kAuthCommands[AUTH_CCKM]);
    Menu(auth, kCipherCommands[cipher]);
    Click(strip, IDC_TAB_8021X);
    PeapCredentials(credentials, "wonderland");
    Click(m_.PanelHwnd(PANEL_PROFILE_EDITOR), IDC_EDITOR_OK);
    m_.host().RunFor(100);
    // An editor still open means OK did not accept the settings; the text of the message box is
    // printed as the reason.
    ASSERT_FALSE(PanelShown(PANEL_PROFILE_EDITOR)) << m_.StationMessage();
    const HWND page = m_.Read([this] { return m_.Main()->m_pProfilePage->m_hWnd; });
    const HWND list = m_.Read([page] { return ::GetDlgItem(page, IDC_PROFILE_LIST); });
    const int rows = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_GT(rows, 0);
    // Relies on the new profile being the last row: with three rows, index 2 is clicked.
    m_.ClickRow(list, rows - 1);
    Click(page, IDC_PROF_ACTIVATE);
  }
};

TEST_F(SurveyConnectCckm, ACckmLinkShowsCckmAndItsCipherInTheLinkPanel) {
  struct Case {
    const char* ssid;
    int cipher;
    bool joins;
    const char* linkCipher;
  };
  // The two joining networks use different ciphers, so a link panel that always showed the same
  // one would fail.
  const Case cases[] = {
      {"Campus", CIPHER_AES, true, "AES"},
      {"Annex", CIPHER_TKIP, true, "TKIP"},
      {"Plain", CIPHER_AES, false, ""},  // no CCKM offered: refused
  };
  for (const Case& c : cases) {
    MakeAndActivate(c.ssid, c.cipher);
    ASSERT_EQ(Joined(c.ssid), c.joins) << c.ssid << ": " << LinkStatus();
    if (!c.joins) continue;
    const HWND panel = m_.PanelHwnd(PANEL_LINK_STATUS);
    EXPECT_THAT(m_.Control(panel, CLinkStatusDlg::IDC_AUTH), HasSubstr("\"CCKM\"")) << c.ssid;
    EXPECT_THAT(m_.Control(panel, CLinkStatusDlg::IDC_ENCRY), HasSubstr(std::string("\"") + c.linkCipher + "\""))
        << c.ssid;
    // Activation happened on the profile page; the next case begins on a survey row, so the survey
    // tab must be in front again.
    m_.ClickTab(IDC_TAB_SITESURVEY);
  }
}

}  // namespace
