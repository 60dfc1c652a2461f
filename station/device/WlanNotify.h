// The Native WiFi notifications of the station utility's WLAN client, turned
// into messages to the hidden window, and the worker that reads a finished
// scan into the staging scan buffer.
#pragma once

#include <atomic>

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace corvina {

// Posted to the hidden window for the IHV extension's status notification
// 0x90007; no window of the station utility acts on it.
constexpr UINT UM_IHV_STATUS = WM_USER + 19;

// Messages posted to the hidden window (WM_USER + n): 1 connected, 2 roaming
// end, 3 interface arrival, 4 scan ready, 5 disconnected, 6 scan failed,
// 8 radio on, 9 radio off, 10 ad hoc connect failed, 11 connect failed,
// 12 connect start, 13-16 CCX events, 19 IHV status.

struct ScanThreadParam {
  HANDLE* Client;
  GUID* Interface;
  HWND Window;
};
// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct WlanNotifyGlobals {
  static constexpr char kProgram[] = "Corvina";
  // 1 while a scan worker runs. Taken with an atomic exchange, so that two scan
  // completions can never start two workers.
  std::atomic<int> g_bScanThreadBusy_{0};
  ScanThreadParam g_ScanThreadParam_{};
};
AFX_PROCESS_GLOBAL(WlanNotifyGlobals, g_bScanThreadBusy)
AFX_PROCESS_GLOBAL(WlanNotifyGlobals, g_ScanThreadParam)
#define g_bScanThreadBusy g_bScanThreadBusy_()
#define g_ScanThreadParam g_ScanThreadParam_()

// The staging buffer is handed over under a lock: the worker builds the new
// list in a buffer of its own and copies it in whole, and the merge copies it
// out whole, so that the UI never reads a half-written list.
// The hidden window registers its staging buffer (null while it has none).
void SetScanStagingBuffer(BYTE* buffer, DWORD size);
// Copies the staging list into `out` (size bytes); false when no buffer is
// registered.
bool CopyScanStaging(BYTE* out, DWORD size);
// Empties the staging list (radio off).
void ClearScanStaging();

class CWlanNotifier {
 public:
  // Registers for the ACM, MSM and IHV notifications of the client at once.
  CWlanNotifier(HANDLE* client, GUID* iface, HWND window);
  void Dispatch(const WLAN_NOTIFICATION_DATA* data);
  void PostIhvCode(DWORD code);

 private:
  void Post(UINT msg, WPARAM wParam, LPARAM lParam);
  bool Matches(const WLAN_NOTIFICATION_DATA* data) const;

  HANDLE* m_pClient;
  GUID* m_pInterface;
  GUID m_Guid;
  HWND m_hWindow;
};

void WlanNotificationCallback(PWLAN_NOTIFICATION_DATA data, PVOID context);
DWORD WINAPI ScanCompleteThreadProc(LPVOID param);

}  // namespace corvina
