// The Native WiFi notifications of the station utility's WLAN client, turned
// into messages to the hidden window, and the worker that reads a finished
// scan into the staging scan buffer.
#pragma once

#include <atomic>

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace corvina {

// Messages the Native WiFi layer posts to the hidden window, which hands
// some on to the pages.
constexpr UINT UM_CONNECTED = WM_USER + 1;  // wParam 1: a profile-mode connection
constexpr UINT UM_ROAMING_END = WM_USER + 2;
constexpr UINT UM_INTERFACE_ARRIVAL = WM_USER + 3;
constexpr UINT UM_SCAN_READY = WM_USER + 4;
constexpr UINT UM_DISCONNECTED = WM_USER + 5;
constexpr UINT UM_SCAN_FAILED = WM_USER + 6;
constexpr UINT UM_RADIO_ON = WM_USER + 8;
constexpr UINT UM_RADIO_OFF = WM_USER + 9;
constexpr UINT UM_ADHOC_CONNECT_FAILED = WM_USER + 10;
constexpr UINT UM_CONNECT_FAILED = WM_USER + 11;
constexpr UINT UM_CONNECT_START = WM_USER + 12;
// The IHV extension's CCX events, UM_CCX_EVENT to UM_CCX_EVENT + 3.
constexpr UINT UM_CCX_EVENT = WM_USER + 13;
// The IHV extension's status notification 0x90007; no window of the station
// utility acts on it.
constexpr UINT UM_IHV_STATUS = WM_USER + 19;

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
