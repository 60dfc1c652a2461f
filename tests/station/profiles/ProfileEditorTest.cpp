// The profile editor as its user drives it: Add and Edit from the profile
// list, the tabs' choices, the messages that refuse a profile, and what OK
// stores in the profile file.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "station/device/WapiBinding.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/LangStrings.h"
#include "tests/station/profiles/ProfileMachine.h"
#include "tests/station/profiles/TestCertificate.h"

using namespace corvina;
using proftest::ProfileMachine;

namespace {

// Drives the editor through simulated clicks, typing and menu commands, so each test passes
// through the dialogs' own handlers instead of setting their members. It holds only a reference to
// the machine, so the machine has to outlive it. The page accessors look the editor up again on
// each call.
class EditorUser {
 public:
  explicit EditorUser(ProfileMachine& m) : m_(m) {}
  // The cast is unchecked: it relies on the panel at PANEL_PROFILE_EDITOR being a
  // CProfileEditorDlg.
  CProfileEditorDlg* Editor() {
    return static_cast<CProfileEditorDlg*>(m_.ui().main()->Panel(PANEL_PROFILE_EDITOR));
  }
  CPageSystemConfigDlg* Sys() { return Editor()->m_pSystemConfig; }
  CPageAuthEncryDlg* Auth() { return Editor()->m_pAuthEncry; }
  CPage8021XDlg* Eap() { return Editor()->m_p8021X; }

  void Add() { m_.Click(m_.Page(), IDC_PROF_ADD); }
  // Rows count from 0 in list order, so with Office and Lab stored, Edit(0) opens Office. The row
  // is selected before the button is clicked, because the button carries no row of its own.
  void Edit(int row) {
    m_.SelectRow(row);
    m_.Click(m_.Page(), IDC_PROF_EDIT);
  }
  // Typing into a field replaces what it showed; its tab (and the 802.1X
  // tab's sub-tab) is brought in front first, as a user must.
  void Set(CWnd* page, int id, const std::string& text) {
    Show(page);
    m_.TypeOver(page, id, text);
  }
  void Show(CWnd* page) { m_.ShowEditorPage(page); }
  // Unlike Set, this does not bring the page in front; it sends the command straight to the page.
  // A test that depends on the visible tab has to switch to it first.
  void Menu(CWnd* page, UINT command) { m_.Command(page, static_cast<int>(command)); }
  void Ok() { m_.Click(Editor(), IDC_EDITOR_OK); }
  // The information window's text as shown (it pads the text with blanks).
  std::string Info() {
    // Trimming works on this local copy, so reading the text leaves the window's own m_Text as it
    // was.
    CString text = Auth()->m_Info.m_Text;
    text.Trim();
    return text.str();
  }
  void AuthTab() { m_.Click(Editor()->m_pTabDlg, IDC_TAB_AUTH_ENCRY); }
  // A click on a button wherever it stands (tab buttons, sub-tab buttons).
  void Press(CWnd* button) {
    // The button is addressed by its parent's window and its control id, so the same helper serves
    // buttons at any depth of nesting. It does not bring the button's tab in front; callers do
    // that first.
    m_.host().Click(button->GetParent()->m_hWnd, button->GetDlgCtrlID());
    m_.host().PumpFor(0);
  }
  // The single-sign-on sub-page of the 802.1X tab, in front.
  CPageProfileSSODlg* SsoPage() {
    // The order matters: the sub-tab buttons stand on the 802.1X page, so that page has to come
    // forward before one of them is pressed. Callers choose an authentication that enables the tab
    // first, such as WPA2.
    Press(Editor()->m_Tabs.eapButton);
    Press(Eap()->m_pSubButtons[CPage8021XDlg::SUBTAB_SSO]);
    return Eap()->m_pSso;
  }

 private:
  ProfileMachine& m_;
};

// The stored text of one profile's section, from its name line up to the
// next section.
std::string SectionText(ProfileMachine& m, const std::string& name) {
  // The file has to exist, as the read result is dereferenced without a test. The raw text is used
  // so that key order, line ends and stored secrets all count in a comparison.
  const std::string file = *m.disk().ReadFile(m.File(ROLE_PROF));
  const size_t at = file.find("[" + name + "]");
  // A marker instead of an empty string makes a lost section readable in the output of a failed
  // comparison.
  if (at == std::string::npos) return "<missing>";
  const size_t next = file.find("\n[", at);
  // The added 1 keeps the newline that ends the section and leaves out the next bracket. For
  // "[A]\nx=1\n[B]" the match is at 7, so 8 characters are returned. The last section has no
  // following match and runs to the end of the file.
  return file.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
}

// The DER data arrives in a string and is copied by its iterators, so zero bytes inside it are
// kept.
std::vector<BYTE> MakeCertificate(const std::string& subject) {
  const std::string der = proftest::MakeCertificateDer(subject, subject);
  return std::vector<BYTE>(der.begin(), der.end());
}

// Gives two spellings of the same bytes: upper case with a blank after each byte for the machine's
// certificate setup, and lower case without blanks for comparison with stored profile values. The
// bytes 0A FF become "0A FF " or "0aff".
std::string Hex(const std::vector<BYTE>& bytes, bool spaced) {
  std::string out;
  // Exactly enough for the longer form: two digits, a blank and the terminating zero.
  char two[4];
  for (BYTE b : bytes) {
    std::snprintf(two, sizeof two, spaced ? "%02X " : "%02x", b);
    out += two;
  }
  return out;
}

// The result is 40 lower-case digits for the 20 digest bytes. The profile file identifies a client
// certificate by this value, so tests use it both to write a profile and to check one.
std::string Sha1Hex(const std::vector<BYTE>& der) {
  std::vector<BYTE> digest(SHA_DIGEST_LENGTH);
  SHA1(der.data(), der.size(), digest.data());
  return Hex(digest, false);
}

}  // namespace

TEST(ProfileEditor, AddStoresAWpa2PskProfile) {
  ProfileMachine m;
  m.Open();
  EditorUser u(m);
  u.Add();
  EXPECT_TRUE(u.Editor()->IsWindowVisible());
  EXPECT_TRUE(u.Sys()->IsWindowVisible());
  // A new profile is offered a name made of the language's word for profile and a number, here 1
  // because the list is empty.
  EXPECT_EQ(m.Text(u.Sys(), IDC_SC_PROFILE_NAME), g_LangStrings.IDS_PROF.str() + "1");
  u.Set(u.Sys(), IDC_SC_SSID, "Home");
  u.Menu(u.Auth(), kAuthCommands[AUTH_WPA2_PSK]);
  // Choosing WPA2-PSK on an infrastructure network leaves TKIP as the cipher, so AES has to be
  // chosen afterwards for the profile to be stored with it.
  EXPECT_EQ(m.Text(u.Auth(), IDC_AE_CIPHER), g_LangStrings.IDS_TKIP.str());
  u.Menu(u.Auth(), kCipherCommands[CIPHER_AES]);
  u.Set(u.Auth(), IDC_AE_PSK, "home-secret");
  u.Ok();
  EXPECT_TRUE(m.boxes().empty());
  EXPECT_FALSE(u.Editor()->IsWindowVisible());
  EXPECT_EQ(m.ListText(), g_LangStrings.IDS_PROF.str() + "1|Home\n");
  const std::string name = g_LangStrings.IDS_PROF.str() + "1";
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "SSID"), "Home");
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "NetworkType"), "1");
  // The file holds numbers for the choices made in the menus: 7 for WPA2-PSK here and 6 for AES on
  // the next line.
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "AuthMode"), "7");
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "CipherMode"), "6");
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "WPAPSK"), "home-secret");
  // The RTS field was never touched, yet its value is written: 2347 is both the default and the
  // largest value the field takes.
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "RtsThresh"), "2347");
  // A new profile has no active time. An edit keeps the one already stored, which a later test
  // checks.
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "ActiveTime"), "");
}

// Each case starts from a profile that would be accepted and spoils one thing, so the message can
// have only that cause.
TEST(ProfileEditor, RefusalsNameTheirFieldAndStoreNothing) {
  struct Case {
    const char* name;
    std::function<void(EditorUser&)> act;
    // A pointer to member names the text without reading it. It is looked up in g_LangStrings at
    // the comparison, after the machine has been opened, so the test does not depend on the
    // language.
    CString CLangStrings::*message;  // the language text shown
  };
  std::vector<Case> cases = {
      {"empty name", [](EditorUser& u) { u.Set(u.Sys(), IDC_SC_PROFILE_NAME, ""); }, &CLangStrings::IDS_INPUTPROFILENAME},
      {"empty SSID", [](EditorUser& u) { u.Set(u.Sys(), IDC_SC_SSID, ""); }, &CLangStrings::IDS_ADHOCINPUTSSID},
      {"fragment below 256",
       [](EditorUser& u) {
         // The check box comes first because the fragment size counts only when it is ticked. 255
         // is the largest value below the limit of 256.
         u.Press(u.Sys()->GetDlgItem(IDC_SC_USE_FRAG));
         u.Set(u.Sys(), IDC_SC_FRAG_EDIT, "255");
       },
       &CLangStrings::IDS_SYSCONFIG_FRAG_SIZE_ERR},
      // Names are one name whatever their case.
      {"name of a stored profile", [](EditorUser& u) { u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "OFFICE"); },
       &CLangStrings::IDS_DUPLIPROF},
  };
  for (const Case& c : cases) {
    ProfileMachine m;
    // With SSID_inHex=1 the SSID is stored as hex digits of its bytes, so 4F is the one letter O.
    // The list and Get show it decoded.
    m.PutProfiles("[Office]\nSSID=4F\nSSID_inHex=1\nNetworkType=1\nAuthMode=0\nCipherMode=1\n");
    m.Open();
    EditorUser u(m);
    u.Add();
    u.Set(u.Sys(), IDC_SC_SSID, "Net");
    // The case acts after the valid SSID has been typed, so that the empty SSID case can overwrite
    // it.
    c.act(u);
    u.Ok();
    // Exactly one box is expected: the first failed check ends the OK. The assertion also guards
    // the index on the next line.
    ASSERT_EQ(m.boxes().size(), 1u) << c.name;
    EXPECT_EQ(m.boxes()[0], (g_LangStrings.*c.message).str()) << c.name;
    EXPECT_TRUE(u.Editor()->IsWindowVisible()) << c.name;
    EXPECT_EQ(m.ListText(), "Office|O\n") << c.name;
    EXPECT_EQ(m.Get(ROLE_PROF, "Office", "SSID"), "O") << c.name;
  }
}

// What each key check shows beside the key, one case a test.
struct KeyCheckCase {
  // The name becomes the end of the generated test's name, so it has to be unique among the cases
  // and contain no blanks or punctuation.
  const char* name;
  UINT auth, cipher;
  // Counts from 0, so 2 stands for key 3. It is used only when psk is empty.
  int keyIndex;
  // A null or an empty entry is a key that is not typed. The pass-phrase cases give {} and so have
  // four null pointers.
  const char* keys[4];
  // Must not be null: the test reads its first character, and an empty string marks a WEP case.
  const char* psk;
  // Parameters are built before the tests run, so the case keeps a pointer to member and the text
  // itself is read only when the test compares it.
  CString CLangStrings::*infoKey;  // the language text shown, or
  const char* info;                // this fixed text; both null: accepted
};

// Without this, GoogleTest prints a failing parameter as the raw bytes of the struct.
void PrintTo(const KeyCheckCase& c, std::ostream* os) { *os << c.name; }

class ProfileEditorKeyCheck : public ::testing::TestWithParam<KeyCheckCase> {};

TEST_P(ProfileEditorKeyCheck, ShowsItsTextBesideTheKey) {
  const KeyCheckCase& c = GetParam();
  ProfileMachine m;
  m.Open();
  EditorUser u(m);
  u.Add();
  u.Set(u.Sys(), IDC_SC_SSID, "Net");
  u.Menu(u.Auth(), c.auth);
  u.Menu(u.Auth(), c.cipher);
  // A WEP case types each key with its choice in front (only the chosen
  // key's field takes typing), then chooses the key in use; a pass-phrase
  // case types the pass phrase (the key fields are disabled then).
  for (int k = 0; k < 4; ++k)
    if (c.keys[k] && *c.keys[k]) {
      // Press does not switch tabs, so the page has to be in front before the key's button is
      // clicked.
      u.Show(u.Auth());
      // The four choice buttons have consecutive ids, 1083 to 1086, and the key fields run in step
      // from IDC_AE_KEY1. Both have to stay consecutive for this loop to hit the right pair.
      u.Press(u.Auth()->GetDlgItem(1083 + k));
      u.Set(u.Auth(), IDC_AE_KEY1 + k, c.keys[k]);
    }
  // Typing the keys leaves the last typed one chosen, so the WEP branch sets the key in use again.
  // In BadUnusedKey, typing "123" chose key 2; pressing 1083 goes back to key 1, and the message
  // must still name key 2.
  if (*c.psk)
    u.Set(u.Auth(), IDC_AE_PSK, c.psk);
  else
    u.Press(u.Auth()->GetDlgItem(1083 + c.keyIndex));
  u.Ok();
  const std::string name = g_LangStrings.IDS_PROF.str() + "1";
  if (!c.infoKey && !c.info) {
    // Acceptance is judged by the stored profile. The information text is printed on failure
    // because it holds the reason the editor gave.
    EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "SSID"), "Net") << u.Info();
  } else {
    EXPECT_EQ(u.Info(), c.infoKey ? (g_LangStrings.*c.infoKey).str() : std::string(c.info));
    // Get yields an empty text for a section that is not there, which shows that the refused
    // profile left nothing in the file.
    EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "SSID"), "");
  }
}

// The cases stand in pairs on either side of a limit: 7 against 8 characters of pass phrase, and
// 25 against 26 hex digits of WEP key. At 64 characters the text has to be a hex key, so the two
// long cases differ only in their first character: G is refused and a is accepted.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProfileEditorKeyCheck,
    ::testing::Values(
        KeyCheckCase{"PskOf7", kAuthCommands[AUTH_WPA_PSK], kCipherCommands[CIPHER_TKIP], 0, {}, "1234567",
                     &CLangStrings::IDS_MSGPSKKEYINVALID, nullptr},
        KeyCheckCase{"PskOf8", kAuthCommands[AUTH_WPA_PSK], kCipherCommands[CIPHER_TKIP], 0, {}, "12345678", nullptr,
                     nullptr},
        KeyCheckCase{"SixtyFourWithAG", kAuthCommands[AUTH_WPA2_PSK], kCipherCommands[CIPHER_AES], 0, {},
                     "G123456789012345678901234567890123456789012345678901234567890123",
                     &CLangStrings::IDS_MSGWPA2PSKKEYINVALID, nullptr},
        KeyCheckCase{"SixtyFourHex", kAuthCommands[AUTH_WPA2_PSK], kCipherCommands[CIPHER_AES], 0, {},
                     "a123456789012345678901234567890123456789012345678901234567890123", nullptr, nullptr},
        KeyCheckCase{"Wep25Hex", kAuthCommands[AUTH_SHARED], kCipherCommands[CIPHER_WEP], 0,
                     {"0102030405060708090a0b0c0", "", "", ""}, "", nullptr,
                     "Invalid WEP Key 1 length. WEP Key should be 10 or 26 hex digits"},
        KeyCheckCase{"Wep26Hex", kAuthCommands[AUTH_SHARED], kCipherCommands[CIPHER_WEP], 0,
                     {"0102030405060708090a0b0c0d", "", "", ""}, "", nullptr, nullptr},
        KeyCheckCase{"Key3CheckedKey1Empty", kAuthCommands[AUTH_SHARED], kCipherCommands[CIPHER_WEP], 2,
                     {"", "", "0102030405", ""}, "", nullptr, nullptr},
        // A key that is not the one in use is still checked when it holds text.
        KeyCheckCase{"BadUnusedKey", kAuthCommands[AUTH_SHARED], kCipherCommands[CIPHER_WEP], 0,
                     {"0102030405", "123", "", ""}, "", nullptr,
                     "Invalid WEP Key 2 length. WEP Key should be 10 or 26 hex digits"}),
    [](const ::testing::TestParamInfo<KeyCheckCase>& info) { return std::string(info.param.name); });

// Shows that the network type decides the cipher. On an infrastructure network WPA2-PSK starts at
// TKIP; here no cipher is chosen at all and 6, AES, is stored.
TEST(ProfileEditor, AdhocSecurityIsStoredOnlyWhenTheAdhocNetworkSupportsIt) {
  ProfileMachine m;
  m.Open();
  EditorUser u(m);
  u.Add();
  u.Set(u.Sys(), IDC_SC_SSID, "Peer");
  u.Menu(u.Sys(), ID_SC_ADHOC);
  EXPECT_TRUE(m.Visible(u.Sys(), IDC_SC_CHANNEL));
  u.AuthTab();
  u.Menu(u.Auth(), kAuthCommands[AUTH_WPA2_PSK]);
  u.Set(u.Auth(), IDC_AE_PSK, "peer-secret");
  // WPA2-PSK on an ad hoc network takes AES.
  EXPECT_EQ(m.Text(u.Auth(), IDC_AE_CIPHER), g_LangStrings.IDS_AES.str());
  u.Ok();
  const std::string name = g_LangStrings.IDS_PROF.str() + "1";
  // Ad hoc is stored as 0, where an infrastructure profile has 1.
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "NetworkType"), "0");
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "AuthMode"), "7");
  EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), "CipherMode"), "6");
  // No particular channel is expected, only that an ad hoc profile is stored with one.
  EXPECT_FALSE(m.Get(ROLE_PROF, name.c_str(), "Channel").empty());
}

TEST(ProfileEditor, AsciiWepKeyIsStoredAsHexAndReadBack) {
  ProfileMachine m;
  m.Open();
  EditorUser u(m);
  u.Add();
  u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "Wep");
  u.Set(u.Sys(), IDC_SC_SSID, "Old");
  u.Menu(u.Auth(), kAuthCommands[AUTH_SHARED]);
  // The key type has to be set before typing. All five characters of AbCdE are hex digits as well,
  // so only the type tells the editor to take them as five bytes and not as a hex key of the wrong
  // length.
  u.Menu(u.Auth(), ID_KEY_ASCII(0));
  u.Set(u.Auth(), IDC_AE_KEY1, "AbCdE");
  u.Ok();
  // Each character is stored as its ASCII code: A is 41, b is 62, C is 43, d is 64 and E is 45.
  // The ten digits are the length of a short WEP key, and the mixed case shows that letters are
  // not folded.
  EXPECT_EQ(m.Get(ROLE_PROF, "Wep", "WEPKey1"), "4162436445");
  // Type 0 marks a key typed as text. The stored digits alone could not tell it from a hex key,
  // and reading it back as AbCdE depends on this mark.
  EXPECT_EQ(m.Get(ROLE_PROF, "Wep", "WEPKey1Type"), "0");
  EXPECT_EQ(m.Get(ROLE_PROF, "Wep", "AuthMode"), "1");
  // No cipher was chosen in this test: shared authentication brought WEP, stored as 0, with it.
  EXPECT_EQ(m.Get(ROLE_PROF, "Wep", "CipherMode"), "0");

  u.Edit(0);
  EXPECT_EQ(m.Text(u.Auth(), IDC_AE_KEY1), "AbCdE");
  EXPECT_EQ(m.Text(u.Sys(), IDC_SC_PROFILE_NAME), "Wep");
}

// Goes through three saves of one stored profile: unchanged, renamed onto an existing name and
// renamed to a free name. The file is put in place before Open, so the list shows both profiles
// from the start.
TEST(ProfileEditor, EditKeepsActiveTimeAndARenameKeepsTheOldProfile) {
  ProfileMachine m;
  m.PutProfiles(
      "[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=4\nCipherMode=4\nWPAPSK=office-key\n"
      "ActiveTime=2026, 1, 2, 3, 4, 5\nUseRts=1\nRtsThresh=900\n"
      "[Lab]\nSSID=4C6162\nSSID_inHex=1\nNetworkType=1\nAuthMode=0\nCipherMode=1\n");
  m.Open();
  EditorUser u(m);
  u.Edit(0);
  EXPECT_EQ(m.Text(u.Sys(), IDC_SC_RTS_EDIT), "900");
  EXPECT_EQ(m.Text(u.Auth(), IDC_AE_AUTH), g_LangStrings.IDS_WPAPSK.str());
  u.Ok();
  EXPECT_TRUE(m.boxes().empty());
  // The editor has no field for the active time in this test, so the value has to be carried
  // through from the stored profile.
  EXPECT_EQ(m.Get(ROLE_PROF, "Office", "ActiveTime"), "2026, 1, 2, 3, 4, 5");
  EXPECT_EQ(m.Get(ROLE_PROF, "Office", "WPAPSK"), "office-key");
  EXPECT_EQ(m.Get(ROLE_PROF, "Office", "RtsThresh"), "900");

  // Renaming onto another stored profile is refused.
  u.Edit(0);
  // Typed in lower case on purpose: "lab" has to collide with the stored "Lab".
  u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "lab");
  u.Ok();
  // The machine gathers the message boxes of the whole test, so 1 here means that the unchanged
  // save before it showed none.
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_DUPLIPROF.str());
  EXPECT_EQ(m.Get(ROLE_PROF, "Lab", "SSID"), "Lab");

  // A new name stores a new profile beside the old one.
  u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "Office 2");
  u.Ok();
  // The refused rename left the editor open, so the new name was typed into the same edit. The
  // copy goes to the end of the list with Office's SSID and key, and Office keeps its own row.
  EXPECT_EQ(m.ListText(), "Office|Office\nLab|Lab\nOffice 2|Office\n");
  EXPECT_EQ(m.Get(ROLE_PROF, "Office 2", "WPAPSK"), "office-key");
}

TEST(ProfileEditor, APassPhraseThatCannotBeEncryptedIsRefusedAndNothingIsStored) {
  // Mended: without the transform library the pass phrase was stored in the
  // clear, without a word, while the setting promised encryption.
  ProfileMachine m("[kvencrypt]\ninstalled=0\n");
  m.PutProfiles("[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=4\nCipherMode=4\n"
                "WPAPSK=office-key\n");
  // A copy of the whole file, so the later comparison also notices a change to a line that no
  // single check asks about.
  const std::string before = *m.disk().ReadFile(m.File(ROLE_PROF));
  g_bProfileSecretsEncrypted = 1;
  m.Open();
  EditorUser u(m);
  u.Edit(0);
  u.Set(u.Auth(), IDC_AE_PSK, "new-office-key");
  u.Ok();
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_SECRET_NOT_ENCRYPTED.str());
  // The editor stays open with what was typed, which is why the second OK below needs no new
  // input.
  EXPECT_TRUE(u.Editor()->IsWindowVisible());
  EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_PROF)), before);

  // With encryption turned off, the same OK stores the text as given.
  g_bProfileSecretsEncrypted = 0;
  u.Ok();
  // The count is still 1, the box from the refused OK, so this OK added no message.
  EXPECT_EQ(m.boxes().size(), 1u);
  EXPECT_FALSE(u.Editor()->IsWindowVisible());
  // Searches the raw file, so the key is seen exactly as it was written.
  EXPECT_NE(m.disk().ReadFile(m.File(ROLE_PROF))->find("WPAPSK=new-office-key"), std::string::npos);
}

TEST(ProfileEditor, AProfileTheStoreRefusesIsReportedAndTheEditorStaysOpen) {
  ProfileMachine m;
  m.PutProfiles("[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=4\nCipherMode=4\n"
                "WPAPSK=office-key\n");
  const std::string before = *m.disk().ReadFile(m.File(ROLE_PROF));
  m.Open();
  EditorUser u(m);

  // An edit on a profile file that cannot be written.
  u.Edit(0);
  u.Set(u.Auth(), IDC_AE_PSK, "new-office-key");
  // Write protection comes after loading and editing, so that saving is the only step it can
  // disturb.
  ASSERT_TRUE(m.disk().SetReadOnly(m.File(ROLE_PROF), true));
  u.Ok();
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_PROFILE_NOT_SAVED.str());
  EXPECT_TRUE(u.Editor()->IsWindowVisible());
  // The typed key survives the failed save, so the user can put the cause right and press OK again
  // without retyping.
  EXPECT_EQ(m.Text(u.Auth(), IDC_AE_PSK), "new-office-key");
  EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_PROF)), before);

  // Once the file can be written, the same OK stores it.
  ASSERT_TRUE(m.disk().SetReadOnly(m.File(ROLE_PROF), false));
  u.Ok();
  EXPECT_EQ(m.boxes().size(), 1u);
  EXPECT_FALSE(u.Editor()->IsWindowVisible());
  EXPECT_EQ(m.Get(ROLE_PROF, "Office", "WPAPSK"), "new-office-key");

  // A new profile on a full disk.
  u.Add();
  u.Set(u.Sys(), IDC_SC_SSID, "Home");
  // The limit is set just before OK and lifted just after it, so it affects only the save under
  // test.
  m.disk().SetFreeSpace(0);
  u.Ok();
  m.disk().SetFreeSpace(std::nullopt);
  // The count covers the whole test: one box from the write-protected file and one from the full
  // disk.
  ASSERT_EQ(m.boxes().size(), 2u);
  EXPECT_EQ(m.boxes()[1], g_LangStrings.IDS_PROFILE_NOT_SAVED.str());
  EXPECT_TRUE(u.Editor()->IsWindowVisible());
  // The list must not show the new profile either, as it would then offer one that is not in the
  // file.
  EXPECT_EQ(m.ListText(), "Office|Office\n");
}

TEST(ProfileEditor, Peap8021XProfileNeedsItsCredentialsAndKeepsThem) {
  ProfileMachine m;
  m.Open();
  EditorUser u(m);
  u.Add();
  u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "Corp");
  u.Set(u.Sys(), IDC_SC_SSID, "CorpNet");
  u.Menu(u.Auth(), kAuthCommands[AUTH_WPA2]);
  EXPECT_TRUE(u.Editor()->m_Tabs.eapButton->IsWindowEnabled());
  // The first OK comes with all credentials empty. It is refused for the missing identity, and the
  // fields can then be filled in the same open editor.
  u.Ok();
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_IDREQUIRED.str());

  // This pointer is used again after the editor has been closed and reopened, so it relies on the
  // pages living on while the editor is hidden.
  CPageNamePasswordDlg* c = u.Eap()->m_pCredentials;
  u.Set(c, IDC_NP_USER, "alice");
  u.Set(c, IDC_NP_TUNNEL_ID, "alice-t");
  u.Set(c, IDC_NP_TUNNEL_PASSWORD, "pw");
  u.Ok();
  EXPECT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "AuthMode"), "6");
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "Use8021X"), "1");
  // Neither the method nor the inner method was chosen, so 0 for PEAP and 26 for MS-CHAP v2 are
  // the editor's defaults.
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "AuthenProtocol"), "0");
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "TunnelProtocol"), "26");
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "ID"), "alice");
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "TunnelPassword"), "pw");

  // Editing and saving again keeps the 802.1X values.
  u.Edit(0);
  EXPECT_EQ(m.Text(c, IDC_NP_TUNNEL_ID), "alice-t");
  u.Ok();
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "TunnelID"), "alice-t");
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "ID"), "alice");
}

TEST(ProfileEditor, ServerNameRuleNeedsADotInside) {
  struct Case {
    const char* server;
    bool ok;
  };
  // The three refused names cover a missing dot, a dot only at the start and a dot only at the
  // end. The accepted one has text on both sides of the dot.
  const Case cases[] = {{"radius", false}, {".corp", false}, {"corp.", false}, {"radius.corp", true}};
  for (const Case& c : cases) {
    ProfileMachine m;
    // The domain rule comes from a stored profile; the page offers no
    // choice of it.
    m.PutProfiles(std::string("[Corp]\nSSID=43\nSSID_inHex=1\nNetworkType=1\nAuthMode=6\nCipherMode=4\n"
                              "Use8021X=1\nAuthenProtocol=0\nTunnelProtocol=26\nID=a\nTunnelID=b\n"
                              "TunnelPassword=c\nUseServerCert=1\nNameRule=1\nServerName=") +
                  c.server + "\n");
    m.Open();
    EditorUser u(m);
    u.Edit(0);
    // The page shows the stored name even when it breaks the rule; the check happens at OK.
    EXPECT_EQ(m.Text(u.Eap()->m_pServerCert, 1111), c.server);
    u.Ok();
    if (c.ok) {
      EXPECT_TRUE(m.boxes().empty()) << c.server;
      EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "ServerName"), c.server);
      EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "NameRule"), "1");
    } else {
      ASSERT_EQ(m.boxes().size(), 1u) << c.server;
      EXPECT_EQ(m.boxes()[0], "8021X - Server Identity has Invalid domain name!") << c.server;
    }
  }
}

// Follows one certificate from the user's store through the combo box into the profile and back.
// Two are installed, and the second is picked, so that a stored default could not pass for the
// user's choice.
TEST(ProfileEditor, TlsClientCertificateIsChosenFromTheUsersStore) {
  const std::vector<BYTE> first = MakeCertificate("Alice Laptop");
  const std::vector<BYTE> second = MakeCertificate("Alice Phone");
  ProfileMachine m("[certificate]\nstore=MY\nder=" + Hex(first, true) + "\n[certificate]\nstore=MY\nder=" +
                   Hex(second, true) + "\n");
  m.Open();
  EditorUser u(m);
  u.Add();
  u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "Tls");
  u.Set(u.Sys(), IDC_SC_SSID, "CorpNet");
  u.Menu(u.Auth(), kAuthCommands[AUTH_WPA2]);
  u.Menu(u.Eap(), kEapMethodCommands[EAP_TLS]);
  CPageClientCertificationDlg* client = u.Eap()->m_pClientCert;
  ASSERT_EQ(client->m_Combo.GetCount(), 2);
  // The first certificate is selected without any action, so the combo is never empty while the
  // store holds one.
  EXPECT_EQ(m.Text(client, 1120), "Alice Laptop");
  sim::PickComboItem(client->m_Combo.m_hWnd, 1);
  m.host().PumpFor(0);
  EXPECT_EQ(m.Text(client, 1120), "Alice Phone");
  u.Set(u.Eap()->m_pCredentials, IDC_NP_USER, "alice");
  u.Ok();
  EXPECT_TRUE(m.boxes().empty());
  EXPECT_EQ(m.Get(ROLE_PROF, "Tls", "AuthenProtocol"), "1");
  EXPECT_EQ(m.Get(ROLE_PROF, "Tls", "UseClientCert"), "1");
  // The length is that of the SHA-1 fingerprint, 20 bytes, not that of the certificate. The next
  // line checks the fingerprint's 40 hex digits.
  EXPECT_EQ(m.Get(ROLE_PROF, "Tls", "ClientCertLen"), "20");
  EXPECT_EQ(m.Get(ROLE_PROF, "Tls", "ClientCertData"), Sha1Hex(second));

  // Opening it again selects the stored certificate.
  u.Edit(0);
  // The profile holds only the fingerprint, so the editor has to find the matching certificate in
  // the store again to show its name.
  EXPECT_EQ(m.Text(client, 1120), "Alice Phone");
}

TEST(ProfileEditor, TlsWithoutCertificatesIsRefused) {
  ProfileMachine m;
  m.Open();
  EditorUser u(m);
  u.Add();
  u.Set(u.Sys(), IDC_SC_SSID, "CorpNet");
  u.Menu(u.Auth(), kAuthCommands[AUTH_WPA2]);
  u.Menu(u.Eap(), kEapMethodCommands[EAP_TLS]);
  // The user name is filled in so that the missing certificate is the only thing left to refuse.
  u.Set(u.Eap()->m_pCredentials, IDC_NP_USER, "alice");
  u.Ok();
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_CHECKRULE5.str());
}

// Covers the three ways a validity period is shown: text times in UTC form give the end alone as a
// date and time, other text gives both ends joined by a hyphen, and binary values give both ends
// in hex.
TEST(ProfileEditor, WapiExpiryTexts) {
  // Builds the length-prefixed form that the function takes. The length is a single byte and the
  // copy is not bounded, so the text has to fit both that byte and the data array.
  auto s = [](const std::string& text) {
    _WAPIPROTOCOL_CERT_STRING out{};
    out.length = static_cast<uint8_t>(text.size());
    std::memcpy(out.data, text.data(), text.size());
    return out;
  };
  // The year 09 is below 50 and so becomes 2009. The start of the period does not appear in the
  // result.
  EXPECT_EQ(WapiExpiryText(false, s("090101000000Z"), s("091231235959Z")).str(), "2009/12/31 23:59:59");
  // Two-digit years from 50 are the 1900s.
  EXPECT_EQ(WapiExpiryText(false, s("500101000000Z"), s("991231235959Z")).str(), "1999/12/31 23:59:59");
  // Eight digits without a closing Z are not a UTC time, so both texts are shown as they are.
  EXPECT_EQ(WapiExpiryText(false, s("20090101"), s("20301231")).str(), "20090101-20301231");
  _WAPIPROTOCOL_CERT_STRING before{}, after{};
  before.length = after.length = 4;
  const uint8_t b[4] = {0x50, 0, 0, 1}, a[4] = {0x70, 0xAB, 0, 2};
  std::memcpy(before.data, b, 4);
  std::memcpy(after.data, a, 4);
  // Each byte becomes two upper-case digits in the order stored: 70 AB 00 02 reads 70AB0002. The
  // first argument, true, selects this binary form.
  EXPECT_EQ(WapiExpiryText(true, before, after).str(), "50000001-70AB0002");
}

TEST(PeapPrompt, AsksForTheTunnelPasswordOfAPeapConnection) {
  ProfileMachine m;
  m.Open();
  // The test owns this record and has to release it itself, after the panel has finished with it.
  _STATION_PROFILE* record = AllocConnectRecord();
  record->AuthenProtocol = 0;
  std::snprintf(record->TunnelID, sizeof record->TunnelID, "%s", "alice-t");
  // The record has to be current before the panel is shown, since the panel takes the tunnel
  // identity it displays from there.
  g_pCurrentProfile = record;
  ShowMainPanel(PANEL_PEAP_SETTING);
  CWnd* panel = m.ui().main()->Panel(PANEL_PEAP_SETTING);
  EXPECT_EQ(m.Text(panel, 3280), "Description : Peap Setting - One Time Password");
  EXPECT_EQ(m.Text(panel, 3279), "Tunnel Identity");
  EXPECT_EQ(m.Text(panel, 3135), "alice-t");
  // The first click is made with the password still empty. It brings the message and leaves the
  // panel open, so the password can be typed and the same button pressed again.
  m.Click(panel, 1144);
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], "Must input Password");
  m.TypeOver(panel, 1105, "otp-1234");
  m.Click(panel, 1144);
  EXPECT_FALSE(panel->IsWindowVisible());
  // The global is cleared before the record is released, so it never points to freed memory.
  g_pCurrentProfile = nullptr;
  ReleaseConnectRecord(record);
}

// Differs from the full-disk test in that writing can begin and then runs out of room. The stored
// file has to come out whole, for an edit as well as for a new profile.
TEST(ProfileEditor, AnOkThatFillsTheDiskPartWayStoresNothingAndSaysSo) {
  struct Case {
    const char* name;
    bool add;  // a new profile, else an edit of Office
  };
  for (const Case& c : {Case{"edit", false}, Case{"new profile", true}}) {
    ProfileMachine m;
    m.PutProfiles("[Office]\r\nSSID=4F6666696365\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=4\r\nCipherMode=4\r\n"
                  "WPAPSK=office-key\r\n[Lab]\r\nSSID=4C6162\r\nSSID_inHex=1\r\nNetworkType=1\r\n");
    // The comparison after the failed OK is byte for byte, so even one added or cut line of either
    // profile would show.
    const std::string before = *m.disk().ReadFile(m.File(ROLE_PROF));
    m.Open();
    EditorUser u(m);
    if (c.add) {
      u.Add();
      u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "Home");
      u.Set(u.Sys(), IDC_SC_SSID, "Home");
    } else {
      u.Edit(0);
      u.Set(u.Auth(), IDC_AE_PSK, "new-office-key");
    }
    // Room for the file a few keys longer, not for the whole profile.
    m.disk().SetFreeSpace(before.size() + 120);
    u.Ok();
    m.disk().SetFreeSpace(std::nullopt);
    ASSERT_EQ(m.boxes().size(), 1u) << c.name;
    EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_PROFILE_NOT_SAVED.str()) << c.name;
    EXPECT_TRUE(u.Editor()->IsWindowVisible()) << c.name;
    EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_PROF)), before) << c.name;
    EXPECT_EQ(m.ListText(), "Office|Office\nLab|Lab\n") << c.name;
    // With room, the same OK stores it; a new name is not blocked by a
    // half-written one.
    u.Ok();
    EXPECT_EQ(m.boxes().size(), 1u) << c.name;
    // Only the new profile adds a row, and only one. A remnant of the failed attempt would show up
    // as a second Home or as a refusal for a duplicate name.
    EXPECT_EQ(m.ListText(), c.add ? "Office|Office\nLab|Lab\nHome|Home\n" : "Office|Office\nLab|Lab\n") << c.name;
    if (!c.add) {
      EXPECT_EQ(m.Get(ROLE_PROF, "Office", "WPAPSK"), "new-office-key");
    }
  }
}

// Saves a stored profile without touching it and expects the same choices back, then does so
// again. There are 11 method cases and 7 single-sign-on cases, each run with and without
// encryption, on a fresh machine each time.
TEST(ProfileEditor, EditThenOkKeepsEveryEapMethodInnerMethodAndSingleSignOnChoice) {
  const std::vector<BYTE> cert = MakeCertificate("Alice Laptop");
  struct Case {
    const char* name;
    int method;  // AuthenProtocol
    // The cases whose method has no inner choice, such as TLS and LEAP, carry 26, and that value
    // has to survive the save too.
    int inner;   // TunnelProtocol
    int sso;     // SSOInfoInProf
  };
  std::vector<Case> cases = {
      {"PEAP MS-CHAP v2", 0, 26, 0}, {"PEAP EAP-TLS", 0, 13, 0}, {"PEAP GTC", 0, 6, 0},
      {"TLS", 1, 26, 0},             {"TTLS CHAP", 2, 1, 0},     {"TTLS MS-CHAP", 2, 2, 0},
      {"TTLS MS-CHAP v2", 2, 3, 0},  {"TTLS PAP", 2, 4, 0},      {"TTLS EAP-MD5", 2, 5, 0},
      {"MD5-Challenge", 4, 26, 0},   {"LEAP", 5, 26, 0},
  };
  // The values 1 to 7 are all the combinations of the three single-sign-on choices with at least
  // one set; 0 is covered by the cases above.
  for (int bits = 1; bits < 8; ++bits) cases.push_back({"PEAP with single sign-on", 0, 26, bits});
  // With the secrets stored in the clear and, as shipped, encrypted.
  for (int encrypted : {0, 1}) {
    for (const Case& c : cases) {
      ProfileMachine m("[certificate]\nstore=MY\nder=" + Hex(cert, true) + "\n", kvtest::DefaultCorvinaIni(),
                       encrypted);
      // A certificate is needed by TLS itself and by PEAP with EAP-TLS inside it. Without one
      // these cases would be refused at OK, while the others are stored with an empty certificate.
      const bool clientCert = c.method == 1 || (c.method == 0 && c.inner == 13);
      m.PutProfiles("[Corp]\r\nSSID=436F7270\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=6\r\nCipherMode=6\r\n"
                    "Use8021X=0\r\nAuthenProtocol=" + std::to_string(c.method) +
                    "\r\nTunnelProtocol=" + std::to_string(c.inner) + "\r\nPasswordMode=1\r\n"
                    "ID=alice\r\nPassword=pw\r\nTunnelID=alice-t\r\nTunnelPassword=tpw\r\nSSOInfoInProf=" +
                    std::to_string(c.sso) + "\r\nUseClientCert=" + (clientCert ? "1" : "0") +
                    "\r\nClientCertLen=" + (clientCert ? "20" : "0") + "\r\nClientCertData=" +
                    (clientCert ? Sha1Hex(cert) : "") + "\r\n");
      m.Open();
      EditorUser u(m);
      const std::string what = std::string(c.name) + " " + std::to_string(c.sso) + (encrypted ? " encrypted" : "");
      // The tab shows what is stored...
      u.Edit(0);
      // The method is checked on the page before OK, so a failure tells a wrong load from a wrong
      // save.
      EXPECT_EQ(u.Eap()->m_Method, c.method) << what;
      u.Ok();
      ASSERT_TRUE(m.boxes().empty()) << what << ": " << (m.boxes().empty() ? "" : m.boxes()[0]);
      // ...and OK stores what the tab shows.
      EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "AuthenProtocol"), std::to_string(c.method)) << what;
      EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "TunnelProtocol"), std::to_string(c.inner)) << what;
      EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "SSOInfoInProf"), std::to_string(c.sso)) << what;
      // A second round changes nothing at all.
      const std::string saved = SectionText(m, "Corp");
      u.Edit(0);
      u.Ok();
      EXPECT_EQ(SectionText(m, "Corp"), saved) << what;
    }
  }
}

TEST(ProfileEditor, SingleSignOnChoicesAreStoredAsTheUserTicksThem) {
  ProfileMachine m;
  m.Open();
  EditorUser u(m);
  u.Add();
  u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "Corp");
  u.Set(u.Sys(), IDC_SC_SSID, "CorpNet");
  u.Menu(u.Auth(), kAuthCommands[AUTH_WPA2]);
  CPageNamePasswordDlg* c = u.Eap()->m_pCredentials;
  u.Set(c, IDC_NP_USER, "alice");
  u.Set(c, IDC_NP_TUNNEL_ID, "alice-t");
  u.Set(c, IDC_NP_TUNNEL_PASSWORD, "pw");
  CPageProfileSSODlg* sso = u.SsoPage();
  ASSERT_TRUE(sso->IsWindowVisible());
  // The other choices are disabled until single sign-on is enabled, so 1330 has to be clicked
  // before the two below it.
  EXPECT_FALSE(m.Enabled(sso, 1350));
  m.Click(sso, 1330);  // enable, which enables the other choices
  m.Click(sso, 1350);  // machine authentication
  m.Click(sso, 1348);  // post-logon
  u.Ok();
  ASSERT_TRUE(m.boxes().empty());
  // The three choices are stored as bits of one number, so all of them together give 1 + 2 + 4 =
  // 7.
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "SSOInfoInProf"), "7");

  // Single sign-on off keeps the other two choices, disabled.
  u.Edit(0);
  sso = u.SsoPage();
  m.Click(sso, 1330);
  EXPECT_FALSE(m.Enabled(sso, 1350));
  u.Ok();
  // Turning single sign-on off clears only its own bit: 7 less 1 is 6.
  EXPECT_EQ(m.Get(ROLE_PROF, "Corp", "SSOInfoInProf"), "6");
}

// Names are compared without regard to case, so the new name equals the profile's own old one. It
// must not count as a duplicate, nor as a new name that adds a second profile.
TEST(ProfileEditor, ARenameThatChangesOnlyTheCaseIsStored) {
  ProfileMachine m;
  m.PutProfiles("[Office]\r\nSSID=4F6666696365\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=4\r\nCipherMode=4\r\n"
                "WPAPSK=office-key\r\n[Lab]\r\nSSID=4C6162\r\nSSID_inHex=1\r\nNetworkType=1\r\n");
  m.Open();
  EditorUser u(m);
  u.Edit(0);
  u.Set(u.Sys(), IDC_SC_PROFILE_NAME, "OFFICE");
  u.Ok();
  EXPECT_TRUE(m.boxes().empty());
  // Still two rows, with the renamed profile in its old place.
  EXPECT_EQ(m.ListText(), "OFFICE|Office\nLab|Lab\n");
  EXPECT_EQ(m.Get(ROLE_PROF, "OFFICE", "WPAPSK"), "office-key");
}

TEST(ProfileEditor, PasswordsShowOnlyWhereTheProgramSettingsAllowIt) {
  struct Case {
    const char* setting;
    bool shown;
  };
  for (const Case& c : {Case{"0", false}, Case{"1", true}}) {
    std::string ini = kvtest::DefaultCorvinaIni();
    const std::string shipped = "ShowPassword=0";
    // The shipped setting has to occur in the default text: if find returned npos, replace would
    // throw std::out_of_range and end the test.
    ini.replace(ini.find(shipped), shipped.size(), std::string("ShowPassword=") + c.setting);
    ProfileMachine m("", ini);
    m.Open();
    EditorUser u(m);
    u.Add();
    u.AuthTab();
    u.Menu(u.Auth(), kAuthCommands[AUTH_WPA2_PSK]);
    u.Set(u.Auth(), IDC_AE_PSK, "home-secret");
    EXPECT_EQ(m.Visible(u.Auth(), IDC_AE_SHOW_PASSWORD), c.shown) << c.setting;
    if (c.shown) m.Click(u.Auth(), IDC_AE_SHOW_PASSWORD);
    const std::string view = m.host().TextView(u.Auth()->m_hWnd);
    // The search includes the quotes that the view puts round a field's text, so only the complete
    // pass phrase counts as shown.
    EXPECT_EQ(view.find("\"home-secret\"") != std::string::npos, c.shown) << view;
    // The mask has one asterisk for each of the 11 characters of home-secret.
    EXPECT_EQ(view.find("\"***********\"") != std::string::npos, !c.shown) << view;
  }
}

TEST(ProfileEditor, ThresholdsTypedPastTheirMaximumAreStoredAsTheMaximum) {
  // The threshold fields take digits only, and each key that takes the
  // number past its maximum puts the maximum back: a long number typed on
  // is still the maximum, never one wrapped round to a small or negative
  // value (the caret stands at the start after the field is rewritten, so
  // the digits typed after it go in front, as zeros in front of the number).
  struct Case {
    int check, edit;
    const char* typed;
    const char* key;
    const char* stored;
  };
  // The long numbers are chosen for how they would wrap in 32 bits: as signed values 3000000000
  // becomes negative, 4294967295 becomes -1 and 4294967040 becomes -256. 99999999999 does not fit
  // even unsigned. 1000 lies under both maximums and has to stay as typed.
  const Case cases[] = {
      {IDC_SC_USE_RTS, IDC_SC_RTS_EDIT, "3000000000", "RtsThresh", "2347"},
      {IDC_SC_USE_RTS, IDC_SC_RTS_EDIT, "4294967295", "RtsThresh", "2347"},
      {IDC_SC_USE_RTS, IDC_SC_RTS_EDIT, "99999999999", "RtsThresh", "2347"},
      {IDC_SC_USE_RTS, IDC_SC_RTS_EDIT, "1000", "RtsThresh", "1000"},
      {IDC_SC_USE_FRAG, IDC_SC_FRAG_EDIT, "3000000000", "FragThresh", "2346"},
      {IDC_SC_USE_FRAG, IDC_SC_FRAG_EDIT, "4294967040", "FragThresh", "2346"},
      {IDC_SC_USE_FRAG, IDC_SC_FRAG_EDIT, "99999999999", "FragThresh", "2346"},
      {IDC_SC_USE_FRAG, IDC_SC_FRAG_EDIT, "1000", "FragThresh", "1000"},
  };
  for (const Case& c : cases) {
    ProfileMachine m;
    m.Open();
    EditorUser u(m);
    u.Add();
    u.Set(u.Sys(), IDC_SC_SSID, "Net");
    // The threshold's check box is ticked before typing, so that the field takes the digits and
    // its value counts.
    u.Press(u.Sys()->GetDlgItem(c.check));
    u.Set(u.Sys(), c.edit, c.typed);
    // Compared as numbers because of leading zeros. In 3000000000 the fourth digit makes 3000,
    // which is put back to 2347; the six zeros still to come then go in front, giving 0000002347.
    EXPECT_EQ(std::stoll(m.Text(u.Sys(), c.edit)), std::stoll(c.stored)) << c.typed;
    u.Ok();
    EXPECT_TRUE(m.boxes().empty()) << c.typed;
    const std::string name = g_LangStrings.IDS_PROF.str() + "1";
    // Compared as text here, so the leading zeros seen in the field must not reach the file.
    EXPECT_EQ(m.Get(ROLE_PROF, name.c_str(), c.key), c.stored) << c.typed;
  }
}
