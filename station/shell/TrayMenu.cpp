// The tray icon's menu and the hand-over of the adapter to the soft-AP
// utility through the swapper.
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/OsHelpers.h"
#include "station/device/WlanProfileManager.h"
#include "station/resources/Resources.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

// Whether a program of the suite sits in the executable's folder and opens
// for reading.
bool OpensBesideExecutable(const char* fileName) {
  char path[MAX_PATH] = {};
  if (!PathBesideExecutable(fileName, path, sizeof path)) return false;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool IsMessageBoxOpen(const CMessageBoxDlg& box) { return box.m_hWnd && ::IsWindow(box.m_hWnd); }

}  // namespace

void RunSwapper(const char* direction) {
  // The swapper ships beside the executable; it is run from there only.
  char swapper[MAX_PATH] = {};
  if (!PathBesideExecutable("KvSwap.exe", swapper, sizeof swapper)) return;
  CString command;
  command.Format("\"%s\" %s Corvina Belvane \"Brisa 802.11N Wireless\" \"Brisa 802.11N Wireless Utility\" \"%s\"",
                 swapper, direction, g_AdapterHardwareId);
  // Nothing is reported when it does not start: the utility has already
  // ended its loop (or carries on in station mode).
  WinExec(command, SW_MINIMIZE);
}

BOOL CHideDlg::CanSwitchToApMode() const {
  return OpensBesideExecutable("Belvane.exe") && OpensBesideExecutable("KvSwap.exe") && g_ChipKind >= 4 &&
                 g_ChipKind <= 10 && m_bAdapterPresent && g_bAdministrator
             ? TRUE
             : FALSE;
}

void CHideDlg::SetTrayMenuTexts(CIconMenu* menu, UINT menuId) {
  if (!menu->LoadMenu(menuId)) return;
  menu->SetItemText(ID_TRAY_LAUNCH, g_LangStrings.IDS_TRAY_LAUNCH);
  menu->SetItemText(ID_TRAY_EXIT, g_LangStrings.IDS_TRAY_EXIT);
  if (menuId == IDM_TRAY_WITH_AP) {
    menu->SetItemText(ID_TRAY_SWITCH_AP_MODE, g_LangStrings.IDS_TRAY_SWITCH_AP_MODE);
    const UINT state = IsMessageBoxOpen(m_MessageBox) ? MF_GRAYED | MF_DISABLED : MF_ENABLED;
    menu->EnableMenuItem(ID_TRAY_SWITCH_AP_MODE, MF_BYCOMMAND | state);
  }
}

void CHideDlg::ShowTrayMenu() {
  const UINT menuId = CanSwitchToApMode() ? IDM_TRAY_WITH_AP : IDM_TRAY;
  // Drawn by the menu kit: the hidden window, the menu's owner, passes the
  // kit its measuring and drawing.
  CIconMenu menu;
  SetTrayMenuTexts(&menu, menuId);
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  ::SetForegroundWindow(m_hWnd);
  ::TrackPopupMenu(popup->m_hMenu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr);
  menu.DestroyMenu();
}

void CHideDlg::OnSwitchToApMode() {
  // The command is checked where it is handled: the menu greys or leaves
  // out the item, but a posted command comes from anywhere.
  if (IsBusy() || IsMessageBoxOpen(m_MessageBox) || !CanSwitchToApMode()) return;

  if (IsSecondStationRunning() == 1) {
    ShowMessageBox(g_LangStrings.IDS_SWITCH_AP_USER_MORE_THAN_ONE);
    return;
  }
  if (!g_bRadioOn) {
    CWnd* main = IsMainDlgOpen() ? m_pMainDlg : nullptr;
    if (main) main->EnableWindow(FALSE);
    m_MessageBox.m_Text = g_LangStrings.IDS_INVAILDRADIOOFF;
    m_MessageBox.DoModal();
    if (main && IsMainDlgOpen()) main->EnableWindow(TRUE);
    return;
  }
  if (!IsWlansvcRunning()) {
    ShowMessageBox(g_LangStrings.IDS_TURNON_AUTOCONFIG);
    char help[MAX_PATH] = {};
    if (PathBesideExecutable("KVCONFIGENG.CHM", help, sizeof help))
      ShellExecuteA(nullptr, "open", help, nullptr, nullptr, SW_SHOW);
    return;
  }

  // The class key is handed over while the utility still runs: a write that
  // fails leaves it in station mode with its values back, and the user told,
  // instead of a swap to an access point that would start on half its
  // settings; a user whose station values could not be put back hears that.
  const int handed = m_pRegistryProxy ? HandClassKeyToAccessPoint(*m_pRegistryProxy) : kHandOverFailed;
  if (handed != kHandedOver) {
    ShowMessageWhileBusy(handed == kHandOverNotPutBack ? g_LangStrings.IDS_STATION_SETTINGS_NOT_PUT_BACK
                                                       : g_LangStrings.IDS_REGISTRYFAIL);
    return;
  }
  // Only once the swap goes on do the utility's own Native WiFi profiles go
  // (those the user made with other tools stay): a station utility that
  // stays keeps what it connects with.
  if (CWlanProfileManager* profiles = m_Wlan.ProfileManager()) profiles->DeleteOwnProfiles();
  m_bKeepStationDefaults = 1;
  OnTrayExit();
  RunSwapper("ON");
}

void CHideDlg::OnUnusedTrayCommand() {}

}  // namespace corvina
