// The WPS profile panel: a credential shown from the WPS page's list, and
// the registrar's own credential edited and stored through OK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/device/WpsCredentials.h"
#include "station/settings/PageWPSDlg.h"
#include "station/settings/PageWPSProfile.h"
#include "station/settings/SettingsGlobals.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using ::testing::Not;
using corvina::CPageWPSDlg;
using corvina::CPageWPSProfile;
using surveytest::SurveyMachine;

namespace {

// Builds a zeroed credential and copies the SSID and key in without a terminator, so readers must
// go by SsidLength and KeyLength. Both strings have to fit their arrays, since nothing here checks
// their size. The index counts from 0 while the panel counts from 1: index 1 shows as "Key#2".
corvina::_WSC_CREDENTIAL Credential(const std::string& ssid, ULONG auth, ULONG encryption, const std::string& key,
                                    ULONG index = 0) {
  corvina::_WSC_CREDENTIAL c{};
  c.SsidLength = static_cast<ULONG>(ssid.size());
  std::memcpy(c.Ssid, ssid.data(), ssid.size());
  c.AuthType = auth;
  c.EncryType = encryption;
  c.KeyIndex = index;
  c.KeyLength = static_cast<ULONG>(key.size());
  std::memcpy(c.Key, key.data(), key.size());
  const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x0A};
  std::memcpy(c.MacAddress, mac, 6);
  return c;
}

// Each test gets a running utility with the WPS tab already open. Table fills the credential list,
// Detail opens the panel on one row, and Choose and SetText then edit it as a user would.
// Registrar has to come before Detail in a test that edits, because the panel has no drop lines
// for an enrollee. State is read back through m_.Read, either from the panel or from what OK
// stored.
class WpsProfilePanel : public ::testing::Test {
 protected:
  WpsProfilePanel() : m_("") {
    m_.ClickTab(corvina::IDC_TAB_WPS);
    m_.host().RunFor(500);
  }
  CPageWPSDlg* Wps() { return m_.Read([this] { return m_.Main()->m_pWpsPage; }); }
  CPageWPSProfile* Panel() {
    return m_.Read([this] { return static_cast<CPageWPSProfile*>(m_.Main()->Panel(corvina::PANEL_WPS_PROFILE)); });
  }
  HWND PanelHwnd() { return m_.PanelHwnd(corvina::PANEL_WPS_PROFILE); }
  std::string Seen() { return m_.host().TextView(PanelHwnd()); }
  // Puts the credentials in the table as a finished run leaves them.
  void Table(const std::vector<corvina::_WSC_CREDENTIAL>& credentials) {
    m_.Do([&] {
      std::memset(&corvina::WscCredentialTable, 0, sizeof corvina::WscCredentialTable);
      const ULONG count = static_cast<ULONG>(credentials.size());
      // The table starts with a 4-byte count and the credentials follow without gaps, so entry i
      // lies at 4 + i * sizeof(_WSC_CREDENTIAL). The memset before it keeps entries of an earlier,
      // longer table from staying behind the new ones.
      std::memcpy(corvina::WscCredentialTable.Raw, &count, 4);
      for (size_t i = 0; i < credentials.size(); ++i)
        std::memcpy(corvina::WscCredentialTable.Raw + 4 + i * sizeof(corvina::_WSC_CREDENTIAL), &credentials[i],
                    sizeof(corvina::_WSC_CREDENTIAL));
      // Raw bytes written to the table do not reach the list by themselves; Detail needs the rows
      // this call makes.
      Wps()->FillCredentialList();
    });
  }
  // The user picks credential `row` and presses Profile Detail.
  void Detail(int row) {
    const HWND list = m_.Read([this] { return Wps()->m_CredentialList.m_hWnd; });
    m_.ClickRow(list, row);
    m_.host().Click(Wps()->m_hWnd, CPageWPSDlg::IDC_PROFILE_DETAIL);
    m_.host().RunFor(100);
  }
  void Registrar() {
    // Entry 1 makes this station the registrar, and from then on the panel offers its
    // authentication and encryption drop lists.
    m_.host().Pick(m_.Read([this] { return Wps()->m_ConfigCombo.m_hWnd; }), 1);
    m_.host().RunFor(100);
  }
  // A user's choice in one of the panel's drop lists.
  void Choose(int id, int entry) {
    m_.host().Pick(::GetDlgItem(m_.PanelHwnd(corvina::PANEL_WPS_PROFILE), id), entry);
    m_.host().RunFor(10);
  }
  void SetText(int id, const std::string& text) {
    // An empty text goes out as one backspace, so TypeOver still has a key to press.
    m_.host().TypeOver(::GetDlgItem(m_.PanelHwnd(corvina::PANEL_WPS_PROFILE), id), text.empty() ? "\b" : text);
    m_.host().RunFor(10);
  }
  std::string Text(int id) {
    return m_.Read([&] {
      char text[128] = {};
      ::GetDlgItemTextA(Panel()->m_hWnd, id, text, sizeof text);
      return std::string(text);
    });
  }
  std::string Info() {
    return m_.Read([this] {
      // Works on a copy, so trimming leaves the panel's own message as it is, and the tests
      // compare the words alone.
      CString text = Panel()->m_Info.m_Text;
      text.Trim();
      return std::string(static_cast<LPCSTR>(text));
    });
  }
  // Returns a copy of entry 0, so a test can look at several fields of the same moment after the
  // read has ended.
  corvina::_WSC_CREDENTIAL Stored0() {
    return m_.Read([] { return corvina::WscCredentialAt(corvina::WscCredentialTable, 0); });
  }
  // Reads the profile store rather than the table in memory, always from section Profile0 of the
  // bound adapter. Numbers come back as text, so a test compares them as strings.
  std::string StoredKey(const char* key) {
    return m_.Read([&] {
      char text[256] = {};
      corvina::ProfileGetString(corvina::g_AdapterInstanceId, corvina::ROLE_WSC, "Profile0", key, text, sizeof text);
      return std::string(text);
    });
  }
  SurveyMachine m_;
};

TEST_F(WpsProfilePanel, AsciiWepKeyShowsItsHexFormAndTheAsciiBox) {
  Table({Credential("Gardenia", 0x0001, 0x0002, "abcde", 1)});
  Detail(0);
  const std::string view = Seen();
  EXPECT_THAT(view, HasSubstr("\"OPEN\""));
  EXPECT_THAT(view, HasSubstr("\"WEP\""));
  // The length shown counts hex digits, not characters: the 5 characters of "abcde" make 10
  // digits.
  EXPECT_THAT(view, HasSubstr("\"10\""));
  EXPECT_THAT(view, HasSubstr("\"Key#2\""));
  EXPECT_THAT(view, HasSubstr("\"00-11-22-33-44-0A\""));
  EXPECT_THAT(view, HasSubstr("[3242]"));  // the ASCII-format box is offered
  EXPECT_THAT(view, Not(HasSubstr("[1366]")));  // no combos for an enrollee
  // Each character becomes its two-digit code, from 'a' as 61 to 'e' as 65. Ticking the ASCII box
  // below turns both the key and its length back to the character form.
  EXPECT_EQ(Text(CPageWPSProfile::IDC_KEY), "6162636465");
  m_.host().Click(PanelHwnd(), CPageWPSProfile::IDC_ASCII);
  m_.host().RunFor(10);
  EXPECT_EQ(Text(CPageWPSProfile::IDC_KEY), "abcde");
  EXPECT_EQ(Text(CPageWPSProfile::IDC_KEY_LENGTH_TEXT), "5");
  // OK of an enrollee stores nothing and returns to the first panel.
  m_.host().Click(PanelHwnd(), CPageWPSProfile::IDC_OK);
  m_.host().RunFor(10);
  EXPECT_FALSE(m_.Read([this] { return Panel()->IsWindowVisible() != 0; }));
  // Still 5 and not 10: switching the display between the two forms has not touched the credential
  // in the table.
  EXPECT_EQ(Stored0().KeyLength, 5u);
}

TEST_F(WpsProfilePanel, BothPreSharedKeyKindsShowTogetherAndSelectWpaPskForTheRegistrar) {
  // Both values are bit masks: 0x0022 is 0x0002 | 0x0020 and 0x000C is 0x0004 | 0x0008. An
  // enrollee's panel names every bit that is set, joined by a semicolon.
  Table({Credential("Gardenia", 0x0022, 0x000C, "gardenia-secret")});
  Detail(0);
  EXPECT_THAT(Seen(), HasSubstr("\"WPA-PSK;WPA2-PSK\""));
  EXPECT_THAT(Seen(), HasSubstr("\"TKIP;AES\""));

  Registrar();
  // In registrar mode row 0 exists even when no test has filled the table, so the mixed credential
  // is put back for the panel to show this one.
  Table({Credential("Gardenia", 0x0022, 0x000C, "gardenia-secret")});
  Detail(0);
  const std::string view = Seen();
  // A drop list can hold only one choice, so each mixed pair comes down to its first name.
  EXPECT_THAT(view, HasSubstr("[1366] combo \"WPA-PSK\""));
  EXPECT_THAT(view, HasSubstr("[1365] combo \"TKIP\""));
  EXPECT_THAT(view, Not(HasSubstr("[3242]")));
}

TEST_F(WpsProfilePanel, RegistrarKeyCheckAcceptsPassphrasesAndHexKeysOnly) {
  Registrar();
  Detail(0);
  EXPECT_THAT(Seen(), HasSubstr("[1366] combo \"WPA2-PSK\""));
  const std::string hex64(64, 'A');
  std::string notHex64 = hex64;
  // One wrong digit in an otherwise valid key of the same length, so a refusal can only come from
  // the digit check.
  notHex64[10] = 'g';
  struct Case {
    std::string key;
    bool accepted;
  };
  // The cases sit on the limits: 7 characters are too few, 8 and 63 are passphrases, and at 64 the
  // key has to be all hex digits.
  for (const Case& c : {Case{"1234567", false}, Case{"12345678", true}, Case{std::string(63, 'z'), true},
                        Case{notHex64, false}, Case{hex64, true}}) {
    Detail(0);
    SetText(CPageWPSProfile::IDC_SSID, "Registrar-Net");
    SetText(CPageWPSProfile::IDC_KEY, c.key);
    // The cases share one panel and a refused one leaves its message up, so it is put away before
    // the next OK.
    m_.Do([this] { Panel()->m_Info.Hide(); });
    m_.host().Click(PanelHwnd(), CPageWPSProfile::IDC_OK);
    m_.host().RunFor(10);
    const corvina::_WSC_CREDENTIAL stored = Stored0();
    // The length bounds the copy because the key bytes carry no terminator.
    const std::string storedKey(reinterpret_cast<const char*>(stored.Key), stored.KeyLength);
    if (c.accepted) {
      EXPECT_EQ(storedKey, c.key) << c.key;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.Ssid), stored.SsidLength), "Registrar-Net");
      // The loop never touches the drop lists, so these two values are the panel's own starting
      // choice, WPA2-PSK with AES.
      EXPECT_EQ(stored.AuthType, 0x0020u);
      EXPECT_EQ(stored.EncryType, 0x0008u);
      EXPECT_EQ(StoredKey("SSID"), "Registrar-Net");
      EXPECT_EQ(StoredKey("KeyLength"), std::to_string(c.key.size()));
    } else {
      // A refused key must leave the stored one alone; after the non-hex case, for instance, the
      // 63 'z' characters of the case before are still there.
      EXPECT_NE(storedKey, c.key) << c.key;
      EXPECT_EQ(Info(), "Invalid WPA Pre-Shared key. WPA-PSK use field should be 64 hex digits.") << c.key;
      EXPECT_TRUE(m_.Read([this] { return Panel()->IsWindowVisible() != 0; })) << c.key;
    }
  }
}

// Moving between the two pre-shared key kinds keeps the typed key, while open system sets
// encryption to NONE and empties it. The second half shows that WEP can then be chosen under open
// system and has its own length check.
TEST_F(WpsProfilePanel, AuthenticationChangesKeepOrEmptyTheKey) {
  Registrar();
  Detail(0);
  SetText(CPageWPSProfile::IDC_KEY, "my-passphrase");
  Choose(CPageWPSProfile::IDC_AUTH_COMBO, 1);  // WPA-PSK
  EXPECT_EQ(Text(CPageWPSProfile::IDC_KEY), "my-passphrase");
  Choose(CPageWPSProfile::IDC_AUTH_COMBO, 0);  // open system: NONE
  EXPECT_EQ(Text(CPageWPSProfile::IDC_KEY), "");
  EXPECT_THAT(Seen(), HasSubstr("[1365] combo \"NONE\""));
  Choose(CPageWPSProfile::IDC_ENCRY_COMBO, 1);  // WEP, 5 characters
  SetText(CPageWPSProfile::IDC_KEY, "abc");
  m_.host().Click(PanelHwnd(), CPageWPSProfile::IDC_OK);
  m_.host().RunFor(10);
  EXPECT_EQ(Info(), "Invalid WEP Key length. WEP Key should be 5 ascii characters");
  // The refusal left the panel open, so the key is corrected in place without another Detail.
  SetText(CPageWPSProfile::IDC_KEY, "abcde");
  m_.Do([this] { Panel()->m_Info.Hide(); });
  m_.host().Click(PanelHwnd(), CPageWPSProfile::IDC_OK);
  m_.host().RunFor(10);
  const corvina::_WSC_CREDENTIAL stored = Stored0();
  EXPECT_EQ(stored.AuthType, 0x0001u);
  EXPECT_EQ(stored.EncryType, 0x0002u);
  // The key is stored as the 5 characters typed, not as its 10 hex digits.
  EXPECT_EQ(stored.KeyLength, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.Key), 5), "abcde");
}

}  // namespace
