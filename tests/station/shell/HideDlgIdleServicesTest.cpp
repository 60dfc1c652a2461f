// The hidden window's services that nothing calls on its own: the 802.11n
// test switch copied into the class key, and the sign-on check that opens
// the expanded main window; and the run's class-key view after a start.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/Registry.h"
#include "tests/station/shell/MainWindowMachine.h"
#include "tests/station/shell/ShellMachine.h"

namespace {

std::string IniWithTGn(const char* value) {
  std::string ini = kvtest::DefaultCorvinaIni();
  const std::string anchor = "OpenFile=0\r\n";
  if (value) ini.insert(ini.find(anchor) + anchor.size(), std::string("TGnWiFiTest=") + value + "\r\n");
  return ini;
}

std::string ClassKeyValue(uitest::MainWindowMachine& m, const char* name) {
  auto v = m.host().machine().Get<sim::Registry>().GetValue(std::string("HKLM\\") + corvina::g_AdapterClassKey, name);
  return v ? std::string(v->data.begin(), v->data.end()) : "<missing>";
}

TEST(HideDlgIdleServices, TGnWifiTestIsOneOnlyForExactlyOne) {
  struct Case {
    const char* ini;  // null: the key is absent
    const char* written;
  };
  for (const Case& c : {Case{"1", "1"}, Case{"01", "0"}, Case{"1.0", "0"}, Case{"2", "0"}, Case{nullptr, "0"}}) {
    uitest::MainWindowMachine m("", IniWithTGn(c.ini));
    m.hide().WriteTGnWifiTest();
    // Written without its terminating zero.
    EXPECT_EQ(ClassKeyValue(m, "TGnWifiTest"), c.written) << (c.ini ? c.ini : "(absent)");
  }
}

TEST(HideDlgIdleServices, TGnWifiTestNeedsHtSettings) {
  uitest::MainWindowMachine m("", IniWithTGn("1"));
  corvina::g_bHtSettingSupported = 0;
  m.hide().WriteTGnWifiTest();
  EXPECT_EQ(ClassKeyValue(m, "TGnWifiTest"), "<missing>");
  corvina::g_bHtSettingSupported = 1;
}

class SsoPrompt : public ::testing::Test {
 protected:
  void Sso(uitest::MainWindowMachine& m, const char* enable, const char* saved) {
    if (enable) m.WriteHklm(uitest::kSsoKey, "SSOEnable", enable);
    if (saved) {
      // As the sign-on page stores it: 256 bytes, the text and zero padding.
      std::string padded(saved);
      padded.resize(256, '\0');
      m.host().machine().Get<sim::Registry>().SetValue(std::string("HKLM\\") + uitest::kSsoKey, "SavedPassword",
                                                        REG_SZ, padded.data(), padded.size());
    }
  }
};

TEST_F(SsoPrompt, PromptAtLogonOpensTheMainWindowExpanded) {
  uitest::MainWindowMachine m;
  m.hide().m_bAdapterPresent = 1;
  Sso(m, "1", "2");
  EXPECT_EQ(m.hide().CheckSsoPrompt(), 0);
  m.host().PumpFor(0);
  HWND main = m.host().FindWindow("Korvel Wireless Utility");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(corvina::g_bExpanded, 1);
  // With the window open a second check leaves it as it is: the same
  // window, still unfolded.
  EXPECT_EQ(m.hide().CheckSsoPrompt(), 0);
  m.host().PumpFor(0);
  EXPECT_EQ(m.host().FindWindow("Korvel Wireless Utility"), main);
  EXPECT_EQ(corvina::g_bExpanded, 1);
}

TEST_F(SsoPrompt, AnythingElseOpensNothing) {
  struct Case {
    const char* enable;
    const char* saved;
  };
  for (const Case& c : {Case{nullptr, nullptr}, Case{"1", "1"}, Case{"1", "0"}, Case{"0", "2"}, Case{"1", nullptr},
                        Case{"1", "22"}}) {
    uitest::MainWindowMachine m;
    m.hide().m_bAdapterPresent = 1;
    Sso(m, c.enable, c.saved);
    EXPECT_EQ(m.hide().CheckSsoPrompt(), 0);
    m.host().PumpFor(0);
    EXPECT_EQ(m.host().FindWindow("Korvel Wireless Utility"), nullptr)
        << (c.enable ? c.enable : "-") << "/" << (c.saved ? c.saved : "-");
  }
}

TEST(ClassKeyRun, StartUpShowsTheClassKeyReadAndTheChannelRepaired) {
  shelltest::ShellMachine m;
  kvtest::AddCorvinaTopics(m.host());
  auto p = m.Start("-s");
  m.host().RunFor(2500);
  const std::string view = m.host().Describe("classkey");
  EXPECT_NE(view.find("NetCfgInstanceId = \"{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}\"\n"), std::string::npos) << view;
  EXPECT_NE(view.find("Radio = \" 0\"   (written; was missing)"), std::string::npos) << view;
  EXPECT_NE(view.find("Channel = \"1\"   (written; was missing)"), std::string::npos) << view;
}

}  // namespace
