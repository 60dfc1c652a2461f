// The security editor panel as the user sees it after Connect on a secured
// network (what it opens on, its refusals, what OK hands to the connect),
// and the profile editor as Add To Profile prepares it for a listed network.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "station/device/AdapterDiscovery.h"
#include "platform/sim/EapFastMethod.h"
#include "station/device/ProfileStore.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/LangStrings.h"
#include "tests/station/survey/SurveyConnectFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace corvina;
using surveytest::Built;
using surveytest::SurveyConnectFixture;

namespace {

// Drives the security editor and the profile editor through their windows, against an air with one
// network for each kind of security the tests need. A test picks a network by SSID, with Connect
// for the security editor or AddToProfile for the profile editor, changes the tabs and presses OK
// or Cancel. What OK led to is read from the connect record, the profile store or the calls the
// EAP-FAST method received. A second fixture runs the same air without WAPI support.
const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "[network]\nssid=OldNet\nbssid=00:11:22:33:44:05\nchannel=1\nsignal=-50\nsecurity=wpa-psk\ncipher=tkip\n"
    "key=old secret\n"
    "[network]\nssid=WepNet\nbssid=00:11:22:33:44:06\nchannel=3\nsignal=-50\nsecurity=shared\nkey=abcde\n"
    "[network]\nssid=Office\nbssid=00:11:22:33:44:03\nchannel=36\nsignal=-60\nsecurity=wpa2\neap=peap\n"
    "[network]\nssid=WapiNet\nbssid=00:11:22:33:44:08\nchannel=4\nsignal=-50\nsecurity=wapi-psk\nkey=wapi secret\n"
    "[network]\nssid=WapiCert\nbssid=00:11:22:33:44:0A\nchannel=5\nsignal=-50\nsecurity=wapi-cert\n"
    "[network]\nssid=LabAdhoc\nbssid=02:11:22:33:44:04\nchannel=1\nsignal=-61\ntype=ibss\nsecurity=wpa2-psk\n"
    "key=lab secret\n";

class SecurityEditor : public SurveyConnectFixture {
 public:
  // The EAP-FAST method is installed beside the utility.
  SecurityEditor()
      : SurveyConnectFixture(kAir, surveytest::WapiIni(),
                             [](kvtest::Host& host) { host.machine().Get<sim::EapFastMethod>(); }) {}
  // The text view line of one control.
  std::string Line(HWND window, int id) { return m_.Control(window, id); }
  // The first line of the view is the window's own; its children's lines follow and would answer
  // for themselves.
  bool WindowShown(HWND h) {
    const std::string view = m_.View(h);
    return view.substr(0, view.find('\n')).find(" visible") != std::string::npos;
  }
  // Takes a pointer to a member so that the case tables can name a text before the utility has
  // loaded it. The expected wording then comes from the running string table, not from the test.
  std::string Text(const CString CLangStrings::*text) {
    return m_.Read([text] { return (g_LangStrings.*text).str(); });
  }
  // The info window the authentication tab shows beside a refused key.
  std::string Info() {
    // Trims a copy, so the info window keeps its own text.
    return m_.Read([this] {
      CString text = Editor()->m_pAuthEncry->m_Info.m_Text;
      text.Trim();
      return text.str();
    });
  }
};

TEST_F(SecurityEditor, OpensOnTheNetworksSecurity) {
  // eapTab tells whether the 802.1X tab's button is enabled; in these cases that is so for the
  // WPA2 network without a pre-shared key.
  struct Case {
    const char* ssid;
    const CString CLangStrings::*auth;
    const CString CLangStrings::*cipher;
    bool eapTab;
  };
  // WepNet uses shared key authentication on the air, yet the editor opens on open system: a
  // beacon announces that WEP is in use but not which authentication goes with it.
  const Case cases[] = {
      {"HomeNet", &CLangStrings::IDS_WPA2PSK, &CLangStrings::IDS_AES, false},
      {"OldNet", &CLangStrings::IDS_WPAPSK, &CLangStrings::IDS_TKIP, false},
      {"WepNet", &CLangStrings::IDS_OPENSYSTEM, &CLangStrings::IDS_WEP, false},
      {"Office", &CLangStrings::IDS_WPA2, &CLangStrings::IDS_AES, true},
      {"WapiNet", &CLangStrings::IDS_WAPIPSK, &CLangStrings::IDS_SMS4, false},
      {"LabAdhoc", &CLangStrings::IDS_WPA2PSK, &CLangStrings::IDS_AES, false},
  };
  for (const Case& c : cases) {
    Connect(c.ssid);
    ASSERT_TRUE(PanelShown(PANEL_SECURITY_EDITOR)) << c.ssid;
    EXPECT_THAT(Line(AuthTab(), IDC_AE_AUTH), HasSubstr("\"" + Text(c.auth) + "\"")) << c.ssid;
    EXPECT_THAT(Line(AuthTab(), IDC_AE_CIPHER), HasSubstr("\"" + Text(c.cipher) + "\"")) << c.ssid;
    // The left side is true when the button is enabled, so one comparison covers both the enabled
    // and the disabled cases.
    EXPECT_EQ(TabButton(IDC_TAB_8021X).find("disabled") == std::string::npos, c.eapTab) << c.ssid;
    EXPECT_TRUE(WindowShown(AuthTab())) << c.ssid;
    // Closes the editor so that the next round can press Connect on the survey again.
    Click(EditorHwnd(), IDC_SECURITY_CANCEL);
  }
}

TEST_F(SecurityEditor, CancelKeepsThePendingSettingsAndReopeningStartsAfresh) {
  Connect("Office");
  Click(TabStrip(), IDC_TAB_8021X);
  EXPECT_TRUE(WindowShown(EapTab()));
  // Only an OK (which connects) leaves a pending key: the test plants one.
  m_.Do([this] { m_.Survey()->m_PreSharedKey = "typed before"; });
  Click(EditorHwnd(), IDC_SECURITY_CANCEL);
  EXPECT_TRUE(PanelShown(PANEL_LINK_STATUS));
  EXPECT_FALSE(PanelShown(PANEL_SECURITY_EDITOR));
  EXPECT_EQ(m_.Read([this] { return m_.Survey()->m_PreSharedKey.str(); }), "typed before");
  // A record may be absent or belong to another network; what must not be there is one for Office.
  EXPECT_FALSE(Record().present && Record().Ssid == "Office");  // nothing was connected

  // The editor was left on the 802.1X tab with a key planted. Connect has to undo both: it opens
  // on the authentication tab and empties the key.
  Connect("Office");
  EXPECT_TRUE(WindowShown(AuthTab()));
  EXPECT_FALSE(WindowShown(EapTab()));
  EXPECT_EQ(m_.Read([this] { return m_.Survey()->m_PreSharedKey.str(); }), "");
}

TEST_F(SecurityEditor, CcxFlagsComeFromTheClassKey) {
  // Bit 0 of the value becomes the first flag and bit 1 the second: 2 is binary 10 and gives 0 and
  // 1, while 3 gives 1 and 1. Without the value both are 0.
  struct Case {
    const char* name;
    int value;  // -1: no value
    int first, second;
  };
  const Case cases[] = {{"absent", -1, 0, 0}, {"bit 1", 2, 0, 1}, {"both bits", 3, 1, 1}};
  for (const Case& c : cases) {
    m_.Do([&c] {
      HKEY key = nullptr;
      ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
      if (c.value < 0) {
        // The result is not looked at, since the value may already be absent.
        RegDeleteValueA(key, "CCX2Control");
      } else {
        const DWORD v = static_cast<DWORD>(c.value);
        RegSetValueExA(key, "CCX2Control", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
      }
      RegCloseKey(key);
    });
    // The value is written before Connect because the flags are taken from the registry on the way
    // into the editor; a value changed between two connects shows in the second.
    Connect("HomeNet");
    const auto flags = m_.Read([this] {
      return std::make_pair(m_.Survey()->m_CcxFlags[0], m_.Survey()->m_CcxFlags[1]);
    });
    EXPECT_EQ(flags.first, c.first) << c.name;
    EXPECT_EQ(flags.second, c.second) << c.name;
    Click(EditorHwnd(), IDC_SECURITY_CANCEL);
  }
}

// Neither certificate has been chosen here, so OK has two things it could complain about. It must
// name the user certificate, and then bring up the page where that one is chosen.
TEST_F(SecurityEditor, WapiCertificatesMissingNameTheUserCertificateFirst) {
  Connect("WapiCert");
  ASSERT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));
  EXPECT_THAT(Line(AuthTab(), IDC_AE_AUTH), HasSubstr("\"" + Text(&CLangStrings::IDS_WAPICA) + "\""));
  EditorOk();
  EXPECT_EQ(m_.StationMessage(), Text(&CLangStrings::IDS_NO_USER_CERT));
  m_.AnswerStationMessage();
  // Looked up after the first box is answered, which is when a second one, for the other
  // certificate, would come up.
  EXPECT_EQ(m_.StationMessageBox(), nullptr);  // only the one message
  EXPECT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));
  // The WAPI tab and the user certificate page inside it are separate windows, and both have to be
  // visible for the user to see the page.
  const HWND wapi = m_.Read([this] { return Editor()->m_pWapi->m_hWnd; });
  const HWND userPage = m_.Read([this] { return Editor()->m_pWapi->m_pUserPage->m_hWnd; });
  EXPECT_TRUE(WindowShown(wapi));
  EXPECT_TRUE(WindowShown(userPage));
  EXPECT_FALSE(Record().present && Record().Ssid == "WapiCert");
}

// Office is a WPA2 network, so LEAP has to be picked from the menu by hand. The password is filled
// in before the first OK, which leaves the blank user name as the reason for the refusal.
TEST_F(SecurityEditor, LeapUserNameIsTrimmedAndBlanksAreRefused) {
  Connect("Office");
  Menu(AuthTab(), kAuthCommands[AUTH_LEAP]);
  Type(AuthTab(), IDC_AE_LEAP_USER, "   ");
  Type(AuthTab(), IDC_AE_LEAP_PASSWORD, "pw");
  EditorOk();
  EXPECT_EQ(m_.StationMessage(), Text(&CLangStrings::IDS_CHECKRULE8));
  m_.AnswerStationMessage();
  EXPECT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));

  // The refused try left three blanks in the edit, and the editor is still open on the same
  // network, so no new Connect is needed.
  m_.host().TypeOver(::GetDlgItem(AuthTab(), IDC_AE_LEAP_USER), "  bob  ");
  m_.host().RunFor(10);
  EditorOk();
  const Built r = Record();
  EXPECT_EQ(r.Ssid, "Office");
  EXPECT_EQ(r.LeapEnabled, 1);
  EXPECT_EQ(r.LeapUser, "bob");
  // Counted after trimming: seven characters were typed, three go over.
  EXPECT_EQ(r.LeapUserLength, 3);
}

// Two hex digits make one byte, while an ASCII character is a byte as it stands. So 26 digits and
// 13 characters give the same 13-byte key, and 10 digits give a 5-byte one.
TEST_F(SecurityEditor, WepKeysGoOverAsBytesInTheirFormat) {
  struct Case {
    bool hex;
    const char* typed;
    // A std::string because the bytes need not be printable. Built from a literal it ends at the
    // first zero byte, so a key containing one would need its length given.
    std::string bytes;
  };
  const Case cases[] = {
      {true, "6162636465666768696a6b6c6d", "abcdefghijklm"},
      {false, "abcdefghijklm", "abcdefghijklm"},
      {true, "0102030405", std::string("\x01\x02\x03\x04\x05")},
  };
  for (const Case& c : cases) {
    Connect("WepNet");
    // The editor opens a WEP network on open system, so shared key has to be chosen.
    Menu(AuthTab(), kAuthCommands[AUTH_SHARED]);
    Menu(AuthTab(), c.hex ? ID_KEY_HEX(0) : ID_KEY_ASCII(0));
    Type(AuthTab(), IDC_AE_KEY1, c.typed);
    EditorOk();
    const Built r = Record();
    ASSERT_EQ(r.Ssid, "WepNet") << c.typed;
    // The key fields left empty add nothing to the record.
    ASSERT_EQ(r.KeyBytes.size(), 1u) << c.typed;
    EXPECT_EQ(r.KeyBytes[0], c.bytes) << c.typed;
    // The top bit marks the transmit key and the low bits count keys from 0, so key 1 has index 0.
    EXPECT_EQ(r.Keys[0].second, 0x80000000u) << c.typed;  // key 1, the transmit key
  }
}

// A WPA2 passphrase has at least 8 characters and this one has 5. The refusal shows in the info
// window beside the key, not in a message box, so there is nothing to answer afterwards.
TEST_F(SecurityEditor, ARefusedKeyKeepsThePanelOpenAndConnectsNothing) {
  Connect("HomeNet");
  Type(AuthTab(), IDC_AE_PSK, "short");
  EditorOk();
  EXPECT_EQ(Info(), Text(&CLangStrings::IDS_MSGWPA2PSKKEYINVALID));
  EXPECT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));
  EXPECT_FALSE(Record().present && Record().Ssid == "HomeNet");
  // Checked on the adapter as well as in the record, so a connect that went past the record would
  // be noticed too.
  EXPECT_FALSE(m_.adapter()->associated());
}

// Add To Profile opens the profile editor on the listed network.
TEST_F(SecurityEditor, AddToProfilePresetsTheEditorFromTheNetwork) {
  struct Case {
    const char* ssid;
    const CString CLangStrings::*networkType;
    const char* channel;  // the channel text, when the tab shows it
    const CString CLangStrings::*auth;
    const CString CLangStrings::*cipher;
  };
  // The channel is null for the infrastructure networks, which skips that check; for the ad hoc
  // network it is the channel of its beacon, 1.
  const Case cases[] = {
      {"HomeNet", &CLangStrings::IDS_INFRA, nullptr, &CLangStrings::IDS_WPA2PSK, &CLangStrings::IDS_AES},
      {"WepNet", &CLangStrings::IDS_INFRA, nullptr, &CLangStrings::IDS_OPENSYSTEM, &CLangStrings::IDS_WEP},
      {"LabAdhoc", &CLangStrings::IDS_ADHOC, "1", &CLangStrings::IDS_WPA2PSK, &CLangStrings::IDS_AES},
  };
  for (const Case& c : cases) {
    AddToProfile(c.ssid);
    ASSERT_TRUE(PanelShown(PANEL_PROFILE_EDITOR)) << c.ssid;
    // The tabs' handles are read again in each round, after AddToProfile, so they belong to the
    // editor that is open now.
    const HWND sys = m_.Read([this] {
      return static_cast<CProfileEditorDlg*>(m_.Main()->Panel(PANEL_PROFILE_EDITOR))->m_pSystemConfig->m_hWnd;
    });
    const HWND auth = m_.Read([this] {
      return static_cast<CProfileEditorDlg*>(m_.Main()->Panel(PANEL_PROFILE_EDITOR))->m_pAuthEncry->m_hWnd;
    });
    EXPECT_THAT(Line(sys, IDC_SC_SSID), HasSubstr("\"" + std::string(c.ssid) + "\"")) << c.ssid;
    EXPECT_THAT(Line(sys, IDC_SC_NETWORK_TYPE), HasSubstr("\"" + Text(c.networkType) + "\"")) << c.ssid;
    if (c.channel) {
      EXPECT_THAT(Line(sys, IDC_SC_CHANNEL), HasSubstr("\"" + std::string(c.channel) + "\"")) << c.ssid;
    }
    EXPECT_THAT(Line(auth, IDC_AE_AUTH), HasSubstr("\"" + Text(c.auth) + "\"")) << c.ssid;
    EXPECT_THAT(Line(auth, IDC_AE_CIPHER), HasSubstr("\"" + Text(c.cipher) + "\"")) << c.ssid;
    // Cancel leaves no profile behind and frees the survey for the next network.
    Click(m_.PanelHwnd(PANEL_PROFILE_EDITOR), IDC_EDITOR_CANCEL);
  }
}

TEST_F(SecurityEditor, AddToProfileStoresTheNetworkAsANewProfile) {
  AddToProfile("OldNet");
  // The pointer is fetched through Read and followed only inside later Read calls; the test itself
  // never looks into the dialog.
  auto* editor = m_.Read([this] { return static_cast<CProfileEditorDlg*>(m_.Main()->Panel(PANEL_PROFILE_EDITOR)); });
  const HWND auth = m_.Read([editor] { return editor->m_pAuthEncry->m_hWnd; });
  // Brings the authentication tab to the front before its key field is typed into.
  Click(m_.Read([editor] { return editor->m_pTabDlg->m_hWnd; }), IDC_TAB_AUTH_ENCRY);
  Type(auth, IDC_AE_PSK, "old secret");
  Click(m_.PanelHwnd(PANEL_PROFILE_EDITOR), IDC_EDITOR_OK);
  EXPECT_FALSE(PanelShown(PANEL_PROFILE_EDITOR));
  // The new profile's name is the language's word for a profile with a number after it, 1 because
  // the store held none before.
  const std::string name = Text(&CLangStrings::IDS_PROF) + "1";
  auto get = [&](const char* key) {
    return m_.Read([&] {
      char out[128] = {};
      ProfileGetString(g_AdapterInstanceId, ROLE_PROF, name.c_str(), key, out, sizeof out);
      return std::string(out);
    });
  };
  EXPECT_EQ(get("SSID"), "OldNet");
  EXPECT_EQ(get("NetworkType"), "1");
  // The store keeps modes as decimal text. For OldNet, WPA-PSK and TKIP both come out as 4.
  EXPECT_EQ(get("AuthMode"), "4");
  EXPECT_EQ(get("CipherMode"), "4");
  EXPECT_EQ(get("WPAPSK"), "old secret");
}

}  // namespace

namespace {

// The dialog is not held open in this test: once OK has stored the profile, the method answers at
// once with the three bytes set here, and those must end up in the blob file with their length in
// the profile file.
TEST_F(SecurityEditor, AnEapFastProfileHasItsConfigurationEditedAfterOk) {
  auto& method = m_.host().machine().Get<sim::EapFastMethod>();
  method.SetDialog(0, {0x0A, 0x0B, 0xC0});
  AddToProfile("Office");
  auto* editor = m_.Read([this] { return static_cast<CProfileEditorDlg*>(m_.Main()->Panel(PANEL_PROFILE_EDITOR)); });
  const HWND eap = m_.Read([editor] { return editor->m_p8021X->m_hWnd; });
  const HWND strip = m_.Read([editor] { return editor->m_pTabDlg->m_hWnd; });
  Click(strip, IDC_TAB_8021X);
  // Office announces PEAP, so EAP-FAST has to be picked before OK.
  Menu(eap, kEapMethodCommands[EAP_FAST]);
  Click(m_.PanelHwnd(PANEL_PROFILE_EDITOR), IDC_EDITOR_OK);
  // The configuration is edited after OK by a worker, so the test gives it half a second before
  // looking at the calls and the store.
  m_.host().RunFor(500);
  EXPECT_FALSE(PanelShown(PANEL_PROFILE_EDITOR)) << m_.StationMessage();
  const auto calls = method.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].entry, "EapPeerInvokeConfigUI");
  // The dialog's parent is the hidden window, not the main window.
  EXPECT_EQ(calls[0].parent, m_.Read([] { return g_pHideDlg->m_hWnd; }));
  const std::string name = Text(&CLangStrings::IDS_PROF) + "1";
  // The blob is read as its stored length asks: two digits a byte, exactly.
  auto get = [&](int role, const char* key, DWORD size = 128) {
    // The buffer is zeroed and longer than the six characters asked for in the blob's case, so the
    // text read there ends in a zero.
    return m_.Read([&] {
      char out[128] = {};
      ProfileGetString(g_AdapterInstanceId, role, name.c_str(), key, out, size);
      return std::string(out);
    });
  };
  EXPECT_EQ(get(ROLE_PROF, "AuthenProtocol"), "3");
  EXPECT_EQ(get(ROLE_PROF, "EapConfigBlobLen"), "3");
  // Three bytes as six digits. The leading zeros of 0A and 0B are kept, as each byte takes exactly
  // two.
  EXPECT_EQ(get(ROLE_PROF_BLOB, "EapConfigBlob", 6), "0A0BC0");
  // The worker gave the main window back.
  EXPECT_TRUE(m_.Read([this] { return m_.Main()->IsWindowEnabled() != FALSE; }));
}

// The EAP-FAST method is installed here too, so an empty list of calls means it was left alone,
// not that it was missing.
TEST_F(SecurityEditor, OtherEapMethodsLeaveTheMethodsDialogAlone) {
  auto& method = m_.host().machine().Get<sim::EapFastMethod>();
  AddToProfile("Office");
  auto* editor = m_.Read([this] { return static_cast<CProfileEditorDlg*>(m_.Main()->Panel(PANEL_PROFILE_EDITOR)); });
  const HWND cred = m_.Read([editor] { return editor->m_p8021X->m_pCredentials->m_hWnd; });
  Click(m_.Read([editor] { return editor->m_pTabDlg->m_hWnd; }), IDC_TAB_8021X);
  PeapCredentials(cred, "wonderland");
  Click(m_.PanelHwnd(PANEL_PROFILE_EDITOR), IDC_EDITOR_OK);
  // As long a wait as the EAP-FAST test gives its worker, so a late call would still be caught.
  m_.host().RunFor(500);
  EXPECT_FALSE(PanelShown(PANEL_PROFILE_EDITOR)) << m_.StationMessage();
  EXPECT_TRUE(method.Calls().empty());
}

}  // namespace

namespace {

// Without WAPI support the WAPI tab's button is not shown at all.
class SecurityEditorWithoutWapi : public SurveyConnectFixture {
 public:
  // The utility only ever turns WAPI support on; an earlier machine of this
  // test program may have left it on.
  SecurityEditorWithoutWapi()
      : SurveyConnectFixture(kAir, kvtest::DefaultCorvinaIni(), [](kvtest::Host&) { g_bWapiSupported = 0; }) {}
};

// The 802.1X button is the counterpart: HomeNet's pre-shared key leaves it disabled but still
// shown, whereas the WAPI button has to be hidden altogether.
TEST_F(SecurityEditorWithoutWapi, HidesTheWapiTab) {
  Connect("HomeNet");
  ASSERT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));
  EXPECT_THAT(TabButton(IDC_TAB_WAPI), HasSubstr(" hidden"));
  EXPECT_THAT(TabButton(IDC_TAB_8021X), Not(HasSubstr(" hidden")));
}

}  // namespace
