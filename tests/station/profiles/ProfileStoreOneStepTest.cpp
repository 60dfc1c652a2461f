// Every change the profile pages make to the store changes all of its files
// or none: with a file held open by another program (its rename refused, or
// its writing refused), each action says it failed and every stored file is
// byte-equal to before; without the fault the same action is stored whole.
// Also: an activation never carries another profile's blob, a name the blob
// files cannot hold is refused, and secrets read back as typed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/profiles/ProfileMachine.h"

using namespace corvina;
using proftest::ProfileMachine;

namespace {

// Office carries an EAP blob of three bytes; Home none.
const char kStore[] =
    "[Office]\r\nSSID=4F6666696365\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=7\r\nCipherMode=6\r\n"
    "WPAPSK=office-pass-phrase\r\nEapConfigBlobLen=3\r\nActiveTime=2026, 1, 2, 3, 4, 5\r\n"
    "[Home]\r\nSSID=486F6D65\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=7\r\nCipherMode=6\r\n"
    "WPAPSK=home-pass-phrase\r\n";
const char kBlobs[] = "<Office>A1B2C3}";
const char kLabProf[] =
    "[Lab]\r\nSSID=4C6162\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=6\r\nCipherMode=6\r\nAuthenProtocol=3\r\n"
    "EapConfigBlobLen=2\r\n<Lab_ConfigBlob>D4E5}";

using Files = std::map<std::string, std::string>;

Files StoreFiles(ProfileMachine& m) {
  Files files;
  for (int role : {ROLE_STA, ROLE_PROF, ROLE_WSC, ROLE_STA_BLOB, ROLE_PROF_BLOB})
    if (auto bytes = m.disk().ReadFile(m.File(role))) files[m.File(role)] = *bytes;
  return files;
}

// What the user does on the pages.
struct User {
  ProfileMachine& m;
  CProfileEditorDlg* Editor() { return static_cast<CProfileEditorDlg*>(m.ui().main()->Panel(PANEL_PROFILE_EDITOR)); }
  // Replaces a field's text as a user does: to its end, erase, type.
  void Retype(CWnd* page, int id, const std::string& text) {
    HWND field = ::GetDlgItem(page->m_hWnd, id);
    m.host().Key(field, VK_END);
    m.host().PumpFor(0);
    m.host().Type(field, std::string(m.Text(page, id).size(), '\b') + text);
    m.host().PumpFor(0);
  }
  void Edit(int row) {
    m.SelectRow(row);
    m.Click(m.Page(), IDC_PROF_EDIT);
  }
  void Ok() { m.Click(Editor(), IDC_EDITOR_OK); }
  void PassPhrase(const std::string& text) {
    m.Click(Editor()->m_pTabDlg, IDC_TAB_AUTH_ENCRY);
    Retype(Editor()->m_pAuthEncry, IDC_AE_PSK, text);
  }
};

// Another program's open of a stored file, closed when it goes.
class Held {
 public:
  Held(const std::string& path, DWORD share) {
    h_ = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~Held() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  bool Open() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// A file open without FILE_SHARE_DELETE cannot be renamed or replaced; one
// open without FILE_SHARE_WRITE cannot be written either.
constexpr DWORD kNoRename = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kNoWrite = FILE_SHARE_READ;

}  // namespace

TEST(ProfileStoreOneStep, EachActionWithAFileHeldOpenChangesNothingAndSaysSo) {
  struct Case {
    const char* what;
    int heldRole;
    DWORD share;
    bool activeOffice;  // Office is the active, connected profile
    std::function<void(User&)> act;
    CString CLangStrings::*message;
    std::function<void(ProfileMachine&)> done;  // what the action stores without the fault
  };
  auto renameToUpper = [](User& u) {
    u.Edit(0);
    u.Retype(u.Editor()->m_pSystemConfig, IDC_SC_PROFILE_NAME, "OFFICE");
    u.Ok();
  };
  auto renamed = [](ProfileMachine& m) {
    EXPECT_EQ(m.ListText(), "OFFICE|Office\nHome|Home\n");
    EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_PROF_BLOB)), "<OFFICE>A1B2C3}");
  };
  auto editHome = [](User& u) {
    u.Edit(1);
    u.PassPhrase("new-home-phrase");
    u.Ok();
  };
  auto addNew = [](User& u) {
    u.m.Click(u.m.Page(), IDC_PROF_ADD);
    u.Retype(u.Editor()->m_pSystemConfig, IDC_SC_SSID, "Cafe");
    u.Ok();
  };
  auto import = [](User& u) {
    u.m.PlanFile("C:\\Data\\lab.prof");
    u.m.Click(u.m.Page(), IDC_PROF_IMPORT);
  };
  auto imported = [](ProfileMachine& m) {
    EXPECT_EQ(m.ListText(), "Office|Office\nHome|Home\nLab|Lab\n");
    EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_PROF_BLOB)), "<Office>A1B2C3}<Lab>D4E5}");
  };
  auto deleteOffice = [](User& u) {
    u.m.SelectRow(0);
    u.m.Click(u.m.Page(), IDC_PROF_DELETE);
  };
  auto deleted = [](ProfileMachine& m) {
    EXPECT_EQ(m.ListText(), "Home|Home\n");
    EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_PROF_BLOB)), "");
  };
  auto activateOffice = [](User& u) {
    u.m.SelectRow(0);
    u.m.Click(u.m.Page(), IDC_PROF_ACTIVATE);
  };
  auto activated = [](ProfileMachine& m) {
    EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), "Office");
    EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_STA_BLOB)), "<Config>A1B2C3}");
    EXPECT_NE(m.Get(ROLE_PROF, "Office", "ActiveTime"), "2026, 1, 2, 3, 4, 5");
  };
  CString CLangStrings::*notSaved = &CLangStrings::IDS_PROFILE_NOT_SAVED;
  const Case cases[] = {
      {"case-only rename, blob file held", ROLE_PROF_BLOB, kNoRename, false, renameToUpper, notSaved, renamed},
      {"case-only rename, profile file held", ROLE_PROF, kNoRename, false, renameToUpper, notSaved, renamed},
      {"edit, profile file held", ROLE_PROF, kNoWrite, false, editHome, notSaved,
       [](ProfileMachine& m) { EXPECT_EQ(m.Get(ROLE_PROF, "Home", "WPAPSK"), "new-home-phrase"); }},
      {"new profile, profile file held", ROLE_PROF, kNoWrite, false, addNew, notSaved,
       [](ProfileMachine& m) { EXPECT_NE(m.ListText().find("|Cafe\n"), std::string::npos); }},
      {"import, blob file held", ROLE_PROF_BLOB, kNoRename, false, import,
       &CLangStrings::IDS_IM_EXPORT_PROFILE_NOT_STORED, imported},
      {"import, profile file held", ROLE_PROF, kNoWrite, false, import,
       &CLangStrings::IDS_IM_EXPORT_PROFILE_NOT_STORED, imported},
      {"delete, blob file held", ROLE_PROF_BLOB, kNoRename, false, deleteOffice,
       &CLangStrings::IDS_PROFILE_NOT_DELETED, deleted},
      {"delete, profile file held", ROLE_PROF, kNoWrite, false, deleteOffice, &CLangStrings::IDS_PROFILE_NOT_DELETED,
       deleted},
      {"delete of the active profile, blob file held", ROLE_PROF_BLOB, kNoRename, true, deleteOffice,
       &CLangStrings::IDS_PROFILE_NOT_DELETED, deleted},
      {"delete of the active profile, configuration held", ROLE_STA, kNoRename, true, deleteOffice,
       &CLangStrings::IDS_PROFILE_NOT_DELETED,
       [](ProfileMachine& m) { EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), ""); }},
      {"activation, active blob held", ROLE_STA_BLOB, kNoRename, false, activateOffice,
       &CLangStrings::IDS_PROFILE_NOT_ACTIVATED, activated},
      {"activation, configuration held", ROLE_STA, kNoRename, false, activateOffice,
       &CLangStrings::IDS_PROFILE_NOT_ACTIVATED, activated},
      {"activation, profile file held", ROLE_PROF, kNoWrite, false, activateOffice,
       &CLangStrings::IDS_PROFILE_NOT_ACTIVATED, activated},
  };
  for (const Case& c : cases) {
    ProfileMachine m;
    m.PutProfiles(kStore);
    ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_PROF_BLOB), kBlobs));
    ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\lab.prof", kLabProf));
    // Home is active, with an earlier blob of its own in the active blob file.
    ASSERT_TRUE(CopyProfile(proftest::kBase, c.activeOffice ? "Office" : "Home",
                            {{"CurProfile", c.activeOffice ? "Office" : "Home"}, {"WSC", "0"}}));
    ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_STA_BLOB), "<Config>0F}"));
    m.Open();
    g_bConnectFromProfile = c.activeOffice ? 1 : 0;
    g_ConnectOrigin = 0;
    User u{m};
    const Files before = StoreFiles(m);
    const std::string list = m.ListText();
    {
      Held held(m.File(c.heldRole), c.share);
      ASSERT_TRUE(held.Open()) << c.what;
      c.act(u);
    }
    const std::string expected = (g_LangStrings.*c.message).str();
    ASSERT_FALSE(m.boxes().empty()) << c.what;
    EXPECT_EQ(m.boxes().back(), expected) << c.what;
    EXPECT_EQ(StoreFiles(m), before) << c.what;
    EXPECT_EQ(m.ListText(), list) << c.what;
    EXPECT_EQ(g_bConnectFromProfile, c.activeOffice ? 1 : 0) << c.what;
    // Nothing is left beside the files.
    for (const std::string& name : m.disk().List("C:\\Program Files\\Korvel"))
      EXPECT_TRUE(name.find(".stage") == std::string::npos && name.find(".kept") == std::string::npos)
          << c.what << ": " << name;

    // Once the other program lets go, the same action is stored whole.
    const size_t shown = m.boxes().size();
    if (u.Editor()->IsWindowVisible()) {
      u.Ok();
    } else {
      c.act(u);
    }
    for (size_t i = shown; i < m.boxes().size(); ++i)
      EXPECT_NE(m.boxes()[i], expected) << c.what;
    c.done(m);
    g_bConnectFromProfile = 0;
    g_ConnectOrigin = 0;
  }
}

TEST(ProfileStoreOneStep, AnActivationWhoseBlobBlockIsMissingCarriesAnEmptyBlockNotThePreviousOne) {
  ProfileMachine m;
  // Lab names a blob of two bytes that its blob file does not hold.
  m.PutProfiles(std::string(kStore) +
                "[Lab]\r\nSSID=4C6162\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=7\r\nCipherMode=6\r\n"
                "WPAPSK=lab-pass-phrase\r\nEapConfigBlobLen=2\r\n");
  ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_PROF_BLOB), kBlobs));
  m.Open();
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_ACTIVATE);
  ASSERT_EQ(*m.disk().ReadFile(m.File(ROLE_STA_BLOB)), "<Config>A1B2C3}");
  m.SelectRow(2);
  m.Click(m.Page(), IDC_PROF_ACTIVATE);
  EXPECT_TRUE(m.boxes().empty());
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), "Lab");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "EapConfigBlobLen"), "2");
  // Office's bytes are gone from the active configuration: its two bytes
  // read as none.
  EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_STA_BLOB)), "<Config>}");
  char hex[8] = {};
  EXPECT_EQ(ProfileGetString(proftest::kBase, ROLE_STA_BLOB, "Config", "EapConfigBlob", hex, 4), 0u);
  // A profile without a blob length leaves the blob file alone, as before.
  m.SelectRow(1);
  m.Click(m.Page(), IDC_PROF_ACTIVATE);
  EXPECT_EQ(*m.disk().ReadFile(m.File(ROLE_STA_BLOB)), "<Config>}");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "EapConfigBlobLen"), "");
  g_bConnectFromProfile = 0;
  g_ConnectOrigin = 0;
}

TEST(ProfileStoreOneStep, ANameWithTheBlobFilesMarksIsRefusedAtImportAndInTheEditor) {
  for (const std::string name : {"Z>}<Office", "A<B", "Lab}", "x>y"}) {
    ProfileMachine m;
    m.PutProfiles(kStore);
    ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_PROF_BLOB), kBlobs));
    ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\odd.prof", "[" + name +
                                                              "]\r\nSSID=4C6162\r\nSSID_inHex=1\r\nNetworkType=1\r\n"
                                                              "EapConfigBlobLen=2\r\n<" + name + "_ConfigBlob>D4E5}"));
    m.Open();
    const Files before = StoreFiles(m);
    m.PlanFile("C:\\Data\\odd.prof");
    m.Click(m.Page(), IDC_PROF_IMPORT);
    ASSERT_EQ(m.boxes().size(), 1u) << name;
    EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_PROFILE_NAME_NOT_STORABLE.str()) << name;
    EXPECT_EQ(StoreFiles(m), before) << name;
    EXPECT_EQ(m.ListText(), "Office|Office\nHome|Home\n") << name;

    User u{m};
    m.Click(m.Page(), IDC_PROF_ADD);
    u.Retype(u.Editor()->m_pSystemConfig, IDC_SC_PROFILE_NAME, name);
    u.Retype(u.Editor()->m_pSystemConfig, IDC_SC_SSID, "Lab");
    u.Ok();
    ASSERT_EQ(m.boxes().size(), 2u) << name;
    EXPECT_EQ(m.boxes()[1], g_LangStrings.IDS_PROFILE_NAME_NOT_STORABLE.str()) << name;
    EXPECT_TRUE(u.Editor()->IsWindowVisible()) << name;
    EXPECT_EQ(StoreFiles(m), before) << name;
    // Office still reads its own blob.
    char hex[8] = {};
    ProfileGetString(proftest::kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", hex, 6);
    EXPECT_STREQ(hex, "A1B2C3") << name;
  }
}

TEST(ProfileStoreOneStep, PassPhrasesWithBlanksOrQuotesReadBackAsTyped) {
  const std::string phrases[] = {"  leading blanks", "trailing blank ", "\"in quotes\"", "'in single quotes'",
                                 " both ends ", "\"half quoted"};
  for (int encrypted : {0, 1}) {
    for (const std::string& phrase : phrases) {
      ProfileMachine m("", kvtest::DefaultCorvinaIni(), encrypted);
      m.PutProfiles(kStore);
      m.Open();
      User u{m};
      const std::string what = phrase + (encrypted ? " (encrypted)" : " (in the clear)");
      u.Edit(1);
      u.PassPhrase(phrase);
      u.Ok();
      ASSERT_TRUE(m.boxes().empty()) << what << ": " << m.boxes()[0];
      EXPECT_EQ(m.Get(ROLE_PROF, "Home", "WPAPSK"), phrase) << what;
      // The editor shows it as typed, and activation hands it on as typed.
      u.Edit(1);
      m.Click(u.Editor()->m_pTabDlg, IDC_TAB_AUTH_ENCRY);
      EXPECT_EQ(m.Text(u.Editor()->m_pAuthEncry, IDC_AE_PSK), phrase) << what;
      m.Click(u.Editor(), IDC_EDITOR_CANCEL);
      m.SelectRow(1);
      m.Click(m.Page(), IDC_PROF_ACTIVATE);
      EXPECT_EQ(m.Get(ROLE_STA, "Config", "WPAPSK"), phrase) << what;
      g_bConnectFromProfile = 0;
      g_ConnectOrigin = 0;
    }
  }
  // A file written before keeps reading as it did: its quotes and blanks go.
  ProfileMachine m;
  m.PutProfiles("[Old]\r\nSSID=4F6C64\r\nSSID_inHex=1\r\nWPAPSK=\"quoted before\"  \r\n");
  EXPECT_EQ(m.Get(ROLE_PROF, "Old", "WPAPSK"), "quoted before");
}
