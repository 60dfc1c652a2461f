// The hidden window's tray icon, its launch and exit commands and the
// hand-back of the adapter to station mode.
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/resources/Resources.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

constexpr UINT kTrayIconId = 131;
constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

const CString& TrayText(UINT iconId) {
  switch (iconId) {
    case IDI_TRAY_GOOD: return g_LangStrings.IDS_KORVEL_GOOD;
    case IDI_TRAY_NORMAL: return g_LangStrings.IDS_KORVEL_NORMAL;
    case IDI_TRAY_WEAK: return g_LangStrings.IDS_KORVEL_WEAK;
    case IDI_TRAY_NOTEXIST: return g_LangStrings.IDS_KORVEL_NOTEXIST;
    case IDI_TRAY_WEP_ERROR: return g_LangStrings.IDS_KORVEL_WEP_ERROR;
    default: return g_LangStrings.IDS_KORVEL_LOST;
  }
}

}  // namespace

CString CHideDlg::TrayTooltip(UINT iconId) const {
  CString text;
  if (iconId == IDI_TRAY_WEP_ERROR) {
    text.Format(TrayText(iconId), static_cast<LPCSTR>(g_LangStrings.IDS_WEPERROR));
  } else {
    ULONG length = g_CurrentSsid.SsidLength <= 32 ? g_CurrentSsid.SsidLength : 32;
    CString ssid(reinterpret_cast<const char*>(g_CurrentSsid.Ssid), static_cast<int>(length));
    text.Format(TrayText(iconId), static_cast<LPCSTR>(ssid));
  }
  // The tooltip is formatted once more: escape what the SSID brought in so
  // that it shows literally.
  text.Replace("&", "&&&");
  text.Replace("%", "%%");
  CString tip;
  tip.Format(text);
  return tip;
}

namespace {

void FillIconData(NOTIFYICONDATAA* nid, HWND owner, UINT iconId, const CString& tip) {
  std::memset(nid, 0, sizeof(*nid));
  nid->cbSize = sizeof(*nid);
  nid->hWnd = owner;
  nid->uID = kTrayIconId;
  nid->uFlags = kTrayFlags;
  nid->uCallbackMessage = UM_TRAY_NOTIFY;
  nid->hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(iconId));
  // Long language texts with long SSIDs are cut to the tooltip field.
  size_t n = static_cast<size_t>(tip.GetLength());
  if (n >= sizeof(nid->szTip)) n = sizeof(nid->szTip) - 1;
  std::memcpy(nid->szTip, static_cast<LPCSTR>(tip), n);
  nid->szTip[n] = '\0';
}

}  // namespace

BOOL CHideDlg::AddTrayIcon() {
  UINT icon = m_bAdapterPresent ? IDI_TRAY_LOST : IDI_TRAY_NOTEXIST;
  NOTIFYICONDATAA nid;
  FillIconData(&nid, m_hWnd, icon, TrayTooltip(icon));
  BOOL ok = Shell_NotifyIconA(NIM_ADD, &nid);
  if (ok == 1) m_bTrayIconPresent = 1;
  return ok;
}

BOOL CHideDlg::UpdateTrayIcon(UINT iconId) {
  NOTIFYICONDATAA nid;
  FillIconData(&nid, m_hWnd, iconId, TrayTooltip(iconId));
  BOOL ok = Shell_NotifyIconA(NIM_MODIFY, &nid);
  if (!ok) {
    // The shell may have restarted and forgotten the icon.
    Shell_NotifyIconA(NIM_DELETE, &nid);
    ok = Shell_NotifyIconA(NIM_ADD, &nid);
    if (ok) m_bTrayIconPresent = 1;
  }
  if (IsMainDlgOpen())
    m_pMainDlg->SendMessage(WM_SETICON, 0 /* ICON_SMALL */, reinterpret_cast<LPARAM>(nid.hIcon));
  return ok;
}

BOOL CHideDlg::DeleteTrayIcon() {
  NOTIFYICONDATAA nid;
  std::memset(&nid, 0, sizeof(nid));
  nid.cbSize = sizeof(nid);
  nid.hWnd = m_hWnd;
  nid.uID = kTrayIconId;
  BOOL ok = Shell_NotifyIconA(NIM_DELETE, &nid);
  if (ok == 1) m_bTrayIconPresent = 0;
  return ok;
}

LRESULT CHideDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
  if (IsBusy()) return 0;
  if (lParam == WM_LBUTTONDBLCLK) {
    if (m_bAdapterPresent && IsAdapterPresent()) ShowMainWindow();
  } else if (lParam == WM_RBUTTONDOWN) {
    ShowTrayMenu();
  }
  return 0;
}

void CHideDlg::OnTrayLaunch() {
  if (IsBusy()) return;
  if (m_bAdapterPresent && IsAdapterPresent()) ShowMainWindow();
}

void CHideDlg::ShowMainWindow() {
  if (IsBusy()) return;
  if (!m_bAdapterPresent) {
    ShowMessageWhileBusy(g_LangStrings.IDS_DRIVER_NOTOK);
    return;
  }
  if (m_pMainDlg && !::IsWindow(m_pMainDlg->m_hWnd)) {
    delete m_pMainDlg;
    m_pMainDlg = nullptr;
  }
  if (!m_pMainDlg) {
    m_pMainDlg = new CCorvinaDlg(this);
    if (!m_pMainDlg->Create(IDD_MAIN, this)) {
      delete m_pMainDlg;
      m_pMainDlg = nullptr;
      return;
    }
  }
  // A window that is there but hidden (ended like a modal dialog) is the
  // one the user asks for: it comes back as it was.
  if (!::IsWindowVisible(m_pMainDlg->m_hWnd)) m_pMainDlg->ShowWindow(SW_SHOW);
  KillTimer(TIMER_MAIN_WINDOW);
  SetTimer(TIMER_MAIN_WINDOW, 200, nullptr);
  // The More/Less handler toggles the flag, so the window opens collapsed.
  g_bExpanded = 1;
  m_pMainDlg->OnBtnMore();
  ::SetForegroundWindow(m_pMainDlg->m_hWnd);
}

void CHideDlg::ShowMessageWhileBusy(const CString& text) {
  m_bBusy = 1;
  ShowMessageBox(text);
  m_bBusy = 0;
}

void CHideDlg::CloseMainWindow() {
  DestroyMainWindow();
  if (m_MessageBox.m_hWnd && ::IsWindow(m_MessageBox.m_hWnd)) m_MessageBox.DestroyWindow();
}

void CHideDlg::DestroyMainWindow() {
  // A second close while the first is still tearing the window down (a
  // message its pages pump on the way) leaves the object to the first.
  if (m_pMainDlg && !g_bMainDlgClosing) {
    g_bMainDlgClosing = 1;
    CCorvinaDlg* main = m_pMainDlg;
    m_pMainDlg = nullptr;
    // The main window's destruction takes its pages and their sub-pages.
    if (::IsWindow(main->m_hWnd)) main->DestroyWindow();
    delete main;
    g_bMainDlgClosing = 0;
    KillTimer(TIMER_MAIN_WINDOW);
  }
}

void CHideDlg::OnTrayExit() {
  if (IsBusy()) return;
  // The station's values are saved for the next start while the user can
  // still be told that they could not be. A user who may not change the
  // adapter's settings changed none of them: nothing of theirs is lost, and
  // nothing is said.
  if (!m_bKeepStationDefaults && m_pRegistryProxy && g_AdapterClassKey[0]) {
    m_bKeepStationDefaults = 1;
    if (!CopyClassKeyToDefault(*m_pRegistryProxy) && m_pRegistryProxy->MayUseService())
      ShowMessageWhileBusy(g_LangStrings.IDS_REGISTRYFAIL);
  }
  g_bExiting = 1;
  CloseMainWindow();
  DeleteTrayIcon();
  for (UINT_PTR id = 0; id <= 13; ++id) KillTimer(id);
  EndDialog(1);
}

namespace {

BOOL CALLBACK SweepToolbar(HWND child, LPARAM) {
  char className[64] = {};
  GetClassNameA(child, className, sizeof(className));
  if (std::strcmp(className, "ToolbarWindow32") != 0) return TRUE;
  // Moving the pointer over the icons makes the shell drop those of ended
  // programs.
  RECT client = {};
  GetClientRect(child, &client);
  for (int x = 1; x < client.right; ++x) PostMessageA(child, WM_MOUSEMOVE, 0, MAKELPARAM(x, 1));
  return FALSE;
}

}  // namespace

void SweepTrayIcons() {
  if (HWND tray = FindWindowA("Shell_TrayWnd", nullptr)) EnumChildWindows(tray, &SweepToolbar, 0);
}

void CHideDlg::SwitchBackToStationMode() {
  HKEY key = nullptr;
  if (m_pRegistryProxy &&
      m_pRegistryProxy->OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    m_pRegistryProxy->SetValue(key, "OpMode", REG_SZ, reinterpret_cast<const BYTE*>("0"), 1, g_AdapterClassKey,
                               HKEY_LOCAL_MACHINE, TRUE);
    m_pRegistryProxy->CloseKey(key);
  }
  DWORD mode = 0;
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_OP_MODE, &mode, sizeof(mode), &returned, 3);
  RunSwapper("OFF");
}

}  // namespace corvina
