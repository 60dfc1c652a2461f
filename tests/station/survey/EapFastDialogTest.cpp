// The EAP-FAST method's dialog that a connect from the site survey opens,
// held open by the user while the page it serves goes: the loss of the
// adapter or Exit. The dialog's answer reaches the connect only while its
// page lives; afterwards nothing is written where the page was, nothing is
// connected and the next page is free to connect again. Also: the dialog a
// profile made with Add To Profile opens, whose configuration the store
// takes whole or not at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/Disk.h"
#include "platform/sim/EapFastMethod.h"
#include "platform/sim/Paint.h"
#include "station/device/ProfileStore.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "tests/station/survey/SurveyConnectFixture.h"

using namespace corvina;
using surveytest::SurveyConnectFixture;

namespace {

const char kAir[] =
    "[network]\nssid=Office\nbssid=00:11:22:33:44:03\nchannel=36\nsignal=-60\nsecurity=wpa2\neap=fast\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-55\nsecurity=open\n";

class EapFastDialog : public SurveyConnectFixture {
 public:
  // The method is installed beside the utility; its dialog waits for the user.
  EapFastDialog()
      : SurveyConnectFixture(kAir, kvtest::DefaultCorvinaIni(), [](kvtest::Host& host) {
          auto& method = host.machine().Get<sim::EapFastMethod>();
          method.SetHeld(true);
          method.SetDialog(0, {0x5A, 0x01, 0x02});
        }) {}

  sim::EapFastMethod& Method() { return m_.host().machine().Get<sim::EapFastMethod>(); }
  HWND Dialog() { return m_.host().FindWindow(sim::EapFastMethod::kDialogTitle); }

  // Connect on Office, EAP-FAST on the 802.1X tab, OK: the method's dialog
  // opens and stays open.
  void OpenDialog() {
    Connect("Office");
    ASSERT_TRUE(PanelShown(PANEL_SECURITY_EDITOR));
    Click(TabStrip(), IDC_TAB_8021X);
    Menu(EapTab(), kEapMethodCommands[EAP_FAST]);
    EditorOk();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_THAT(m_.host().TextView(Dialog()), ::testing::HasSubstr("[1] button \"OK\""));
    ASSERT_EQ(Method().Calls().size(), 1u);
  }
  // The configuration the queued connect record carries.
  std::vector<BYTE> QueuedBlob() {
    return m_.Read([] {
      const _STATION_PROFILE* p = g_pCurrentProfile;
      if (!p || !p->EapConfigBlob || p->EapConfigBlobLen <= 0) return std::vector<BYTE>{};
      return std::vector<BYTE>(p->EapConfigBlob, p->EapConfigBlob + p->EapConfigBlobLen);
    });
  }
};

TEST_F(EapFastDialog, AnsweredWhileThePageLivesTheConnectCarriesTheConfiguration) {
  OpenDialog();
  // The main window waits for the dialog.
  EXPECT_FALSE(m_.Read([this] { return m_.Main()->IsWindowEnabled() != FALSE; }));
  m_.host().Click(Dialog(), IDOK);
  m_.host().RunFor(100);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(QueuedBlob(), (std::vector<BYTE>{0x5A, 0x01, 0x02}));
  EXPECT_EQ(m_.Read([this] { return m_.Survey()->m_pPending; }), nullptr);
  EXPECT_TRUE(m_.Read([this] { return m_.Main()->IsWindowEnabled() != FALSE; }));
  EXPECT_EQ(Method().Outstanding(), 0u);
}

TEST_F(EapFastDialog, AnsweredAfterTheAdapterWentNothingIsWrittenNorConnected) {
  OpenDialog();
  // The card is pulled: the monitor closes the main window and its pages.
  m_.adapter()->Unplug();
  m_.host().RunFor(2100);
  ASSERT_EQ(m_.Main(), nullptr);
  // The user answers the dialog that is still open. Without a record of its
  // own the dialog's thread would write into the page's freed connect record.
  ASSERT_NE(Dialog(), nullptr);
  m_.host().Click(Dialog(), IDOK);
  m_.host().RunFor(100);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(Method().Outstanding(), 0u);
  // The card comes back: the answer went with the page; nothing connects.
  m_.adapter()->Plug();
  m_.host().RunFor(4100);
  EXPECT_FALSE(m_.adapter()->associated());
  EXPECT_TRUE(QueuedBlob().empty());
  // A new main window: its survey page connects as any does.
  ASSERT_TRUE(m_.host().ClickTray("dblclick"));
  m_.host().RunFor(100);
  ASSERT_NE(m_.Main(), nullptr);
  m_.ClickTab(IDC_TAB_SITESURVEY);
  m_.host().RunFor(2100);
  Connect("Cafe");
  EXPECT_TRUE(Joined("Cafe"));
}

TEST_F(EapFastDialog, ExitWithTheDialogOpenEndsTheProgramAndTheDialogWithIt) {
  OpenDialog();
  sim::ChooseNextMenuItem(ID_TRAY_EXIT);
  ASSERT_TRUE(m_.host().ClickTray("rclick"));
  ASSERT_TRUE(m_.host().WaitForExit(m_.process(), 5000));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(m_.adapter()->associated());
}

}  // namespace

namespace {

// Add To Profile on a listed network, EAP-FAST on the profile editor's
// 802.1X tab and OK store the profile; the method's dialog then opens for
// its configuration, which is stored when the dialog is answered. A store
// that cannot take it (its blob file held open by another program, which
// refuses the rename; a full disk) leaves both files of the store as they
// were when the dialog opened, and the user is told.
TEST_F(EapFastDialog, AConfigurationTheStoreRefusesLeavesBothFilesAsTheyWereAndSaysSo) {
  sim::Disk& disk = m_.host().machine().Get<sim::Disk>();
  const std::string profiles = m_.Read([] { return GetProfileFileName(g_AdapterInstanceId, ROLE_PROF); });
  const std::string blobs = m_.Read([] { return GetProfileFileName(g_AdapterInstanceId, ROLE_PROF_BLOB); });
  // A stored profile with a configuration of its own: both files exist.
  ASSERT_TRUE(disk.WriteFile(profiles, "[Lab]\r\nSSID=4C6162\r\nSSID_inHex=1\r\nNetworkType=1\r\nAuthMode=6\r\n"
                                       "CipherMode=6\r\nUse8021X=1\r\nAuthenProtocol=3\r\nEapConfigBlobLen=2\r\n"));
  ASSERT_TRUE(disk.WriteFile(blobs, "<Lab>D4E5}"));
  struct Fault {
    const char* what;
    std::function<void()> apply, undo;
  };
  HANDLE held = INVALID_HANDLE_VALUE;
  const Fault faults[] = {
      {"the blob file held open",
       [&] {
         held = CreateFileA(blobs.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
         ASSERT_NE(held, INVALID_HANDLE_VALUE);
       },
       [&] { CloseHandle(held); }},
      {"a full disk", [&] { disk.SetFreeSpace(0); }, [&] { disk.SetFreeSpace(std::nullopt); }},
      {"nothing", [] {}, [] {}},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    AddToProfile("Office");
    CProfileEditorDlg* editor = ProfileEditor();
    Click(m_.Read([editor] { return editor->m_pTabDlg->m_hWnd; }), IDC_TAB_8021X);
    Menu(m_.Read([editor] { return editor->m_p8021X->m_hWnd; }), kEapMethodCommands[EAP_FAST]);
    const std::string name = m_.Read([editor] { return editor->m_pSystemConfig->m_ProfileName.str(); });
    Click(m_.PanelHwnd(PANEL_PROFILE_EDITOR), IDC_EDITOR_OK);
    m_.host().RunFor(100);
    ASSERT_NE(Dialog(), nullptr) << m_.StationMessage();
    const std::optional<std::string> profilesBefore = disk.ReadFile(profiles), blobsBefore = disk.ReadFile(blobs);
    ASSERT_TRUE(profilesBefore && blobsBefore);
    ASSERT_NE(profilesBefore->find("[" + name + "]"), std::string::npos);  // the profile itself is stored
    f.apply();
    m_.host().Click(Dialog(), IDOK);
    m_.host().RunFor(100);
    f.undo();
    if (std::string(f.what) == "nothing") {
      EXPECT_EQ(m_.StationMessage(), "<no message box>");
      EXPECT_EQ(*disk.ReadFile(blobs), "<Lab>D4E5}<" + name + ">5A0102}");
      EXPECT_NE(disk.ReadFile(profiles)->find("EapConfigBlobLen=3"), std::string::npos);
      continue;
    }
    EXPECT_EQ(m_.StationMessage(), "The profile cannot be saved.");
    m_.AnswerStationMessage();
    EXPECT_EQ(disk.ReadFile(profiles), profilesBefore);
    EXPECT_EQ(disk.ReadFile(blobs), blobsBefore);
    m_.ClickTab(IDC_TAB_SITESURVEY);
  }
}

}  // namespace
