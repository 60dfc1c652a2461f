// Two services of the hidden window that no start-up step, timer or page
// calls: the 802.11n test switch copied from the program ini into the class
// key, and the single-sign-on check that opens the expanded main window
// when sign-on is set to ask for the password at logon.
#include <cstdio>
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/IniReader.h"

namespace corvina {

namespace {

constexpr const char kSsoKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Korvel";

void Trace(const char* format, const char* arg) {
  char text[512];
  std::snprintf(text, sizeof text, format, arg);
  TRACE("%s", text);
}

// Reads a REG_SZ of the sign-on key into a 256-byte buffer that always ends
// in a zero; false when it cannot be read.
bool QuerySsoText(CRegistryProxy& proxy, HKEY key, const char* name, char (&out)[257]) {
  std::memset(out, 0, sizeof out);
  DWORD size = 256;
  if (proxy.QueryValue(key, name, nullptr, reinterpret_cast<BYTE*>(out), &size, 1) != ERROR_SUCCESS) {
    std::memset(out, 0, sizeof out);
    Trace("%s", "RegQueryValueEx 'REGSTR_SSO_ENABLE' failed\n");
    return false;
  }
  return true;
}

}  // namespace

void CHideDlg::WriteTGnWifiTest() {
  if (g_bHtSettingSupported != 1 || !m_pRegistryProxy) return;
  char ini[256] = {};
  ReadIniString("Advance", "TGnWiFiTest", "0", ini);
  const char* value = std::strcmp(ini, "1") == 0 ? "1" : "0";
  CRegistryProxy& proxy = *m_pRegistryProxy;
  HKEY key = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    Trace("RegOpenKeyEx '%s' failed\n", g_AdapterClassKey);
    return;
  }
  if (proxy.SetValue(key, "TGnWifiTest", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), 1, g_AdapterClassKey,
                     HKEY_LOCAL_MACHINE, 1) != ERROR_SUCCESS)
    Trace("RegSetValueEx REGSTR_TX_BURST '%s' failed\n", value);
  proxy.CloseKey(key);
}

int CHideDlg::CheckSsoPrompt() {
  if (!m_pRegistryProxy) return 0;
  CRegistryProxy& proxy = *m_pRegistryProxy;
  HKEY key = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_READ, &key) != ERROR_SUCCESS || !key) {
    Trace("RegOpenKeyEx '%s' failed\n", kSsoKey);
    return 0;
  }
  char enable[257];
  char saved[257];
  const bool prompt = QuerySsoText(proxy, key, "SSOEnable", enable) && std::strcmp(enable, "1") == 0 &&
                      QuerySsoText(proxy, key, "SavedPassword", saved) && std::strcmp(saved, "2") == 0;
  proxy.CloseKey(key);
  // An open main window (shown or only created and hidden) is left as the
  // user has it; opening it again would fold it up.
  const bool mainOpen = IsMainDlgOpen() || (m_pMainDlg && ::IsWindow(m_pMainDlg->m_hWnd) &&
                                            ::IsWindowVisible(m_pMainDlg->m_hWnd));
  if (prompt && !mainOpen) {
    ShowMainWindow();
    if (m_pMainDlg && ::IsWindow(m_pMainDlg->m_hWnd)) {
      g_bExpanded = 0;
      m_pMainDlg->OnBtnMore();
    }
  }
  return 0;
}

}  // namespace corvina
