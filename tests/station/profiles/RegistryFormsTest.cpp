// The older registry form of profiles (subkeys of <class key>\Profile\Station):
// the editor's writer, reader and lookup, the list page's detail refresh and
// activation from it, the single-sign-on state readers and clean-up, and the
// smaller operations nothing in the utility calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/KvEncrypt.h"
#include "station/device/ProfileStore.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSSODlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/ProfileActivation.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/profiles/RegistryProfile.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "tests/station/profiles/ProfileMachine.h"
#include "tests/station/shell/ShellMachine.h"

using namespace corvina;
using proftest::ProfileMachine;

namespace {

// Returns a path relative to HKEY_LOCAL_MACHINE. An empty name gives the key that holds the
// profiles, with no trailing backslash; "Lab" gives that key plus "\Lab". The class key global is
// read at the call, so a string built earlier does not follow a later change to it.
std::string StationKey(const std::string& profile = "") {
  const std::string key = std::string(g_AdapterClassKey) + "\\Profile\\Station";
  return profile.empty() ? key : key + "\\" + profile;
}

// A machine whose secrets go through the stored-secret transform.
class RegistryMachine : public ProfileMachine {
 public:
  // The base machine is complete before this body runs, so the flag ends at 1 whatever the base
  // constructor left in it.
  RegistryMachine() {
    host().machine().Get<sim::KvEncrypt>();
    g_bProfileSecretsEncrypted = 1;
  }
  // The flag is a global that outlives the machine. Without this reset, a later test in the same
  // process could start with the transform still switched on.
  ~RegistryMachine() { g_bProfileSecretsEncrypted = 0; }

  // The cast is unchecked: it relies on the panel filed under PANEL_PROFILE_EDITOR being this
  // dialog class.
  CProfileEditorDlg* Editor() { return static_cast<CProfileEditorDlg*>(ui().main()->Panel(PANEL_PROFILE_EDITOR)); }
  // The page is brought up before the typing because callers move between the editor's tabs, and
  // the field may sit on the one not showing.
  void Type(CWnd* page, int id, const std::string& text) {
    ShowEditorPage(page);
    TypeOver(page, id, text);
  }
  // A value as the registry holds it (no transform), or "<none>".
  std::string Raw(const std::string& key, const char* name) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<none>";
    char buf[600] = {};
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    const LSTATUS rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<none>";
  }
  // A user's new WPA2-PSK profile on the editor, saved with OK.
  std::string AddWpa2Profile(const std::string& ssid, const std::string& key) {
    Click(Page(), IDC_PROF_ADD);
    // The proposed name is left as it is and read before OK closes the edit; callers need it to
    // find the profile afterwards.
    const std::string name = Text(Editor()->m_pSystemConfig, IDC_SC_PROFILE_NAME);
    Type(Editor()->m_pSystemConfig, IDC_SC_SSID, ssid);
    Command(Editor()->m_pAuthEncry, static_cast<int>(kAuthCommands[AUTH_WPA2_PSK]));
    Command(Editor()->m_pAuthEncry, static_cast<int>(kCipherCommands[CIPHER_AES]));
    Type(Editor()->m_pAuthEncry, IDC_AE_PSK, key);
    // The outcome of OK is not checked here, so a refused save still returns the name and shows up
    // in the caller's own checks.
    Click(Editor(), IDC_EDITOR_OK);
    return name;
  }
};

}  // namespace

TEST(RegistryProfileForm, EditorStoresTheSameKeysUnderTheClassKeyWithSecretsTransformed) {
  RegistryMachine m;
  m.ui().WriteHklm(kSsoKey, "SSOInstall", "1");
  m.Open();
  // A LEAP profile made as a user makes it, then also kept in the
  // registry form.
  m.Click(m.Page(), IDC_PROF_ADD);
  CProfileEditorDlg* editor = m.Editor();
  const std::string name = m.Text(editor->m_pSystemConfig, IDC_SC_PROFILE_NAME);
  m.Type(editor->m_pSystemConfig, IDC_SC_SSID, "LabNet");
  m.Command(editor->m_pAuthEncry, static_cast<int>(kAuthCommands[AUTH_LEAP]));
  m.Type(editor->m_pAuthEncry, IDC_AE_LEAP_USER, "bob");
  m.Type(editor->m_pAuthEncry, IDC_AE_LEAP_PASSWORD, "leap-pw");
  m.Click(editor, IDC_EDITOR_OK);
  ASSERT_TRUE(m.boxes().empty());
  // OK has stored the profile in the profile file; this separate call writes the editor's fields
  // to the registry form. It returns 1 when stored and 0 when the registry refuses.
  ASSERT_EQ(editor->WriteRegistryProfile(), 1);

  const std::string key = StationKey(name);
  EXPECT_EQ(m.Raw(key, "SSID"), "LabNet");
  EXPECT_EQ(m.Raw(key, "LeapEnabled"), "1");
  EXPECT_EQ(m.Raw(key, "NetworkType"), "1");
  // Fields the user did not touch are written too. An unset path is stored as an empty value,
  // which Raw tells apart from an absent one.
  EXPECT_EQ(m.Raw(key, "RtsThresh"), "2347");
  EXPECT_EQ(m.Raw(key, "ASCertPath"), "");
  for (const char* secret : {"LeapUserName", "LeapPassword"}) {
    const std::string stored = m.Raw(key, secret);
    EXPECT_NE(stored, "<none>") << secret;
    EXPECT_EQ(stored.find("bob"), std::string::npos) << secret;
    EXPECT_EQ(stored.find("leap-pw"), std::string::npos) << secret;
  }
  // Reading the password back shows that the stored text is reversible, not merely different from
  // what was typed.
  EXPECT_EQ(DecryptProfileSecret(m.Raw(key, "LeapPassword").c_str()).str(), "leap-pw");

  // The single-sign-on page reads its profiles from this form.
  m.ui().ClickTab(IDC_TAB_SSO);
  CPageSSODlg* sso = m.ui().main()->m_pSsoPage;
  ASSERT_EQ(sso->m_Profiles.GetCount(), 1);
  EXPECT_EQ(m.Text(sso, 1345), name);
  EXPECT_EQ(m.Text(sso, 1346), "LabNet");
  EXPECT_EQ(m.Text(sso, 1347), "LEAP");
}

TEST(RegistryProfileForm, ReaderFillsTheTabsFromTheRegistryProfile) {
  RegistryMachine m;
  m.Open();
  const std::string name = m.AddWpa2Profile("HomeNet", "home-secret");
  ASSERT_EQ(m.Editor()->WriteRegistryProfile(), 1);
  // Only the registry form is left to read from.
  ASSERT_TRUE(DeleteStoredProfile(g_AdapterInstanceId, name.c_str()));

  m.Click(m.Page(), IDC_PROF_ADD);
  CProfileEditorDlg* editor = m.Editor();
  // Shows that the new profile's page does not already hold the key typed earlier. Without it, the
  // match further down could be a leftover instead of something the reader fetched.
  EXPECT_NE(m.Text(editor->m_pAuthEncry, IDC_AE_PSK), "home-secret");
  // The reader takes the profile name from this member, so it is set directly and no text is typed
  // into the name field.
  editor->m_pSystemConfig->m_ProfileName = name.c_str();
  // Read as Edit reads a profile: the tabs then show what was read.
  ASSERT_EQ(editor->ReadRegistryProfile(), 1);
  editor->m_pSystemConfig->LoadProfile();
  editor->m_pAuthEncry->RefreshFromFields();
  EXPECT_EQ(m.Text(editor->m_pSystemConfig, IDC_SC_SSID), "HomeNet");
  EXPECT_EQ(m.Text(editor->m_pAuthEncry, IDC_AE_AUTH), g_LangStrings.IDS_WPA2PSK.str());
  EXPECT_EQ(m.Text(editor->m_pAuthEncry, IDC_AE_CIPHER), g_LangStrings.IDS_AES.str());
  EXPECT_EQ(m.Text(editor->m_pAuthEncry, IDC_AE_PSK), "home-secret");

  // A name with no registry profile reads nothing.
  editor->m_pSystemConfig->m_ProfileName = "Nowhere";
  // Zero means nothing was read. No refresh follows, so the next check looks at whether the reader
  // itself disturbed the field on screen.
  EXPECT_EQ(editor->ReadRegistryProfile(), 0);
  EXPECT_EQ(m.Text(editor->m_pSystemConfig, IDC_SC_SSID), "HomeNet");
}

TEST(RegistryProfileForm, LookupTellsFoundMissingAndNoKey) {
  RegistryMachine m;
  m.Open();
  // The results are 0 for found, 1 for no such profile and 2 for no profiles key at all. Zero is
  // the success here, unlike the reader and writer, which return 1.
  EXPECT_EQ(CProfileEditorDlg::FindRegistryProfile("Lab"), 2) << "no profiles key yet";
  // Writing one value creates the missing keys above it, which moves the lookup from result 2 to
  // results 0 and 1.
  m.ui().WriteHklm(StationKey("Lab"), "SSID", "LabNet");
  // Matching ignores case but takes the whole name: "LAB" finds "Lab", while the shorter "La" and
  // the longer "Lab 2" do not. An empty name counts as missing and does not match the parent key.
  const struct {
    const char* name;
    int result;
  } cases[] = {{"Lab", 0}, {"LAB", 0}, {"Lab 2", 1}, {"La", 1}, {"", 1}};
  for (const auto& c : cases) EXPECT_EQ(CProfileEditorDlg::FindRegistryProfile(c.name), c.result) << c.name;
}

TEST(RegistryProfileForm, AWriteTheRegistryRefusesIsReported) {
  RegistryMachine m;
  m.Open();
  m.AddWpa2Profile("HomeNet", "home-secret");
  // Without its registry proxy the hidden window refuses every registry
  // operation.
  CRegistryProxy* proxy = m.ui().hide().m_pRegistryProxy;
  m.ui().hide().m_pRegistryProxy = nullptr;
  EXPECT_EQ(m.Editor()->WriteRegistryProfile(), 0);
  // The check above is an EXPECT, so this line runs even when it fails, and the window has its
  // proxy back before the machine is torn down.
  m.ui().hide().m_pRegistryProxy = proxy;
  EXPECT_EQ(m.Raw(StationKey(), "SSID"), "<none>");
}

TEST(RegistryProfileForm, PageShowsTheDetailsOfARegistryProfile) {
  RegistryMachine m;
  const std::string key = StationKey("Lab");
  const char* values[][2] = {{"SSID", "LabNet"},   {"NetworkType", "0"}, {"Channel", "6"},   {"AuthMode", "7"},
                             {"CipherMode", "6"},  {"Use8021X", "0"},    {"TXPower", "2"},   {"UseRts", "1"},
                             {"RtsThresh", "500"}, {"UseFrag", "0"},     {"FragThresh", "900"}};
  for (const auto& v : values) m.ui().WriteHklm(key, v[0], v[1]);
  // The current profile's name is a value of the class key itself, not of anything under
  // Profile\Station.
  m.ui().WriteHklm(g_AdapterClassKey, "CurProfile", "Lab");
  m.Open();
  CPageProfileDlg* page = m.Page();
  page->ShowRegistryDetails("Lab");
  // The stored numbers come out as words: NetworkType 0 as ad hoc, AuthMode 7 as WPA2-PSK,
  // CipherMode 6 as AES, Use8021X 0 as NO and TXPower 2 as 75 %. A threshold shows only with its
  // switch on: UseRts 1 shows 500, whereas UseFrag 0 gives n/a although 900 is stored.
  const struct {
    int id;
    std::string text;
  } shown[] = {{1129, "Lab"},
               {1131, "LabNet"},
               {1037, g_LangStrings.IDS_ADHOC.str()},
               {1076, g_LangStrings.IDS_WPA2PSK.str()},
               {1077, g_LangStrings.IDS_AES.str()},
               {1140, "NO"},
               {1031, "6"},
               {1138, "n/a"},
               {1142, "75 %"},
               {1144, "500"},
               {1146, "n/a"}};
  for (const auto& s : shown) EXPECT_EQ(m.Text(page, s.id), s.text) << s.id;
  EXPECT_EQ(page->m_CurrentProfileName.str(), "Lab");

  page->ShowRegistryDetails("Gone");
  // A missing profile blanks these fields completely, even those that showed n/a, so no detail of
  // the previous profile stays on screen.
  for (const auto& s : shown) EXPECT_EQ(m.Text(page, s.id), "") << s.id;
}

TEST(RegistryProfileForm, ActivationNamesTheProfileCurrentAndJoinsWithIt) {
  const char air[] =
      "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\n"
      "key=correct horse\n";
  // Both cases expect activation to return 1 and to name the profile current. The return value
  // therefore says nothing about the key being right; only the association differs.
  const struct {
    const char* name;
    const char* key;
    bool joins;
  } cases[] = {{"right key", "correct horse", true}, {"wrong key", "wrong horse", false}};
  for (const auto& c : cases) {
    shelltest::ShellMachine m(air);
    auto p = m.Start("-s");
    // Gives the started program simulated time to come up before a profile is activated in it.
    m.host().RunFor(3000);
    const std::string key = c.key;
    const int result = m.Read(p, [&key] {
      CRegistryProfile profile("Home", true);
      const char* values[][2] = {{"SSID", "HomeNet"}, {"NetworkType", "1"}, {"AuthMode", "7"}, {"CipherMode", "6"}};
      for (const auto& v : values) profile.Put(v[0], v[1]);
      profile.Put("WPAPSK", key.c_str());
      CPageProfileDlg page;
      // An unknown profile must return 0. The -1 matches neither result, so an unexpected success
      // here fails the check on the value below.
      if (page.ActivateRegistryProfile("Nobody") != 0) return -1;
      return page.ActivateRegistryProfile("Home");
    });
    EXPECT_EQ(result, 1) << c.name;
    // Joining happens after activation has returned. The wait also gives the wrong key time to
    // fail, so "not associated" is not merely "not yet".
    m.host().RunFor(10000);
    EXPECT_EQ(m.adapter()->associated(), c.joins) << c.name;
    const std::string current = m.Read(p, [] {
      char text[64] = {};
      DWORD size = sizeof text - 1;
      HKEY k = nullptr;
      // The empty string is spelled as std::string because the lambda's return type is deduced,
      // and both returns must agree on it.
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::string();
      RegQueryValueExA(k, "CurProfile", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
      RegCloseKey(k);
      return std::string(text);
    });
    EXPECT_EQ(current, "Home") << c.name;
  }
}

TEST(RegistryProfileForm, SingleSignOnStateReaders) {
  const struct {
    const char* value;  // nullptr: missing
    int read;
  } cases[] = {{"1", 1}, {"0", 0}, {"yes", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    // A fresh machine for each case, so the "no key" check below starts without the key every
    // time.
    ProfileMachine m;
    m.Open();
    EXPECT_EQ(CPageProfileDlg::ReadSsoInstall(), 0) << "no key";
    // Creates the key with an unrelated value. In the nullptr case the readers then meet an
    // existing key that lacks their value, which is different from having no key.
    m.ui().WriteHklm(kSsoKey, "CardName", "Card Name: x");
    if (c.value) {
      for (const char* name : {"SSOInstall", "SSOEnable", "SSOAuthenticationCancelled"})
        m.ui().WriteHklm(kSsoKey, name, c.value);
    }
    // A null pointer cannot be made into a string, so the missing case gets a label of its own.
    const std::string label = c.value ? c.value : "<missing>";
    EXPECT_EQ(CPageProfileDlg::ReadSsoInstall(), c.read) << label;
    EXPECT_EQ(CPageProfileDlg::ReadSsoEnable(), c.read) << label;
    EXPECT_EQ(CPageProfileDlg::ReadSsoAuthenticationCancelled(), c.read) << label;
  }
}

TEST(RegistryProfileForm, SingleSignOnIsCleanedUpWhenItsProfileIsRemoved) {
  RegistryMachine m;
  const char* own[][2] = {{"SSOInstall", "1"},        {"SSOEnable", "1"},
                          {"SavedPassword", "1"},     {"CurProfile", "Corp"},
                          {"CardName", "Card Name: x"}, {"ProfileName", "Profile Name: Corp"}};
  for (const auto& v : own) m.ui().WriteHklm(kSsoKey, v[0], v[1]);
  m.ui().WriteHklm(kSsoKey, "SSID", "CorpNet");
  m.ui().WriteHklm(kSsoKey, "Password", "sealed");
  m.Open();

  // Another profile's removal leaves single sign-on alone.
  EXPECT_FALSE(CPageProfileDlg::CleanUpSsoForRemovedProfile("Home"));
  EXPECT_EQ(m.Raw(kSsoKey, "CurProfile"), "Corp");
  EXPECT_EQ(m.Raw(kSsoKey, "Password"), "sealed");
  // A message box may appear only once messages are handled, so time passes before the check that
  // none was shown.
  m.host().PumpFor(200);
  EXPECT_TRUE(m.boxes().empty());

  // The name is compared without regard to case: "corp" matches the stored "Corp".
  EXPECT_TRUE(CPageProfileDlg::CleanUpSsoForRemovedProfile("corp"));
  m.host().PumpFor(200);
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], "Selected profile is removed in SSO page.\n\nPlease re-select profile in SSO page");
  // The profile's name is blanked but its value stays, while the network name and password are
  // deleted. The switches and the card name are not tied to the removed profile and keep their
  // values.
  EXPECT_EQ(m.Raw(kSsoKey, "CurProfile"), "");
  EXPECT_EQ(m.Raw(kSsoKey, "SSID"), "<none>");
  EXPECT_EQ(m.Raw(kSsoKey, "Password"), "<none>");
  EXPECT_EQ(m.Raw(kSsoKey, "SSOEnable"), "1");
  EXPECT_EQ(m.Raw(kSsoKey, "SavedPassword"), "1");
  EXPECT_EQ(m.Raw(kSsoKey, "CardName"), "Card Name: x");
}

TEST(RegistryProfileForm, ActiveTimeTexts) {
  // Besides the form of the text, the date must exist: 29 February passes in 2024 but not in 2025,
  // and 31 April is refused. Exactly six numbers are needed, so five or seven fail, as do a
  // negative day, hour 24 and a year too large for an integer. Blanks after the commas are
  // optional.
  const struct {
    const char* text;
    bool ok;
    WORD year, month, day, hour, minute, second;
  } cases[] = {
      {"2026, 12, 17, 9, 5, 0", true, 2026, 12, 17, 9, 5, 0},
      {"2024,2,29,23,59,59", true, 2024, 2, 29, 23, 59, 59},
      {"2025, 2, 29, 0, 0, 0", false, 0, 0, 0, 0, 0, 0},
      {"2026, 13, 1, 0, 0, 0", false, 0, 0, 0, 0, 0, 0},
      {"2026, 4, 31, 0, 0, 0", false, 0, 0, 0, 0, 0, 0},
      {"2026, 1, 1, 24, 0, 0", false, 0, 0, 0, 0, 0, 0},
      {"2026, 1, 1, 0, 0", false, 0, 0, 0, 0, 0, 0},
      {"2026, 1, 1, 0, 0, 0, 0", false, 0, 0, 0, 0, 0, 0},
      {"2026, 1, -1, 0, 0, 0", false, 0, 0, 0, 0, 0, 0},
      {"99999999999999999999, 1, 1, 0, 0, 0", false, 0, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SYSTEMTIME t = {};
    // A marker that no accepted row has as its year, so a refused text that still wrote the year
    // would be noticed.
    t.wYear = 7;
    EXPECT_EQ(ParseActiveTime(c.text, &t), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(t.wYear, c.year) << c.text;
      EXPECT_EQ(t.wMonth, c.month) << c.text;
      EXPECT_EQ(t.wDay, c.day) << c.text;
      EXPECT_EQ(t.wHour, c.hour) << c.text;
      EXPECT_EQ(t.wMinute, c.minute) << c.text;
      EXPECT_EQ(t.wSecond, c.second) << c.text;
    } else {
      EXPECT_EQ(t.wYear, 7) << c.text << ": a refused text leaves the time alone";
    }
  }
}

TEST(RegistryProfileForm, ChannelTextFromTheChannelCombo) {
  ProfileMachine m;
  m.Open();
  m.Click(m.Page(), IDC_PROF_ADD);
  CPageSystemConfigDlg* sys =
      static_cast<CProfileEditorDlg*>(m.ui().main()->Panel(PANEL_PROFILE_EDITOR))->m_pSystemConfig;
  m.Command(sys, static_cast<int>(ID_SC_ADHOC));
  // Index 2 is picked next, so the list needs at least three entries; stopping here avoids
  // choosing a row that does not exist.
  ASSERT_GT(sys->m_ChannelCombo.GetCount(), 2);
  m.host().Pick(sys->m_ChannelCombo.m_hWnd, 2);
  m.host().PumpFor(0);
  CString third;
  // The expected text is read from the list itself, so the test does not depend on which channels
  // the adapter offers.
  sys->m_ChannelCombo.GetLBText(2, third);
  // Nothing the user does invokes this operation: the test calls it.
  sys->TakeChannelFromCombo();
  EXPECT_EQ(sys->m_ChannelText, third);
  // An infrastructure profile takes the first channel whatever was chosen.
  m.Command(sys, static_cast<int>(ID_SC_INFRA));
  sys->TakeChannelFromCombo();
  CString first;
  sys->m_ChannelCombo.GetLBText(0, first);
  EXPECT_EQ(sys->m_ChannelText, first);
  // The combo's own selection moves back to the first entry as well, so the list and the stored
  // text agree.
  EXPECT_EQ(sys->m_ChannelCombo.GetCurSel(), 0);
}
