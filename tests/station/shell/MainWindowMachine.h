// A machine with the station utility's files in place and the test's own
// thread acting as the utility's UI thread, with the hidden window's state
// and the main window built on it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/sim/Adapter.h"
#include "platform/sim/Registry.h"
#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"
#include "station/resources/MainDialogs.h"
#include "station/resources/Resources.h"
#include "station/shell/CorvinaApp.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/StripScroll.h"

namespace uitest {

class MainWindowMachine {
 public:
  explicit MainWindowMachine(const std::string& overlay = "", const std::string& ini = kvtest::DefaultCorvinaIni())
      : host_(overlay) {
    kvtest::RegisterCorvina(&corvina::CorvinaMain);
    // Keep the shipped English file the default machine carries.
    kvtest::InstallCorvinaFiles(host_, ini, "");
    sim::StartOptions o;
    o.currentDirectory = "C:\\Program Files\\Korvel";
    host_.AttachAs("Corvina", o);
    corvina::RegisterMainWindowResources();
    corvina::RegisterStationResources(nullptr);
    corvina::g_LangStrings.Load();
    corvina::g_bSmallScreen = corvina::DesktopIsSmall();
    corvina::g_bExpanded = 0;
    corvina::g_bRadioOn = 1;
    // As discovery finds the default machine's adapter: an Elvast chip.
    corvina::g_ChipKind = 6;
    corvina::g_bHtSettingSupported = 1;
    corvina::g_bFirstGenChip = 0;
    std::string classKey = sim::Adapters::ClassKeyPath(*host_.machine().Get<sim::Adapters>().First());
    if (classKey.rfind("HKLM\\", 0) == 0) classKey = classKey.substr(5);
    std::strncpy(corvina::g_AdapterClassKey, classKey.c_str(), sizeof(corvina::g_AdapterClassKey) - 1);
    corvina::CheckAdministrator();
    hide_ = std::make_unique<corvina::CHideDlg>();
    hide_->m_pRegistryProxy = new corvina::CRegistryProxy();
    corvina::g_pHideDlg = hide_.get();
  }

  ~MainWindowMachine() {
    CloseMain();
    corvina::g_pHideDlg = nullptr;
    hide_.reset();
    host_.Detach();
  }

  // Opens the main window as the hidden window does.
  corvina::CCorvinaDlg* OpenMain() {
    main_ = new corvina::CCorvinaDlg(nullptr);
    hide_->m_pMainDlg = main_;
    EXPECT_TRUE(main_->Create(corvina::IDD_MAIN, nullptr));
    main_->ShowWindow(SW_SHOW);
    host_.PumpFor(0);
    return main_;
  }

  void CloseMain() {
    if (!main_) return;
    hide_->m_pMainDlg = nullptr;
    delete main_;
    main_ = nullptr;
  }

  // Clicks a strip button the way a user does, scrolling the strip to it
  // first when it is out of sight: the click reaches the tab strip, which
  // hands command buttons on to the main window.
  void ClickTab(int id) {
    shelltest::ScrollStripTo(host_, main_->m_pTabDlg->m_hWnd, id, [this] { host_.PumpFor(0); });
    host_.Click(main_->m_pTabDlg->m_hWnd, id);
    host_.PumpFor(0);
  }

  // Where a strip button stands in the tab strip (client coordinates), or
  // {-1,-1,-1,-1} when it is hidden.
  RECT StripRect(int id) {
    CShadeButtonST* b = main_->TabButton(id);
    if (!b || !b->IsWindowVisible()) return RECT{-1, -1, -1, -1};
    RECT r = {};
    b->GetWindowRect(&r);
    main_->m_pTabDlg->ScreenToClient(&r);
    return r;
  }
  bool Visible(int id) { return StripRect(id).left >= 0; }
  bool Enabled(int id) { return main_->TabButton(id)->IsWindowEnabled() != FALSE; }

  void WriteHklm(const std::string& key, const std::string& name, const std::string& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
  }
  std::string ReadHklm(const std::string& key, const std::string& name) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    char buf[64] = {};
    DWORD size = sizeof(buf) - 1;
    DWORD type = 0;
    LSTATUS rc = RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? std::string(buf, size).c_str() : "<no value>";
  }

  kvtest::Host& host() { return host_; }
  corvina::CHideDlg& hide() { return *hide_; }
  corvina::CCorvinaDlg* main() { return main_; }

 private:
  kvtest::Host host_;
  std::unique_ptr<corvina::CHideDlg> hide_;
  corvina::CCorvinaDlg* main_ = nullptr;
};

constexpr const char* kSsoKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Korvel";

}  // namespace uitest
