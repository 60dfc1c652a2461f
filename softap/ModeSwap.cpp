// Handing the adapter back to the station utility, and the hooks into the
// sharing library that switch its DHCP server for the access point's
// stations.
#include <cstdio>
#include <cstring>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "softap/UiStr.h"
#include "station/device/OsHelpers.h"

namespace belvane {

namespace {

const char kSwapperArguments[] =
    "OFF Corvina Belvane \"Brisa 802.11N Wireless\" \"Brisa 802.11N Wireless Utility\" \"%s\"";

// The sharing library is the system's: it is loaded by full path, from the
// program's own folder when a copy ships there, else from the system
// folder, never through the search path.
HMODULE LoadSharingLibrary() {
  char path[MAX_PATH] = {};
  if (corvina::PathBesideExecutable("Poolgate.dll", path, sizeof path))
    if (HMODULE lib = LoadLibraryA(path)) return lib;
  if (corvina::PathInSystemFolder("Poolgate.dll", path, sizeof path)) return LoadLibraryA(path);
  return nullptr;
}

}  // namespace

void CHideDlg::BindSharingLibrary() {
  m_hSharingLibrary = LoadSharingLibrary();
  if (!m_hSharingLibrary) return;
  m_pfnEnableDhcp = reinterpret_cast<EnableDhcpProc>(
      reinterpret_cast<void*>(GetProcAddress(m_hSharingLibrary, "Poolgate_EnableDhcpServer")));
  m_pfnDisableDhcp = reinterpret_cast<DisableDhcpProc>(
      reinterpret_cast<void*>(GetProcAddress(m_hSharingLibrary, "Poolgate_DisableDhcpServer")));
}

void CHideDlg::EnableSharingDhcp() {
  if (!m_hSharingLibrary || !m_pfnEnableDhcp) return;
  BYTE buffer[32] = {};
  m_pfnEnableDhcp(buffer, 0);
}

void CHideDlg::DisableSharingDhcp() {
  if (corvina::g_OsKind >= corvina::OS_KIND_XP && m_pfnDisableDhcp) m_pfnDisableDhcp();
  if (m_hSharingLibrary) FreeLibrary(m_hSharingLibrary);
  m_hSharingLibrary = nullptr;
  m_pfnEnableDhcp = nullptr;
  m_pfnDisableDhcp = nullptr;
}

BOOL CHideDlg::LeaveApMode() {
  // A class key left saying "access point" would bring the adapter back in
  // that mode at its next start: the driver is told only once it is written.
  if (!WriteOpMode(0)) return FALSE;
  DWORD mode = 0;
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_OP_MODE, &mode, sizeof mode, &returned, 3);
  return TRUE;
}

void CHideDlg::OnSwitchToStation() {
  if (IsSecondInstanceRunning()) {
    ShowBox(g_UiStr.IDS_UI_LOCKED, MB_ICONEXCLAMATION);
    return;
  }
  // The class key is handed back while the access point still runs: a write
  // that fails leaves it running on its own values, and the user told,
  // instead of a station utility that would start on half of them.
  if (!RestoreStationDefaults() || !LeaveApMode()) {
    CopySubKeyOverClassKey("ApDefault");
    WriteOpMode(1);
    ShowBox(g_UiStr.IDS_REGISTRYFAIL, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  OnTrayExit();
  // The swapper ships beside this program; one of the same name elsewhere
  // on the search path is never run in its place.
  char swapper[MAX_PATH] = {};
  if (!corvina::PathBesideExecutable("KvSwap.exe", swapper, sizeof swapper)) return;
  char arguments[256];
  std::snprintf(arguments, sizeof arguments, kSwapperArguments, g_HardwareId);
  const std::string commandLine = std::string("\"") + swapper + "\" " + arguments;
  WinExec(commandLine.c_str(), SW_MINIMIZE);
}

BOOL IsSecondInstanceRunning() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return FALSE;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (std::strcmp(entry.szExeFile, "Belvane.exe") == 0) ++count;
  CloseHandle(snapshot);
  return count > 1 ? TRUE : FALSE;
}

BOOL RestoreStationDefaults() {
  return CopySubKeyOverClassKey("Default", KEY_QUERY_VALUE) != SubKeyCopy::kFailed ? TRUE : FALSE;
}

}  // namespace belvane
