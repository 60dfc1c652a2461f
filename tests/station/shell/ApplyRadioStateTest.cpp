// The hidden window's hardware-radio follow-up: the radio flag, the main
// window's radio button, the class key (only for a user who may change
// adapter settings) and a refill of the site survey.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/Disk.h"
#include "platform/sim/Process.h"
#include "platform/sim/Registry.h"
#include "station/survey/PageSiteSurveyDlg.h"
#include "tests/station/shell/MainWindowMachine.h"

using namespace corvina;
using uitest::MainWindowMachine;

TEST(ApplyRadioState, FollowsTheHardwareRadioField) {
  MainWindowMachine m;
  m.OpenMain();
  CShadeButtonST* button = m.main()->TabButton(IDC_TAB_RADIO);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(m.main()->m_pSiteSurveyPage, nullptr);

  struct Step {
    int hardwareOff;
    int radioOn;
    UINT bitmap;
    const char* classKey;
  };
  for (const Step& s : {Step{1, 0, IDB_RADIO_OFF, " 1"}, Step{0, 1, IDB_RADIO_ON, " 0"}}) {
    SCOPED_TRACE(s.hardwareOff);
    m.main()->m_pSiteSurveyPage->m_bRefillPending = 0;
    m.hide().m_bHardwareRadioOff = s.hardwareOff;
    m.hide().ApplyRadioState();
    EXPECT_EQ(g_bRadioOn, s.radioOn);
    if (!g_bSmallScreen) {
      EXPECT_EQ(button->m_nBitmapIn, s.bitmap);
    }
    CString text;
    button->GetWindowText(text);
    EXPECT_EQ(text.str(), (s.radioOn ? g_LangStrings.IDS_RADIOON : g_LangStrings.IDS_RADIOOFF).str());
    EXPECT_EQ(m.ReadHklm(g_AdapterClassKey, "Radio"), s.classKey);
    EXPECT_EQ(m.main()->m_pSiteSurveyPage->m_bRefillPending, 1);
  }
}

TEST(ApplyRadioState, StandardUserWithoutPermissionLeavesTheClassKeyAlone) {
  MainWindowMachine m;
  sim::CurrentProcess()->administrator = false;
  g_bAdministrator = 0;
  m.hide().m_pRegistryProxy->m_AllowStandardUserSetAdvance = 0;
  m.hide().m_bHardwareRadioOff = 1;
  m.hide().ApplyRadioState();  // no main window: only the flag and the key
  EXPECT_EQ(g_bRadioOn, 0);
  EXPECT_EQ(m.ReadHklm(g_AdapterClassKey, "Radio"), "<no value>");
}

TEST(ApplyRadioState, AStateTheClassKeyRefusesGoesToTheDebugLog) {
  // Mended: the hardware switch's write was dropped without a trace. No
  // user asked for it, so no one is shown a message.
  std::string ini = kvtest::DefaultCorvinaIni();
  ini.replace(ini.find("OpenFile=0"), 10, "OpenFile=1");
  MainWindowMachine m("", ini);
  sim::Disk& disk = m.host().machine().Get<sim::Disk>();
  const std::string before = disk.ReadFile("C:\\Corvina_test.txt").value_or("");
  m.host().machine().Get<sim::Registry>().DenyWrites("HKLM\\" + std::string(g_AdapterClassKey));
  m.hide().m_bHardwareRadioOff = 1;
  m.hide().ApplyRadioState();
  EXPECT_EQ(g_bRadioOn, 0);
  EXPECT_EQ(m.ReadHklm(g_AdapterClassKey, "Radio"), "<no value>");
  EXPECT_EQ(disk.ReadFile("C:\\Corvina_test.txt").value_or(""),
            before + "RegSetValueEx REGSTR_RADIO ' 1' failed\r\n");
}
