// The profile list page as its user sees it: the rows and their marks, the
// details of a profile, the row a button acts on, deleting, importing and
// exporting .prof files, and the name proposed for a new profile.
#include <gtest/gtest.h>

#include "platform/sim/ConsoleSession.h"
#include "station/profiles/PageExportProfile.h"
#include "station/profiles/PageImportProfile.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "tests/station/profiles/ProfileMachine.h"

using namespace corvina;
using proftest::BoxUser;
using proftest::ProfileMachine;

namespace {

// The SSIDs are stored as hex of their bytes: 4F6666696365 reads Office, 43616665 Cafe and 4C6162
// Lab. Tests address these profiles by row, so their order here matters: Office is row 0, Cafe row
// 1, Lab row 2. Cafe and Lab leave out keys that Office has.
const char kThree[] =
    "[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=7\nCipherMode=6\nChannel=6\n"
    "TXPower=2\nProfilePSMode=1\nUseRts=1\nRtsThresh=500\nUseFrag=0\nFragThresh=2346\nUse8021X=0\n"
    "[Cafe]\nSSID=43616665\nSSID_inHex=1\nNetworkType=1\nAuthMode=0\nCipherMode=1\nUse8021X=0\n"
    "[Lab]\nSSID=4C6162\nSSID_inHex=1\nNetworkType=0\nAuthMode=512\nCipherMode=256\nChannel=11\n";

// The image is read through the list's own AskCell, with rows and columns counted from 0. The
// tests take -1 as a cell without an image.
int CellImage(CPageProfileDlg* page, int row, int column) { return page->m_List.AskCell(row, column).m_image.m_imageID; }

}  // namespace

TEST(ProfileListPage, RowsShowNameSsidSecurityAndNetworkType) {
  // The machine's constructor sets the settings folder and the adapter the store belongs to, so it
  // comes first. The profiles are written before Open, which builds the list from them.
  ProfileMachine m;
  m.PutProfiles(kThree);
  m.Open();
  CPageProfileDlg* page = m.Page();
  EXPECT_EQ(m.ListText(), "Office|Office\nCafe|Cafe\nLab|Lab\n");
  // Column 3: the lock for a secured profile, the WAPI mark for WAPI, none
  // for open without encryption; column 4: ad hoc 0, infrastructure 1.
  EXPECT_EQ(CellImage(page, 0, 3), 5);
  EXPECT_EQ(CellImage(page, 1, 3), -1);
  EXPECT_EQ(CellImage(page, 2, 3), 10);
  EXPECT_EQ(CellImage(page, 0, 4), 1);
  EXPECT_EQ(CellImage(page, 2, 4), 0);
  // Column 0 is the marker of the active profile. No active configuration was written here, so
  // Office stays unmarked.
  EXPECT_EQ(CellImage(page, 0, 0), -1);
}

TEST(ProfileListPage, DetailsOfTheClickedProfile) {
  ProfileMachine m;
  m.PutProfiles(kThree);
  m.Open();
  CPageProfileDlg* page = m.Page();
  // Expected words come from the language table, so the checks compare against the same texts the
  // page uses.
  const CLangStrings& t = g_LangStrings;
  m.SelectRow(0);
  EXPECT_EQ(m.Text(page, 1129), "Office");
  EXPECT_EQ(m.Text(page, 1131), "Office");
  EXPECT_EQ(m.Text(page, 1037), t.IDS_INFRA.str());
  EXPECT_EQ(m.Text(page, 1076), t.IDS_WPA2PSK.str());
  EXPECT_EQ(m.Text(page, 1077), t.IDS_AES.str());
  EXPECT_EQ(m.Text(page, 1140), "NO");
  // Office stores Channel=6, yet the field reads Auto because the profile is infrastructure. The
  // ad hoc profile Lab, checked further down, shows its stored channel 11.
  EXPECT_EQ(m.Text(page, 1031), t.IDS_AUTO.str());
  EXPECT_EQ(m.Text(page, 1138), t.IDS_SYS_PSM.str());
  // TXPower holds a step and not a percentage: the stored 2 is shown as 75 %.
  EXPECT_EQ(m.Text(page, 1142), "75 %");
  EXPECT_EQ(m.Text(page, 1144), "500");
  // UseFrag=0 hides the stored FragThresh=2346 behind n/a, while UseRts=1 above lets RtsThresh=500
  // through.
  EXPECT_EQ(m.Text(page, 1146), "n/a");

  // Selecting another row must replace what the first one left in the same fields.
  m.SelectRow(2);
  EXPECT_EQ(m.Text(page, 1076), t.IDS_WAPICA.str());
  EXPECT_EQ(m.Text(page, 1077), t.IDS_SMS4.str());
  EXPECT_EQ(m.Text(page, 1031), "11");
  EXPECT_EQ(m.Text(page, 1138), "n/a");
}

// The details of a selected profile read whole in the picture, the longest
// power-save text among them.
TEST(ProfileListPage, TheDetailsOfASelectedProfileAreNotCut) {
  ProfileMachine m;
  // ProfilePSMode=0 picks the long CAM text that this test is about; kThree has 1 for Office,
  // which gives a shorter one.
  m.PutProfiles(
      "[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\n"
      "AuthMode=7\nCipherMode=6\nChannel=165\nTXPower=2\nProfilePSMode=0\nUseRts=1\nRtsThresh=2347\nUseFrag=1\n"
      "FragThresh=2346\nUse8021X=0\n");
  CCorvinaDlg* main = m.Open();
  CPageProfileDlg* page = m.Page();
  m.SelectRow(0);
  // This stops the test unless the field shows the CAM text. The literal on the next line pins its
  // wording, so a shorter translation could not make the cut check pass for nothing.
  ASSERT_EQ(m.Text(page, 1138), g_LangStrings.IDS_SYS_CAM.str());
  EXPECT_EQ(m.Text(page, 1138), "CAM (Constantly Awake Mode)");
  const std::vector<std::string> cut = m.host().CutTexts(main->m_hWnd);
  // A reported line names its control's id in brackets. The test looks for 1138 alone, so a cut
  // text in another control does not fail it.
  for (const std::string& line : cut) EXPECT_EQ(line.find("[1138]"), std::string::npos) << line;
}

TEST(ProfileListPage, LeapProfileShowsLeapAndItsCipher) {
  ProfileMachine m;
  // AuthMode=0 with CipherMode=1 is what the open profile Cafe has too; LeapEnabled=1 overrides
  // both in the details, and LeapEncryType=1 gives the cipher shown.
  m.PutProfiles("[Leap]\nSSID=4C\nSSID_inHex=1\nNetworkType=1\nAuthMode=0\nCipherMode=1\nLeapEnabled=1\n"
                "LeapEncryType=1\n");
  m.Open();
  m.SelectRow(0);
  EXPECT_EQ(m.Text(m.Page(), 1076), g_LangStrings.IDS_LEAP.str());
  EXPECT_EQ(m.Text(m.Page(), 1077), "WPA-TKIP");
}

TEST(ProfileListPage, WithTwoRowsAndNoSelectionButtonsAskForOne) {
  ProfileMachine m;
  m.PutProfiles(kThree);
  m.Open();
  // From Answer on, this user takes over from the machine's own, so the box text lands in
  // user.texts and not in m.boxes(). It is declared after the machine and therefore destroyed
  // first, handing the boxes back while the machine still exists.
  BoxUser user(m.host());
  user.Answer(true);
  m.Click(m.Page(), IDC_PROF_DELETE);
  ASSERT_EQ(user.texts.size(), 1u);
  EXPECT_EQ(user.texts[0], g_LangStrings.IDS_NOSELECTEDITEM.str());
  EXPECT_EQ(m.ListText(), "Office|Office\nCafe|Cafe\nLab|Lab\n");
}

TEST(ProfileListPage, WithOneRowTheButtonsActOnIt) {
  ProfileMachine m;
  m.PutProfiles("[Only]\nSSID=4F6E6C79\nSSID_inHex=1\nNetworkType=1\nAuthMode=0\nCipherMode=1\n");
  m.Open();
  // No row is selected, but a single row leaves no doubt which profile is meant, so the page does
  // not ask for a selection as it does with three.
  m.Click(m.Page(), IDC_PROF_DELETE);
  EXPECT_EQ(m.ListText(), "");
  // Get returns an empty string for a missing key, so this shows that the profile left the store
  // as well as the list.
  EXPECT_EQ(m.Get(ROLE_PROF, "Only", "SSID"), "");
  EXPECT_FALSE(m.Enabled(m.Page(), IDC_PROF_EDIT));
  EXPECT_FALSE(m.Enabled(m.Page(), IDC_PROF_ACTIVATE));
  EXPECT_EQ(m.Text(m.Page(), 1129), "");
}

TEST(ProfileListPage, DeletingTheConnectedActiveProfileAsksFirst) {
  ProfileMachine m;
  m.PutProfiles(kThree);
  // The active profile is the one CurProfile names in the ROLE_STA file. It is written before Open
  // so that the page starts with Cafe active.
  ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_STA), "[Config]\nCurProfile=Cafe\nSSID=43616665\nSSID_inHex=1\n"));
  m.Open();
  // Together with CurProfile this makes Cafe both active and connected, the case in which a delete
  // asks first.
  g_bConnectFromProfile = 1;
  m.SelectRow(1);
  BoxUser cancel(m.host());
  cancel.Answer(false);
  m.Click(m.Page(), IDC_PROF_DELETE);
  ASSERT_EQ(cancel.texts.size(), 1u);
  EXPECT_EQ(cancel.texts[0], g_LangStrings.IDS_DELCURRENTPROF.str());
  EXPECT_EQ(m.ListText(), "Office|Office\nCafe|Cafe\nLab|Lab\n");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), "Cafe");

  // This user stacks on the one above: it remembers cancel as its predecessor. Destruction runs in
  // reverse order, so ok hands back to cancel, and cancel to the machine's own user.
  BoxUser ok(m.host());
  ok.Answer(true);
  m.Click(m.Page(), IDC_PROF_DELETE);
  EXPECT_EQ(m.ListText(), "Office|Office\nLab|Lab\n");
  // The active configuration went back to its neutral values.
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), "");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "NetworkType"), "1");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CipherMode"), "1");
  EXPECT_EQ(g_bConnectFromProfile, 0);
  // The row at the same index is selected and shown.
  EXPECT_EQ(m.Text(m.Page(), 1129), "Lab");
  // The flag is a global shared by the tests of this program. It is cleared again even if the
  // expectation above failed, so that later tests do not start connected.
  g_bConnectFromProfile = 0;
}

TEST(ProfileListPage, StandardUserWithoutAllowanceMayOnlyActivate) {
  ProfileMachine m;
  m.PutProfiles(kThree);
  // The constructor sets the administrator flag to 1, so it is cleared after that, and before Open
  // so that the page is built for a standard user.
  g_bAdministrator = 0;
  m.Open();
  for (int id : {IDC_PROF_ADD, IDC_PROF_EDIT, IDC_PROF_DELETE, IDC_PROF_IMPORT, IDC_PROF_EXPORT})
    EXPECT_FALSE(m.Enabled(m.Page(), id)) << id;
  EXPECT_TRUE(m.Enabled(m.Page(), IDC_PROF_ACTIVATE));
  g_bAdministrator = 1;
}

TEST(ProfileListPage, NextDefaultNameFollowsTheLanguageWordWhateverItsLength) {
  ProfileMachine m;
  // The highest number after the word counts, whatever the case of the word: 3 and 12 give 13.
  // Office does not start with the word and is passed over.
  m.PutProfiles("[Profile3]\nSSID=41\nSSID_inHex=1\n[PROFILE12]\nSSID=42\nSSID_inHex=1\n[Office]\nSSID=43\n"
                "SSID_inHex=1\n");
  m.Open();
  CString name;
  m.Page()->NextDefaultProfileName(name);
  EXPECT_EQ(name.str(), g_LangStrings.IDS_PROF.str() + "13");

  // The language table is global, so the word is put back at the end for the tests that follow.
  const CString saved = g_LangStrings.IDS_PROF;
  // With a four-letter word the number starts at the fifth character: PROF1 and prof7 give 1 and
  // 7, so the next name is PROF8.
  g_LangStrings.IDS_PROF = "PROF";
  m.PutProfiles("[PROF1]\nSSID=41\nSSID_inHex=1\n[prof7]\nSSID=42\nSSID_inHex=1\n[Office]\nSSID=43\nSSID_inHex=1\n");
  // PutProfiles writes the file behind the page's back, so the list must be read again before a
  // name is proposed.
  m.Page()->RefreshList();
  m.Page()->NextDefaultProfileName(name);
  EXPECT_EQ(name.str(), "PROF8");
  g_LangStrings.IDS_PROF = saved;
}

TEST(ProfileListPage, MarkerShowsTheActiveProfileNotConnected) {
  ProfileMachine m;
  m.PutProfiles(kThree);
  // The name is in lower case on purpose: it must still mark the row called Cafe.
  ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_STA), "[Config]\nCurProfile=cafe\n"));
  m.Open();
  // Messages and timers run for a while here, so the marker is read after the page has had time to
  // set it.
  m.host().PumpFor(3000);
  EXPECT_EQ(CellImage(m.Page(), 1, 0), 7);
  EXPECT_EQ(CellImage(m.Page(), 0, 0), -1);
}

TEST(ProfileListPage, MarkerStaysEmptyWhenTheIniTurnsItOff) {
  std::string ini = kvtest::DefaultCorvinaIni();
  // The section line is 11 characters long, 9 for the bracketed name and 2 for the line end, so
  // the key lands directly beneath it. The default ini must contain that line, or the offset means
  // nothing.
  ini.insert(ini.find("[Advance]\r\n") + 11, "ActiveProfileIcon=0\r\n");
  ProfileMachine m("", ini);
  m.PutProfiles(kThree);
  ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_STA), "[Config]\nCurProfile=Cafe\n"));
  m.Open();
  // The wait is the same as in the test above, so an empty marker means it is turned off and not
  // merely late.
  m.host().PumpFor(3000);
  EXPECT_EQ(CellImage(m.Page(), 1, 0), -1);
}

TEST(ProfileListPage, BackOnTheConsoleTheListShowsWhatTheOtherSessionStored) {
  ProfileMachine m;
  m.PutProfiles("[Cafe]\nSSID=43616665\nSSID_inHex=1\nNetworkType=1\nAuthMode=0\nCipherMode=1\n");
  m.Open();
  auto& console = m.host().machine().Get<sim::ConsoleSession>();
  CHideDlg& hide = m.ui().hide();
  // Own and last session start equal to the active one, so the utility begins as the program of
  // the user at the console.
  hide.m_OwnConsoleSession = hide.m_LastConsoleSession = console.Active();
  EXPECT_EQ(m.ListText(), "Cafe|Cafe\n");

  console.SwitchTo(2);  // another user at the console stores profiles
  // The check is called by hand after a switch, so the test decides when the change is noticed.
  hide.CheckConsoleSession();
  m.PutProfiles(kThree);
  hide.CheckConsoleSession();
  m.host().PumpFor(0);
  EXPECT_EQ(m.ListText(), "Cafe|Cafe\n");  // the user is away: nothing is redrawn

  console.SwitchTo(1);
  // Noticing the return makes the page read the store again, which brings in the three profiles
  // written while the user was away.
  hide.CheckConsoleSession();
  m.host().PumpFor(0);
  EXPECT_EQ(m.ListText(), "Office|Office\nCafe|Cafe\nLab|Lab\n");
}

// ---- import and export ---------------------------------------------------

TEST(ProfileListPage, ExportWritesTheProfileAsAProfFileAndImportReadsItBack) {
  // With the secrets stored in the clear and, as shipped, encrypted.
  for (int encrypted : {0, 1}) {
    // The default ini is spelled out only to reach the third argument, which turns the encryption
    // of secrets on or off.
    ProfileMachine m("", kvtest::DefaultCorvinaIni(), encrypted);
    m.PutProfiles(
        "[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=4\nCipherMode=4\nWPAPSK=secret123\n"
        "ActiveTime=2026, 1, 2, 3, 4, 5\n");
    m.Open();
    // The planned path has no extension; the dialog's default one makes it office.prof.
    m.PlanFile("C:\\Data\\office");
    m.Click(m.Page(), IDC_PROF_EXPORT);
    ASSERT_EQ(m.FileDialogs().size(), 1u);
    EXPECT_TRUE(m.FileDialogs()[0].save);
    EXPECT_EQ(m.FileDialogs()[0].defaultExt, "prof");
    EXPECT_EQ(m.FileDialogs()[0].filter, "PROF (*.prof)|*.prof");
    auto exported = m.disk().ReadFile("C:\\Data\\office.prof");
    ASSERT_TRUE(exported.has_value());
    // The export carries the profile without its activation time and with
    // the authentication and cipher numbers under their exchange names too.
    EXPECT_NE(exported->find("[Office]"), std::string::npos);
    EXPECT_NE(exported->find("AuthenType=4"), std::string::npos);
    EXPECT_NE(exported->find("Encryption=4"), std::string::npos);
    // One comparison covers both rounds: the key must be readable when encryption is off and must
    // not be when it is on.
    EXPECT_EQ(exported->find("WPAPSK=secret123") != std::string::npos, encrypted == 0);
    EXPECT_EQ(exported->find("ActiveTime"), std::string::npos);

    // Import into an empty store gives the same profile back; exporting it
    // again gives the same bytes.
    m.PutProfiles("");
    m.PlanFile("C:\\Data\\office.prof");
    m.Click(m.Page(), IDC_PROF_IMPORT);
    EXPECT_EQ(m.ListText(), "Office|Office\n");
    // Get reads through the program's own store function, so the secret comes back in the clear in
    // both rounds.
    EXPECT_EQ(m.Get(ROLE_PROF, "Office", "WPAPSK"), "secret123");
    m.PlanFile("C:\\Data\\again.prof");
    m.Click(m.Page(), IDC_PROF_EXPORT);
    EXPECT_EQ(m.disk().ReadFile("C:\\Data\\again.prof").value_or(""), *exported);
  }
}

TEST(ProfileListPage, AnExportThatCannotBeWrittenWholeSaysSoAndKeepsTheOldFile) {
  // Mended: the export used to empty the file first and report nothing when
  // a key could not be written, leaving half a profile.
  ProfileMachine m;
  m.PutProfiles("[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=4\nCipherMode=4\n"
                "WPAPSK=secret123\n");
  m.Open();
  ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\office.prof", "keep me"));
  // Sixty bytes cannot hold the exported profile, so the write fails part-way.
  m.disk().SetFreeSpace(60);
  // This answers the question about overwriting office.prof. That box is recorded by the host and
  // not in m.boxes(), which is why the failure text is the only entry there.
  m.host().AnswerNextMessageBoxes({IDOK});
  m.PlanFile("C:\\Data\\office.prof");
  m.Click(m.Page(), IDC_PROF_EXPORT);
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_IM_EXPORT_PROFILE_OPEN_FILE_FAIL.str());
  EXPECT_EQ(m.disk().ReadFile("C:\\Data\\office.prof").value_or(""), "keep me");
  EXPECT_FALSE(m.disk().ReadFile("C:\\Data\\office.prof.new").has_value());

  // A new file that cannot be written whole is not left behind at all.
  m.PlanFile("C:\\Data\\fresh.prof");
  // The free space is still 60 bytes. As fresh.prof does not exist, there is no overwrite question
  // to answer this time.
  m.Click(m.Page(), IDC_PROF_EXPORT);
  EXPECT_EQ(m.boxes().size(), 2u);
  EXPECT_FALSE(m.disk().ReadFile("C:\\Data\\fresh.prof").has_value());
  EXPECT_FALSE(m.disk().ReadFile("C:\\Data\\fresh.prof.new").has_value());
}

TEST(ProfileListPage, ExportOverAnExistingFileAsksAndCancelKeepsIt) {
  ProfileMachine m;
  m.PutProfiles("[Office]\nSSID=4F\nSSID_inHex=1\n");
  m.Open();
  ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\office.prof", "keep me"));
  m.host().AnswerNextMessageBoxes({IDCANCEL});
  m.PlanFile("C:\\Data\\office.prof");
  m.Click(m.Page(), IDC_PROF_EXPORT);
  EXPECT_EQ(m.disk().ReadFile("C:\\Data\\office.prof").value_or(""), "keep me");
  ASSERT_FALSE(m.host().MessageBoxes().empty());
  EXPECT_EQ(m.host().MessageBoxes().back().text, g_LangStrings.IDS_IM_EXPORT_EXPORT_FILE_EXIST.str());

  m.host().AnswerNextMessageBoxes({IDOK});
  m.PlanFile("C:\\Data\\office.prof");
  m.Click(m.Page(), IDC_PROF_EXPORT);
  EXPECT_NE(m.disk().ReadFile("C:\\Data\\office.prof").value_or("").find("[Office]"), std::string::npos);
}

TEST(ProfileListPage, ImportRefusalsNameTheirReason) {
  struct Case {
    const char* name;
    const char* file;
    // A pointer to the member lets the table name a text while the words themselves are read from
    // g_LangStrings when the case is checked.
    CString CLangStrings::*message;  // the language text shown
  };
  const Case cases[] = {
      {"two sections", "[A]\nSSID=41\n[B]\nSSID=42\n", &CLangStrings::IDS_IM_EXPORT_PROFILE_MORE_THAN_ONE},
      {"no section", "SSID=41\n", &CLangStrings::IDS_IM_EXPORT_PROFILE_NO_PROFILE},
      // Profile names are one name whatever their case.
      {"name taken in another case", "[OFFICE]\nSSID=41\n", &CLangStrings::IDS_IM_EXPORT_PROFILE_PROFILE_EXIST},
  };
  for (const Case& c : cases) {
    ProfileMachine m;
    m.PutProfiles("[Office]\nSSID=4F\nSSID_inHex=1\n");
    m.Open();
    ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\in.prof", c.file));
    m.PlanFile("C:\\Data\\in.prof");
    BoxUser user(m.host());
    user.Answer(true);
    m.Click(m.Page(), IDC_PROF_IMPORT);
    ASSERT_EQ(user.texts.size(), 1u) << c.name;
    EXPECT_EQ(user.texts[0], (g_LangStrings.*c.message).str()) << c.name;
    // The SSID 4F reads O, so this row is the profile stored at the start: a refused import
    // neither replaces it nor adds a row.
    EXPECT_EQ(m.ListText(), "Office|O\n") << c.name;
  }
}

TEST(ProfileListPage, ImportCancelledOrMissingFileChangesNothing) {
  ProfileMachine m;
  m.PutProfiles("[Office]\nSSID=4F\nSSID_inHex=1\n");
  m.Open();
  m.PlanFile("C:\\Data\\nowhere.prof");
  m.Click(m.Page(), IDC_PROF_IMPORT);
  // The planned path was used up by the first click, so this second dialog ends as a cancel.
  m.Click(m.Page(), IDC_PROF_IMPORT);
  ASSERT_EQ(m.FileDialogs().size(), 2u);
  EXPECT_EQ(m.FileDialogs()[0].flags & OFN_FILEMUSTEXIST, static_cast<unsigned long>(OFN_FILEMUSTEXIST));
  EXPECT_EQ(m.ListText(), "Office|O\n");
}

// ---- the import and export panels ----------------------------------------

TEST(ProfilePanels, ExportPanelWritesIntoTheChosenFolderAndNeverOverwrites) {
  ProfileMachine m;
  m.PutProfiles("[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=0\nCipherMode=1\n");
  CCorvinaDlg* main = m.Open();
  auto* panel = static_cast<CPageExportProfile*>(main->Panel(PANEL_EXPORT_PROFILE));
  panel->SetProfileName("Office");
  struct Case {
    const char* directory;
    const char* path;
  };
  // The root already ends in a backslash, so this case checks that joining folder and name does
  // not add a second one.
  for (const Case& c : {Case{"C:\\Data", "C:\\Data\\office.prof"}, Case{"C:\\", "C:\\office.prof"}}) {
    ShowMainPanel(PANEL_EXPORT_PROFILE);
    m.TypeOver(panel, 1348, c.directory);
    m.TypeOver(panel, 1069, "office");
    m.Click(panel, 1144);
    EXPECT_NE(m.disk().ReadFile(c.path).value_or("").find("[Office]"), std::string::npos) << c.path;
    EXPECT_EQ(m.ui().hide().m_CurrentPanel, PANEL_LINK_STATUS);
  }
  // The loop has already exported to this path; known bytes take the place of that export so that
  // an overwrite would show.
  ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\office.prof", "keep me"));
  ShowMainPanel(PANEL_EXPORT_PROFILE);
  m.TypeOver(panel, 1348, "C:\\Data");
  m.TypeOver(panel, 1069, "office");
  m.Click(panel, 1144);
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_IM_EXPORT_EXPORT_FILE_EXIST.str());
  EXPECT_EQ(m.disk().ReadFile("C:\\Data\\office.prof").value_or(""), "keep me");

  // Empty fields are named before anything happens.
  ShowMainPanel(PANEL_EXPORT_PROFILE);
  // Both fields are empty after the panel is shown again, and the missing folder is the one
  // reported. Unlike a finished export, this leaves the panel open.
  m.Click(panel, 1144);
  ASSERT_EQ(m.boxes().size(), 2u);
  EXPECT_EQ(m.boxes()[1], g_LangStrings.IDS_IM_EXPORT_PROFILE_NULL_DIR.str());
  EXPECT_EQ(m.ui().hide().m_CurrentPanel, PANEL_EXPORT_PROFILE);
}

TEST(ProfilePanels, ImportPanelReportsAndStillRefreshesTheList) {
  ProfileMachine m;
  CCorvinaDlg* main = m.Open();
  auto* panel = static_cast<CPageImportProfile*>(main->Panel(PANEL_IMPORT_PROFILE));
  ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\two.prof", "[A]\nSSID=41\n[B]\nSSID=42\n"));
  ASSERT_TRUE(m.disk().WriteFile("C:\\Data\\one.prof", "[Lab]\nSSID=4C6162\nSSID_inHex=1\n"));
  ShowMainPanel(PANEL_IMPORT_PROFILE);
  m.PlanFile("C:\\Data\\two.prof");
  m.Click(panel, 1146);
  EXPECT_EQ(m.Text(panel, 1350), "C:\\Data\\two.prof");
  m.Click(panel, 1144);
  ASSERT_EQ(m.boxes().size(), 1u);
  EXPECT_EQ(m.boxes()[0], g_LangStrings.IDS_IM_EXPORT_PROFILE_MORE_THAN_ONE.str());
  // A refused import closes the panel too, so it has to be shown again for the next try, and its
  // path field then starts empty.
  EXPECT_EQ(m.ui().hide().m_CurrentPanel, PANEL_LINK_STATUS);

  ShowMainPanel(PANEL_IMPORT_PROFILE);
  EXPECT_EQ(m.Text(panel, 1350), "");
  m.TypeOver(panel, 1350, "C:\\Data\\one.prof");
  m.Click(panel, 1144);
  EXPECT_EQ(m.ListText(), "Lab|Lab\n");
}

TEST(ProfileListPage, ARefreshLeavesNoWindowLockedAndAnotherWindowsLockAlone) {
  ProfileMachine m;
  m.PutProfiles(kThree);
  m.Open();
  CPageProfileDlg* page = m.Page();
  const HWND list = page->m_List.m_hWnd;
  page->RefreshList();
  // Windows lets one window at a time be locked against drawing, and LockWindowUpdate fails while
  // another holds the lock. Success here therefore proves that the refresh let go of its own.
  ASSERT_TRUE(LockWindowUpdate(list));  // the refresh released its lock
  LockWindowUpdate(nullptr);

  // Another window holds the lock: the refresh still shows every row and
  // does not take that window's lock away.
  const HWND other = page->GetParent()->m_hWnd;
  ASSERT_TRUE(LockWindowUpdate(other));
  m.PutProfiles("[Office]\nSSID=4F6666696365\nSSID_inHex=1\n");
  page->RefreshList();
  EXPECT_EQ(m.ListText(), "Office|Office\n");
  // The failure is the proof wanted: the other window still holds its lock after the refresh. Once
  // that is released, the same call succeeds.
  EXPECT_FALSE(LockWindowUpdate(list));
  LockWindowUpdate(nullptr);
  EXPECT_TRUE(LockWindowUpdate(list));
  LockWindowUpdate(nullptr);
}
