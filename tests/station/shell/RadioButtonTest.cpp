// The main window's radio button in the running station utility: the click
// switches the adapter's software radio through Native WiFi, records the
// state in the class key, and turning the radio on brings a scan of the
// simulated air back to the hidden window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Wlan.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/WlanNotify.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/ShellMachine.h"

using shelltest::ShellMachine;

namespace {

const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=open\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n";

std::string IniWith(const std::string& account, const std::string& advance) {
  std::string ini = kvtest::DefaultCorvinaIni();
  using Addition = std::pair<std::string, std::string>;
  for (auto [section, add] : {Addition{"[Account]\r\n", account}, Addition{"[Advance]\r\n", advance}}) {
    const size_t at = ini.find(section);
    ini.insert(at + section.size(), add);
  }
  return ini;
}

class RadioButton : public ::testing::Test {
 protected:
  explicit RadioButton(int administrator = 1, const std::string& advance = "", bool classKeyLocked = false)
      : m_(kAir, IniWith("WarningMessageForGenUser=0\r\n", advance)) {
    if (classKeyLocked) {
      m_.disk().WriteFile(kvtest::kCorvinaEnglish, kvtest::DefaultCorvinaEnglish() +
                                                       "IDS_REGISTRYFAIL=The settings could not be written.\r\n");
      m_.registry().DenyWrites(m_.classKey());
    }
    sim::StartOptions o = ShellMachine::WithExeFolder();
    o.administrator = administrator;
    p_ = m_.Start("", o);
  }

  // A user's click on the radio button of the open main window.
  void ClickRadio() {
    HWND strip = m_.Read(p_, [] {
      corvina::CCorvinaDlg* main = corvina::g_pHideDlg ? corvina::g_pHideDlg->m_pMainDlg : nullptr;
      return main && main->m_pTabDlg ? main->m_pTabDlg->m_hWnd : HWND{};
    });
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(m_.host().Click(strip, corvina::IDC_TAB_RADIO));
    m_.host().RunFor(50);
  }

  std::string IfaceKey() {
    GUID guid{};
    EXPECT_TRUE(sim::ParseGuid(m_.adapter()->config().instanceId, &guid));
    return sim::GuidText(guid);
  }
  // The software radio as the Native WiFi service holds it.
  bool ServiceRadioOn() {
    return m_.host().machine().Get<sim::WlanService>().With(
        IfaceKey(), [](sim::WlanService::IfaceState& s) { return s.softwareRadioOn; });
  }
  size_t ServiceLastScanSize() {
    return m_.host().machine().Get<sim::WlanService>().With(
        IfaceKey(), [](sim::WlanService::IfaceState& s) { return s.lastScan.size(); });
  }
  void ForgetServiceScan() {
    m_.host().machine().Get<sim::WlanService>().With(IfaceKey(), [](sim::WlanService::IfaceState& s) {
      s.lastScan.clear();
    });
  }
  // The class key's Radio value as the utility's own process reads it.
  std::string ClassKeyRadio() {
    return m_.Read(p_, [] {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, corvina::g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string("<no key>");
      char text[32] = {};
      DWORD size = sizeof(text) - 1;
      LSTATUS rc = RegQueryValueExA(key, "Radio", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
      RegCloseKey(key);
      return rc == ERROR_SUCCESS ? std::string(text, size) : std::string("<no value>");
    });
  }
  int RadioFlag() { return m_.Read(p_, [] { return corvina::g_bRadioOn; }); }
  int ScanPending() { return m_.Read(p_, [] { return corvina::g_bScanPending; }); }
  size_t StagingCount() {
    ULONG count = 0;
    std::vector<BYTE> copy(corvina::kScanBufferSize, 0);
    corvina::CopyScanStaging(copy.data(), corvina::kScanBufferSize);
    std::memcpy(&count, copy.data(), sizeof(count));
    return count;
  }

  ShellMachine m_;
  kvtest::ProcessRef p_;
};

// A class key whose permissions let no one change it, as an administrator
// can lock it.
class RadioButtonLockedClassKey : public RadioButton {
 protected:
  RadioButtonLockedClassKey() : RadioButton(1, "", true) {}
};

class RadioButtonStandardUser : public RadioButton {
 protected:
  RadioButtonStandardUser() : RadioButton(0, "AllowStandardUserSetAdvance=0\r\n") {}
};

}  // namespace

TEST_F(RadioButton, ClickSwitchesTheAdapterRadioAndTheClassKey) {
  ASSERT_EQ(RadioFlag(), 1);
  ASSERT_TRUE(ServiceRadioOn());

  ClickRadio();
  EXPECT_EQ(RadioFlag(), 0);
  EXPECT_FALSE(ServiceRadioOn()) << "Native WiFi's software radio stayed on";
  EXPECT_EQ(ClassKeyRadio(), " 1");

  ClickRadio();
  EXPECT_EQ(RadioFlag(), 1);
  EXPECT_TRUE(ServiceRadioOn());
  EXPECT_EQ(ClassKeyRadio(), " 0");
}

TEST_F(RadioButtonLockedClassKey, TheRadioSwitchesAndTheUserHearsTheStateWasNotStored) {
  // Mended: the state the class key refused came back at the next start
  // without a word.
  const std::string before = ClassKeyRadio();
  ClickRadio();
  HWND box = m_.host().FindWindow("Brisa 802.11N Wireless Utility");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(m_.host().TextView(box).find("The settings could not be written."), std::string::npos);
  ASSERT_TRUE(m_.host().Click(box, IDOK));
  m_.host().RunFor(50);
  EXPECT_EQ(RadioFlag(), 0);
  EXPECT_FALSE(ServiceRadioOn()) << "the radio went off all the same";
  EXPECT_EQ(ClassKeyRadio(), before);
}

TEST_F(RadioButton, TurningTheRadioOnScansTheAirAndTheResultReachesTheHiddenWindow) {
  ClickRadio();  // off: the lists are emptied
  ASSERT_EQ(StagingCount(), 0u);
  ForgetServiceScan();

  ClickRadio();  // on
  EXPECT_EQ(ServiceLastScanSize(), 2u) << "no scan reached the air";
  // UM_SCAN_READY ended the pending scan at the hidden window, with the
  // networks in the worker's staging list.
  EXPECT_EQ(ScanPending(), 0);
  EXPECT_EQ(StagingCount(), 2u);
}

TEST_F(RadioButton, RadioOffScanFailsAndLeavesNothingPending) {
  ClickRadio();
  EXPECT_EQ(ScanPending(), 0);
  EXPECT_EQ(StagingCount(), 0u);
}

TEST_F(RadioButtonStandardUser, RadioChangesButTheClassKeyIsNotWritten) {
  ClickRadio();
  EXPECT_EQ(RadioFlag(), 0);
  EXPECT_FALSE(ServiceRadioOn());
  EXPECT_EQ(ClassKeyRadio(), "<no value>");
}
