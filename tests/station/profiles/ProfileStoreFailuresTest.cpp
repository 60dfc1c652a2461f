// The profile pages on a disk that fills part-way through a write: the
// import, the activation and the delete each tell the user, and every
// stored file stays as it was, byte for byte, with the list, the active
// configuration and the adapter still agreeing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "station/profiles/PageImportProfile.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/profiles/ProfileMachine.h"

using namespace corvina;
using proftest::BoxUser;
using proftest::ProfileMachine;

namespace {

const char kTwo[] =
    "[Office]\r\nSSID=4F6666696365\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=7\r\nCipherMode=6\r\n"
    "WPAPSK=office-key\r\n"
    "[Home]\r\nSSID=486F6D65\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=4\r\nCipherMode=4\r\nWPAPSK=home-key\r\n";

using Files = std::map<std::string, std::string>;

Files StoreFiles(ProfileMachine& m) {
  Files files;
  for (int role : {ROLE_STA, ROLE_PROF, ROLE_STA_BLOB, ROLE_PROF_BLOB})
    if (auto bytes = m.disk().ReadFile(m.File(role))) files[m.File(role)] = *bytes;
  return files;
}

}  // namespace

TEST(ProfileStoreFailures, AnImportThatFillsTheDiskIsReportedAndStoresNothing) {
  const std::string prof =
      "[Lab]\r\nSSID=4C6162\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=7\r\nCipherMode=6\r\nWPAPSK=lab-key\r\n"
      "ChannelWidth=1\r\nTXPower=0\r\nUseRts=0\r\nRtsThresh=2347\r\nUseFrag=0\r\nFragThresh=2346\r\n";
  for (bool panel : {false, true}) {
    ProfileMachine m;
    m.PutProfiles(kTwo);
    CCorvinaDlg* main = m.Open();
    ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\lab.prof", prof));
    const Files before = StoreFiles(m);
    // Room for a few of the profile's keys, not for all of them.
    m.disk().SetFreeSpace(m.disk().ReadFile(m.File(ROLE_PROF))->size() + 60);
    if (panel) {
      auto* page = static_cast<CPageImportProfile*>(main->Panel(PANEL_IMPORT_PROFILE));
      ShowMainPanel(PANEL_IMPORT_PROFILE);
      m.TypeOver(page, 1350, "C:\\Data\\lab.prof");
      m.Click(page, 1144);
    } else {
      m.PlanFile("C:\\Data\\lab.prof");
      m.Click(m.Page(), IDC_PROF_IMPORT);
    }
    m.disk().SetFreeSpace(std::nullopt);
    ASSERT_EQ(m.boxes().size(), 1u) << panel;
    EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_IM_EXPORT_PROFILE_NOT_STORED.str()) << panel;
    EXPECT_EQ(StoreFiles(m), before) << panel;
    EXPECT_EQ(m.ListText(), "Office|Office\nHome|Home\n") << panel;
  }
}

TEST(ProfileStoreFailures, AnActivationThatFillsTheDiskLeavesEverythingOnThePreviousProfile) {
  ProfileMachine m;
  m.PutProfiles(kTwo);
  ASSERT_TRUE(CopyProfile(proftest::kBase, "Office", {{"CurProfile", "Office"}, {"WSC", "0"}}));
  m.Open();
  g_bConnectFromProfile = 0;
  g_ConnectOrigin = 0;
  const Files before = StoreFiles(m);
  const std::string list = m.ListText();
  EXPECT_EQ(m.Page()->m_CurrentProfileName.str(), "Office");
  // Room for the configuration (and its copy beside it), not for the
  // profile file with the activation time.
  m.disk().SetFreeSpace(2 * m.disk().ReadFile(m.File(ROLE_STA))->size() + 150);
  m.SelectRow(1);
  m.Click(m.Page(), IDC_PROF_ACTIVATE);
  m.disk().SetFreeSpace(std::nullopt);
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_PROFILE_NOT_ACTIVATED.str());
  EXPECT_EQ(StoreFiles(m), before);
  EXPECT_EQ(m.Page()->m_CurrentProfileName.str(), "Office");
  EXPECT_EQ(m.ListText(), list);
  // No connection was started: the adapter stays on the old network.
  EXPECT_EQ(g_bConnectFromProfile, 0);
  EXPECT_EQ(g_ConnectOrigin, 0);

  // With room the same choice activates it.
  m.SelectRow(1);
  m.Click(m.Page(), IDC_PROF_ACTIVATE);
  EXPECT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), "Home");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "WPAPSK"), "home-key");
  EXPECT_EQ(m.Page()->m_CurrentProfileName.str(), "Home");
  g_bConnectFromProfile = 0;
  g_ConnectOrigin = 0;
}

TEST(ProfileStoreFailures, AnActivationWhoseConfigurationIsHeldOpenChangesNothingAndSaysSo) {
  // It said the previous configuration could not be put back: the new one
  // was written before the file's rename was found refused.
  ProfileMachine m;
  m.PutProfiles(kTwo);
  ASSERT_TRUE(CopyProfile(proftest::kBase, "Office", {{"CurProfile", "Office"}, {"WSC", "0"}}));
  m.Open();
  g_bConnectFromProfile = 0;
  g_ConnectOrigin = 0;
  const Files before = StoreFiles(m);
  // The activation time cannot be written, and another program holds the
  // active configuration open: it may be rewritten but not replaced.
  ASSERT_TRUE(m.disk().SetReadOnly(m.File(ROLE_PROF), true));
  HANDLE held = CreateFileA(m.File(ROLE_STA).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  m.SelectRow(1);
  m.Click(m.Page(), IDC_PROF_ACTIVATE);
  CloseHandle(held);
  ASSERT_TRUE(m.disk().SetReadOnly(m.File(ROLE_PROF), false));
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_PROFILE_NOT_ACTIVATED.str());
  EXPECT_EQ(StoreFiles(m), before);
  EXPECT_EQ(m.Page()->m_CurrentProfileName.str(), "Office");
  EXPECT_EQ(g_bConnectFromProfile, 0);
  EXPECT_EQ(g_ConnectOrigin, 0);
}

TEST(ProfileStoreFailures, ADeleteThatCannotRewriteTheStoreKeepsTheProfileListedAndActive) {
  ProfileMachine m;
  m.PutProfiles(kTwo);
  ASSERT_TRUE(CopyProfile(proftest::kBase, "Office", {{"CurProfile", "Office"}, {"WSC", "0"}}));
  m.Open();
  g_bConnectFromProfile = 1;
  const Files before = StoreFiles(m);
  m.disk().SetFreeSpace(20);
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_DELETE);  // the user agrees to drop the connected profile
  m.disk().SetFreeSpace(std::nullopt);
  ASSERT_EQ(m.boxes().size(), 2u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_DELCURRENTPROF.str());
  EXPECT_EQ(m.boxes()[1], g_LangStrings.IDS_PROFILE_NOT_DELETED.str());
  EXPECT_EQ(StoreFiles(m), before);
  EXPECT_EQ(m.ListText(), "Office|Office\nHome|Home\n");
  EXPECT_EQ(g_bConnectFromProfile, 1);
  EXPECT_EQ(m.Page()->m_CurrentProfileName.str(), "Office");
  g_bConnectFromProfile = 0;
}

TEST(ProfileStoreFailures, ADeleteWhoseActiveConfigurationCannotBeMadeNeutralKeepsTheProfile) {
  // Mended: the profile went from the store while the active configuration,
  // which could not be rewritten, still named it for the next start.
  ProfileMachine m;
  m.PutProfiles(kTwo);
  ASSERT_TRUE(CopyProfile(proftest::kBase, "Office", {{"CurProfile", "Office"}, {"WSC", "0"}}));
  m.Open();
  g_bConnectFromProfile = 1;
  const Files before = StoreFiles(m);
  ASSERT_TRUE(m.disk().SetReadOnly(m.File(ROLE_STA), true));
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_DELETE);  // the user agrees to drop the connected profile
  ASSERT_EQ(m.boxes().size(), 2u);
  EXPECT_EQ(m.boxes()[1], g_LangStrings.IDS_PROFILE_NOT_DELETED.str());
  EXPECT_EQ(StoreFiles(m), before);
  EXPECT_EQ(m.ListText(), "Office|Office\nHome|Home\n");
  EXPECT_EQ(g_bConnectFromProfile, 1);
  EXPECT_EQ(m.Page()->m_CurrentProfileName.str(), "Office");
  ASSERT_TRUE(m.disk().SetReadOnly(m.File(ROLE_STA), false));
  g_bConnectFromProfile = 0;
}

TEST(ProfileStoreFailures, TheNextDefaultNameFollowsAStoredNumberOfAnyLength) {
  struct Case {
    const char* stored;
    std::string next;
  };
  const Case cases[] = {
      {"9223372036854775807", "9223372036854775808"},
      {"99999999999999999999999", "100000000000000000000000"},
      {"-5", "1"},
      {"0007", "8"},
  };
  for (const Case& c : cases) {
    ProfileMachine m;
    const std::string word = g_LangStrings.IDS_PROF.str();
    m.PutProfiles("[" + word + c.stored + "]\r\nSSID=41\r\nSSID_inHex=1\r\n");
    CCorvinaDlg* main = m.Open();
    m.Click(m.Page(), IDC_PROF_ADD);
    auto* editor = static_cast<CProfileEditorDlg*>(main->Panel(PANEL_PROFILE_EDITOR));
    EXPECT_EQ(m.Text(editor->m_pSystemConfig, IDC_SC_PROFILE_NAME), word + c.next) << c.stored;
  }
}
