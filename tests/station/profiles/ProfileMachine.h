// A machine with the station utility's main window open on the test's own
// thread, a profile store for one adapter and a user who answers the
// utility's message boxes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/Disk.h"
#include "platform/sim/FileChooser.h"
#include "platform/sim/UserInput.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageClientCertificationDlg.h"
#include "station/profiles/PageEAPFastDlg.h"
#include "station/profiles/PageNamePasswordDlg.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/profiles/PageProfileSSODlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "tests/station/shell/MainWindowMachine.h"

namespace proftest {

constexpr const char* kFolder = "C:\\Program Files\\Korvel\\";
constexpr const char* kBase = "{B1E2-0001}";

inline CString Folder() { return CString(kFolder); }

// The station utility's message box (ShowMessageBox), answered by the user
// on the machine's clock while it is up.
class BoxUser {
 public:
  explicit BoxUser(kvtest::Host& host) : host_(host) {}
  // Every box the utility shows is read and answered with a click on its OK
  // (or with Escape, the user's cancel, when `ok` is false).
  void Answer(bool ok) {
    ok_ = ok;
    if (Self() != this) prev_ = Self();
    Self() = this;
    if (!timer_) timer_ = ::SetTimer(nullptr, 0, 50, &Tick);
  }
  ~BoxUser() {
    if (Self() == this) Self() = prev_;
  }
  std::vector<std::string> texts;

 private:
  static BoxUser*& Self() {
    static BoxUser* self = nullptr;
    return self;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    BoxUser* self = Self();
    if (!self) return;
    HWND box = ::FindWindowA(nullptr, "Brisa 802.11N Wireless Utility");
    if (!box || !::IsWindowVisible(box)) return;
    char text[512] = {};
    ::GetDlgItemTextA(box, 3216, text, sizeof text);
    self->texts.push_back(text);
    if (self->ok_)
      self->host_.Click(box, IDOK);
    else
      self->host_.Key(box, VK_ESCAPE);
  }
  kvtest::Host& host_;
  bool ok_ = true;
  UINT_PTR timer_ = 0;
  BoxUser* prev_ = nullptr;
};

class ProfileMachine {
 public:
  // `encrypted`: secrets go through the transform, as the shipped setting
  // has it; the tests that do not read them from the file turn it off.
  explicit ProfileMachine(const std::string& overlay = "", const std::string& ini = kvtest::DefaultCorvinaIni(),
                          int encrypted = 0)
      : m_(overlay, ini), encryptedBefore_(corvina::g_bProfileSecretsEncrypted), boxes_(m_.host()) {
    disk().MakeDirectories("C:\\Program Files\\Korvel");
    corvina::g_pfnGetSettingsFolder = &Folder;
    std::snprintf(corvina::g_AdapterInstanceId, sizeof corvina::g_AdapterInstanceId, "%s", kBase);
    corvina::g_bProfileSecretsEncrypted = encrypted;
    corvina::g_bWpaSupported = 1;
    corvina::g_bAdministrator = 1;
    // The program reads at start-up whether passwords may be shown.
    m_.hide().ReadShowPassword();
    disk().MakeDirectories("C:\\Data");
    boxes_.Answer(true);
  }
  ~ProfileMachine() {
    m_.CloseMain();
    corvina::g_pfnGetSettingsFolder = nullptr;
    corvina::g_AdapterInstanceId[0] = '\0';
    corvina::g_bProfileSecretsEncrypted = encryptedBefore_;
  }

  corvina::CCorvinaDlg* Open() { return m_.OpenMain(); }
  corvina::CPageProfileDlg* Page() { return m_.main()->m_pProfilePage; }

  sim::Disk& disk() { return m_.host().machine().Get<sim::Disk>(); }
  kvtest::Host& host() { return m_.host(); }
  uitest::MainWindowMachine& ui() { return m_; }
  // The texts of the utility's message boxes so far (answered with OK
  // unless a test's own BoxUser answers them).
  std::vector<std::string>& boxes() { return boxes_.texts; }

  std::string File(int role) { return corvina::GetProfileFileName(kBase, role); }
  void PutProfiles(const std::string& text) { ASSERT_TRUE(disk().WriteFile(File(corvina::ROLE_PROF), text)); }
  std::string Get(int role, const char* section, const char* key) {
    char out[256] = {};
    corvina::ProfileGetString(kBase, role, section, key, out, sizeof out);
    return out;
  }

  // A click on a control of a window, as the user makes it.
  void Click(CWnd* window, int id) {
    host().Click(window->m_hWnd, id);
    host().PumpFor(0);
  }
  void Command(CWnd* window, int id) {
    host().Command(window->m_hWnd, id);
    host().PumpFor(0);
  }
  // A user's typing over what a field of a window shows (its text selected
  // first); nothing typed clears it, as a Backspace over the selection does.
  void TypeOver(CWnd* window, int id, const std::string& text) {
    host().TypeOver(::GetDlgItem(window->m_hWnd, id), text.empty() ? std::string("\b") : text);
    host().PumpFor(0);
  }
  // A click on the button of a profile editor page's tab (and the 802.1X
  // tab's sub-tab) when the page is not in front.
  void ShowEditorPage(CWnd* page) {
    if (page->IsWindowVisible()) return;
    auto* editor = static_cast<corvina::CProfileEditorDlg*>(ui().main()->Panel(corvina::PANEL_PROFILE_EDITOR));
    const corvina::CSecurityTabs& tabs = editor->m_Tabs;
    auto press = [this](CWnd* button) { Click(button->GetParent(), button->GetDlgCtrlID()); };
    const std::pair<CWnd*, CWnd*> top[] = {{tabs.sysConfig, tabs.sysConfigButton},
                                           {tabs.auth, tabs.authButton},
                                           {tabs.eap, tabs.eapButton},
                                           {tabs.wapi, tabs.wapiButton}};
    for (const auto& [shown, button] : top)
      if (shown == page) return press(button);
    corvina::CPage8021XDlg* eap = tabs.eap;
    const CWnd* subPages[] = {eap->m_pCredentials, eap->m_pEapFast, eap->m_pClientCert, eap->m_pServerCert,
                              eap->m_pSso};
    for (int sub = 0; sub < 5; ++sub)
      if (subPages[sub] == page) {
        ShowEditorPage(eap);
        return press(eap->m_pSubButtons[sub]);
      }
    ADD_FAILURE() << "no tab of the profile editor shows this page";
  }
  void PlanFile(const std::string& path) { host().machine().Get<sim::FileChooser>().Plan(path); }
  std::vector<sim::FileChooser::Shown> FileDialogs() { return host().machine().Get<sim::FileChooser>().Dialogs(); }

  // What the list shows: one line per row, "name|ssid".
  std::string ListText() {
    CQuickList& list = Page()->m_List;
    std::string out;
    for (int i = 0; i < list.GetItemCount(); ++i)
      out += list.GetItemText(i, 1).str() + "|" + list.GetItemText(i, 2).str() + "\n";
    return out;
  }
  void SelectRow(int row) {
    host().ClickRow(Page()->m_List.m_hWnd, row, 1);
    host().PumpFor(0);
  }
  std::string Text(CWnd* window, int id) {
    char text[512] = {};
    ::GetDlgItemTextA(window->m_hWnd, id, text, sizeof text);
    return text;
  }
  bool Enabled(CWnd* window, int id) { return ::IsWindowEnabled(::GetDlgItem(window->m_hWnd, id)) != FALSE; }
  bool Visible(CWnd* window, int id) { return ::IsWindowVisible(::GetDlgItem(window->m_hWnd, id)) != FALSE; }

 private:
  uitest::MainWindowMachine m_;
  int encryptedBefore_;
  BoxUser boxes_;
};

}  // namespace proftest
