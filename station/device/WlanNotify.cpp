/*
 * Turns Native WiFi notifications into messages posted to one window and fetches the network list
 * when a scan ends. The callback hands its data to Dispatch, which sorts by source and code and
 * usually just posts. A finished scan instead starts a worker thread, which builds the list,
 * copies it into the registered staging buffer and posts UM_SCAN_READY. The buffer's address and
 * size are guarded by one lock, and the flag g_bScanThreadBusy admits one worker at a time.
 * SetScanStagingBuffer has to be called first: without a buffer the worker ends and posts nothing.
 */
#include "station/device/WlanNotify.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "station/device/WlanInterface.h"

namespace corvina {

namespace {

// The staging buffer's globals, one copy per process, and the platform's
// lock that guards them (so that a thread waiting for it is seen waiting).
struct StagingGlobals {
  static constexpr char kProgram[] = "Corvina";
  StagingGlobals() { InitializeCriticalSection(&section); }
  ~StagingGlobals() { DeleteCriticalSection(&section); }
  // A CRITICAL_SECTION must not be copied or moved once it is initialised.
  StagingGlobals(const StagingGlobals&) = delete;
  StagingGlobals& operator=(const StagingGlobals&) = delete;
  CRITICAL_SECTION section;
  // Borrowed: whoever registered the buffer owns it, and nothing here frees it.
  BYTE* g_pStaging_ = nullptr;
  DWORD g_StagingSize_ = 0;
  // The most recent worker's handle, kept until the next scan replaces it. Dispatch uses it
  // without the lock, but only after winning the busy flag.
  HANDLE g_hScanThread_ = nullptr;
};
AFX_PROCESS_GLOBAL(StagingGlobals, g_pStaging)
AFX_PROCESS_GLOBAL(StagingGlobals, g_StagingSize)
AFX_PROCESS_GLOBAL(StagingGlobals, g_hScanThread)
#define g_pStaging g_pStaging_()
#define g_StagingSize g_StagingSize_()
#define g_hScanThread g_hScanThread_()

class StagingLock {
 public:
  StagingLock() : section_(&AfxProcessLocal<StagingGlobals>().section) { EnterCriticalSection(section_); }
  ~StagingLock() { LeaveCriticalSection(section_); }
  StagingLock(const StagingLock&) = delete;
  StagingLock& operator=(const StagingLock&) = delete;

 private:
  CRITICAL_SECTION* section_;
};

}  // namespace

// Pass null before freeing the buffer. Copies are made under the same lock, so once this returns
// no thread is still using the old buffer.
void SetScanStagingBuffer(BYTE* buffer, DWORD size) {
  StagingLock lock;
  g_pStaging = buffer;
  g_StagingSize = buffer ? size : 0;
}

// The part of `out` beyond the staging buffer is zeroed: with 100 bytes asked for and 60 staged,
// 60 are copied and 40 cleared. On false, `out` is untouched.
bool CopyScanStaging(BYTE* out, DWORD size) {
  StagingLock lock;
  if (!g_pStaging || !out) return false;
  const DWORD n = size < g_StagingSize ? size : g_StagingSize;
  std::memcpy(out, g_pStaging, n);
  if (size > n) std::memset(out + n, 0, size - n);
  return true;
}

void ClearScanStaging() {
  StagingLock lock;
  if (g_pStaging) std::memset(g_pStaging, 0, g_StagingSize);
}

CWlanNotifier::CWlanNotifier(HANDLE* client, GUID* iface, HWND window)
    : m_pClient(client), m_pInterface(iface), m_Guid(*iface), m_hWindow(window) {
  // Comes after the members are set, since the first callback may arrive at once on another
  // thread. That callback gets `this`, so the client handle must be closed before this object is
  // deleted, as Attach and Detach do.
  WlanRegisterNotification(*client, WLAN_NOTIFICATION_SOURCE_ACM | WLAN_NOTIFICATION_SOURCE_MSM |
                                        WLAN_NOTIFICATION_SOURCE_IHV,
                           TRUE, WlanNotificationCallback, this, nullptr, nullptr);
}

// Posted, not sent, because this runs on a Native WiFi thread. A sent message would deadlock if
// the window's thread were inside WlanCloseHandle, waiting for this callback to end.
void CWlanNotifier::Post(UINT msg, WPARAM wParam, LPARAM lParam) { PostMessageA(m_hWindow, msg, wParam, lParam); }

bool CWlanNotifier::Matches(const WLAN_NOTIFICATION_DATA* data) const {
  return std::memcmp(&data->InterfaceGuid, &m_Guid, sizeof(GUID)) == 0;
}

void CWlanNotifier::Dispatch(const WLAN_NOTIFICATION_DATA* data) {
  if (!data) return;
  const bool matched = Matches(data);
  if (data->NotificationSource == WLAN_NOTIFICATION_SOURCE_ACM) {
    WLAN_CONNECTION_NOTIFICATION_DATA connection{};
    // The fields used below all lie before dwFlags, so data reaching that far is enough. The copy
    // stops at strProfileXml, whose length varies, and a missing dwFlags stays zero.
    const bool hasConnection = data->pData && data->dwDataSize >= offsetof(WLAN_CONNECTION_NOTIFICATION_DATA, dwFlags);
    if (hasConnection)
      std::memcpy(&connection, data->pData,
                  std::min<size_t>(data->dwDataSize, offsetof(WLAN_CONNECTION_NOTIFICATION_DATA, strProfileXml)));
    switch (data->NotificationCode) {
      case wlan_notification_acm_scan_complete: {
        if (!matched) break;
        int idle = 0;
        if (!g_bScanThreadBusy.compare_exchange_strong(idle, 1)) break;  // that scan's list is dropped
        // Kept in a global because the thread reads it after this function has returned. The busy
        // flag keeps it from being overwritten until the worker is done.
        g_ScanThreadParam = {m_pClient, m_pInterface, m_hWindow};
        if (g_hScanThread) CloseHandle(g_hScanThread);
        g_hScanThread = CreateThread(nullptr, 0, ScanCompleteThreadProc, &g_ScanThreadParam, 0, nullptr);
        // No worker will run to clear the flag, and if it stayed set every later scan would be
        // dropped.
        if (!g_hScanThread) g_bScanThreadBusy = 0;
        break;
      }
      case wlan_notification_acm_scan_fail:
        if (matched) Post(UM_SCAN_FAILED, 0, 0);
        break;
      case wlan_notification_acm_connection_start:
        if (matched && hasConnection && connection.wlanConnectionMode == wlan_connection_mode_profile)
          Post(UM_CONNECT_START, 0, 0);
        break;
      case wlan_notification_acm_connection_complete:
        if (!matched || !hasConnection) break;
        // Reason code 0 is success. A failed completion is posted only for an ad hoc profile;
        // other failures reach the window through the attempt-fail notification.
        if (connection.wlanReasonCode == 0)
          Post(UM_CONNECTED, connection.wlanConnectionMode == wlan_connection_mode_profile ? 1 : 0, 0);
        else if (connection.dot11BssType == dot11_BSS_type_independent &&
                 connection.wlanConnectionMode == wlan_connection_mode_profile)
          Post(UM_ADHOC_CONNECT_FAILED, 1, 0);
        break;
      case wlan_notification_acm_connection_attempt_fail:
        if (matched) Post(UM_CONNECT_FAILED, 0, 0);
        break;
      case wlan_notification_acm_interface_arrival:
        Post(UM_INTERFACE_ARRIVAL, 0, 0);
        break;
      case wlan_notification_acm_disconnected:
        if (matched) Post(UM_DISCONNECTED, 0, 0);
        break;
      default:
        break;
    }
    return;
  }
  if (data->NotificationSource == WLAN_NOTIFICATION_SOURCE_MSM) {
    if (!matched) return;
    if (data->NotificationCode == wlan_notification_msm_roaming_end) {
      Post(UM_ROAMING_END, 0, 0);
    } else if (data->NotificationCode == wlan_notification_msm_radio_state_change && data->pData &&
               data->dwDataSize >= sizeof(WLAN_PHY_RADIO_STATE)) {
      WLAN_PHY_RADIO_STATE radio;
      std::memcpy(&radio, data->pData, sizeof radio);
      // An unknown radio state posts neither message.
      if (radio.dot11SoftwareRadioState == dot11_radio_state_on)
        Post(UM_RADIO_ON, 0, 0);
      else if (radio.dot11SoftwareRadioState == dot11_radio_state_off)
        Post(UM_RADIO_OFF, 0, 0);
    }
    return;
  }
  if (data->NotificationSource == WLAN_NOTIFICATION_SOURCE_IHV) {
    if (data->NotificationCode == 0x90007) {
      Post(UM_IHV_STATUS, 0, 0);
      return;
    }
    // A status report shorter than its code carries nothing to act on.
    if (!data->pData || data->dwDataSize < sizeof(DWORD)) return;
    DWORD code;
    std::memcpy(&code, data->pData, sizeof code);
    PostIhvCode(code);
  }
}

// The first two codes share one message and differ in lParam, 1 or 0. Codes in the two ranges
// travel in wParam: 15 is posted as UM_CCX_EVENT + 2 with 15. Codes that match nothing, such as
// 0x80000002, are dropped.
void CWlanNotifier::PostIhvCode(DWORD code) {
  if (code == 0x80000000)
    Post(UM_CCX_EVENT, 0, 1);
  else if (code == 0x80000001)
    Post(UM_CCX_EVENT, 0, 0);
  else if (code == 0x80000003)
    Post(UM_CCX_EVENT + 3, 0, 0);
  else if (code == 0x80000004)
    Post(UM_CCX_EVENT + 1, 0, 0);
  else if ((code >= 1 && code <= 33) || (code >= 0x80000005 && code <= 0x80000010))
    Post(UM_CCX_EVENT + 2, code, 0);
}

void WlanNotificationCallback(PWLAN_NOTIFICATION_DATA data, PVOID context) {
  if (context) static_cast<CWlanNotifier*>(context)->Dispatch(data);
}

// Runs once per accepted scan. Each way out clears the busy flag, which a new return path must do
// too. In the quiet window the scan's result is given up and no message follows.
DWORD WINAPI ScanCompleteThreadProc(LPVOID param) {
  const ScanThreadParam p = *static_cast<ScanThreadParam*>(param);
  bool registered;
  {
    StagingLock lock;
    registered = g_pStaging != nullptr;
  }
  if (!registered || IsInConnectQuietWindow()) {
    g_bScanThreadBusy = 0;
    return 1;
  }
  // The list is built apart and copied in whole, so the UI never merges a
  // list that is half rebuilt.
  std::vector<BYTE> list(65536);
  // Called without the lock, so readers of the staging buffer are not held up while the service
  // answers. If the network list cannot be fetched, the list stays zeroed and an empty one is
  // staged.
  CWlanInterface::GetBssList(p.Client, p.Interface, list.data(), static_cast<DWORD>(list.size()));
  {
    StagingLock lock;
    // Tested again because the buffer may have been withdrawn or replaced while the list was
    // built.
    if (g_pStaging) std::memcpy(g_pStaging, list.data(), std::min<size_t>(g_StagingSize, list.size()));
  }
  PostMessageA(p.Window, UM_SCAN_READY, 0, 0);
  g_bScanThreadBusy = 0;
  return 1;
}

}  // namespace corvina
