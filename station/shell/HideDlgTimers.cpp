// The hidden window as the utility's clock and mailbox: the monitor timers
// (the 2 s poll of adapter, link and tray, the WPS run, reconnects, the
// driver-ready retries after a resume), the notifications the Native WiFi
// layer and the pages post, the console session check and the power events.
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanInterface.h"
#include "station/device/WmiEventWatch.h"
#include "station/device/WpsCredentials.h"
#include "station/resources/Resources.h"
#include "station/settings/PageCCXConfigDlg.h"
#include "station/settings/PageWPSDlg.h"
#include "station/settings/SettingsGlobals.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/CorvinaApp.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"
#include "station/shell/MainPages.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

// OnTimer takes this link-status answer as the radio being switched off in hardware; with any
// other answer the radio counts as on.
constexpr DWORD kHardwareRadioOff = 2;
// The query made at the resume itself is not counted. If the driver never reports ready, the timer
// fires four times, 2 s apart: three firings re-arm it and the fourth scans anyway, about 8 s
// after the resume.
constexpr int kDriverReadyRetries = 3;
constexpr UINT kRescanCommand = 1015;

// Expects the status with its top four bits already masked off, as OnTimer does; an unmasked value
// could miss every case.
bool IsWpsFailure(DWORD status) {
  switch (status) {
    case 260: case 261: case 262: case 513: case 514: case 515: case 516: return true;
    default: return false;
  }
}

bool BssidIsZero(const BYTE bssid[6]) {
  static const BYTE zero[6] = {};
  return std::memcmp(bssid, zero, 6) == 0;
}

// Posts instead of sending, so the caller never waits for the page. A null pointer or a window
// already destroyed is skipped without a word.
void PostToWindow(CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  if (wnd && ::IsWindow(wnd->m_hWnd)) ::PostMessageA(wnd->m_hWnd, message, wParam, lParam);
}

}  // namespace

// Whether the Native WiFi connection is already the one of credential
// `index`: same SSID, authentication and cipher.
bool IsWpsConnected(CWlanInterface& wlan, int index) {
  // Checked before the table is read, since the index comes from a global that need not fit the
  // slots.
  if (index < 0 || index >= kWscCredentialSlots) return false;
  const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, index);
  int connected = 0;
  if (wlan.IsConnected(&connected) != ERROR_SUCCESS || !connected) return false;
  NDIS_802_11_SSID ssid = {};
  if (wlan.GetCurrentSsid(&ssid) != ERROR_SUCCESS) return false;
  // SSIDs are counted bytes without a closing zero, so the lengths must agree before the bytes are
  // compared. The cap of 32 is the longest SSID and keeps memcmp inside both arrays.
  const ULONG length = c.SsidLength <= 32 ? c.SsidLength : 32;
  if (ssid.SsidLength != length || std::memcmp(ssid.Ssid, c.Ssid, length) != 0) return false;
  int auth = 0;
  int cipher = 0;
  if (wlan.GetAuthAlgorithm(&auth) != ERROR_SUCCESS || wlan.GetCipherAlgorithm(&cipher) != ERROR_SUCCESS) return false;
  // Native WiFi's algorithm numbers: open 1, shared 2, WPA 3, WPA-PSK 4,
  // RSNA 6, RSNA-PSK 7; ciphers none 0, WEP40 1, TKIP 2, CCMP 4, WEP104 5.
  int wantAuth = 1;
  // Translates the credential's type into the number Native WiFi would report. A credential of
  // 0x0020 with cipher 0x0008, for example, needs auth 7 and cipher 4; a type not listed is
  // compared as open.
  switch (c.AuthType) {
    case 0x0002: case 0x0022: wantAuth = 4; break;
    case 0x0004: wantAuth = 2; break;
    case 0x0008: wantAuth = 3; break;
    case 0x0010: wantAuth = 6; break;
    case 0x0020: wantAuth = 7; break;
    default: wantAuth = 1; break;
  }
  bool cipherMatches;
  switch (c.EncryType) {
    // Native WiFi reports WEP as 40-bit, 104-bit or plain WEP (0x101), while the credential knows
    // just one WEP, so each of the three matches.
    case 0x0002: cipherMatches = cipher == 1 || cipher == 5 || cipher == 0x101; break;
    case 0x0004: case 0x000C: cipherMatches = cipher == 2; break;
    case 0x0008: cipherMatches = cipher == 4; break;
    default: cipherMatches = cipher == 0; break;
  }
  return auth == wantAuth && cipherMatches;
}

void CHideDlg::KillMonitorTimers() {
  // Stops timers by sweeping the ids, whether they run or not, since killing an idle id does no
  // harm. A new timer with an id above 13 would outlive the sweep.
  for (UINT_PTR id = 0; id <= 13; ++id) KillTimer(id);
}

void CHideDlg::RefreshConnectionState(int* notConnected) {
  // The old address and SSID go first, so that nothing of the last network remains when the
  // queries below bring no answer. The result is inverted: 1 in notConnected means no connection.
  std::memset(g_CurrentBssid, 0, sizeof g_CurrentBssid);
  std::memset(&g_CurrentSsid, 0, sizeof g_CurrentSsid);
  int connected = 0;
  const DWORD result = m_Wlan.IsConnected(&connected);
  *notConnected = connected ? 0 : 1;
  // A failed query, unlike a plain "not connected", may mean the adapter is gone. Only then is it
  // searched for again; the attach to Native WiFi is repeated in either case.
  if (result != ERROR_SUCCESS) {
    if (!IsAdapterPresent()) {
      g_AdapterClassKey[0] = '\0';
      if (m_Discovery.DiscoverAdapter()) {
        UpdateTrayIcon(IDI_TRAY_LOST);
        StartDevice(0);
      }
    }
    if (m_Discovery.m_AttachNativeWifi) m_Discovery.m_AttachNativeWifi(g_AdapterName);
  }
  m_Wlan.GetCurrentBssid(g_CurrentBssid);
  m_Wlan.GetCurrentSsid(&g_CurrentSsid);
}

void CHideDlg::UpdateTrayBySignal() {
  // A WEP key error outranks the signal: its icon stays for as long as the flag is set.
  if (g_bWepKeyError) {
    UpdateTrayIcon(IDI_TRAY_WEP_ERROR);
    return;
  }
  LONG first = 0;
  LONG second = 0;
  DWORD returned = 0;
  QueryOid(OID_KX_RSSI_0, &first, sizeof first, &returned);
  LONG signal = first;
  // The better of two readings counts, and the second only if its query succeeds: -70 and -55 give
  // -55.
  if (QueryOid(OID_KX_RSSI_1, &second, sizeof second, &returned) && second > first) signal = second;
  const int percent = RssiToPercent(static_cast<int>(signal));
  // Both limits are exclusive: 71 percent shows good, 70 normal, 41 still normal and 40 weak.
  UpdateTrayIcon(percent > 70 ? IDI_TRAY_GOOD : percent > 40 ? IDI_TRAY_NORMAL : IDI_TRAY_WEAK);
}

int CHideDlg::CheckAdapter() {
  // Returns 2 when no adapter can be found, which makes OnTimer give up the tick, and 0 otherwise.
  // The flag from the last search and a fresh check must both hold, or the main window is closed
  // and discovery runs again.
  if (!(m_bAdapterPresent && IsAdapterPresent())) {
    KillTimer(TIMER_MONITOR);
    CloseMainWindow();
    g_AdapterClassKey[0] = '\0';
    m_bAdapterPresent = m_Discovery.DiscoverAdapter();
    // The poll was stopped for the search, so its next tick comes a full 2 s after discovery ends,
    // however long that took.
    SetTimer(TIMER_MONITOR, 2000, nullptr);
    if (!m_bAdapterPresent) {
      UpdateTrayIcon(IDI_TRAY_NOTEXIST);
      g_bUsbAdapter = 0;
      g_bAdapterWasPresent = 0;
      return 2;
    }
    UpdateTrayIcon(IDI_TRAY_LOST);
    StartDevice(0);
  }
  g_bAdapterWasPresent = 1;
  if (m_pMainDlg && !::IsWindow(m_pMainDlg->m_hWnd)) {
    // Closed by the user with its close box: the next open builds a new one.
    delete m_pMainDlg;
    m_pMainDlg = nullptr;
    KillTimer(TIMER_MAIN_WINDOW);
  } else if (m_pMainDlg && !g_bMainDlgClosing && !::IsWindowVisible(m_pMainDlg->m_hWnd)) {
    // A main window nobody sees (ended as a modal dialog ends) would keep its
    // panels polling the driver for good: it goes as a closed one does.
    DestroyMainWindow();
  }
  return 0;
}

void CHideDlg::CheckConsoleSession() {
  const DWORD active = WTSGetActiveConsoleSessionId();
  // Fires only on the change back to this session. With own session 1, a last value of 2 and 1
  // active now it reconnects; on the next tick the last value is 1 and nothing happens.
  if (m_LastConsoleSession != m_OwnConsoleSession && active != m_LastConsoleSession && active == m_OwnConsoleSession) {
    // Back on the console after another user had it: the other session may
    // have changed the stored profiles and the adapter's connection.
    if (IsMainDlgOpen() && m_pMainDlg->m_pProfilePage) m_pMainDlg->m_pProfilePage->RefreshList();
    Reconnect();
  }
  // Stored on every call; without this the return to the console would be seen again at each tick.
  m_LastConsoleSession = active;
}

void CHideDlg::OnTimer(UINT_PTR id) {
  // The timers in this switch return before the busy and adapter checks, so they work even while
  // an action runs. Other ids fall through to the shared path below, where the order of the steps
  // matters.
  switch (id) {
    case TIMER_MAIN_WINDOW:
      if (IsMainDlgOpen()) {
        CShadeButtonST& more = m_pMainDlg->m_BtnMore;
        more.SetBitmaps(g_bExpanded ? IDB_LESS : IDB_MORE, kStripTransparent);
        more.SetWindowText(g_bExpanded ? g_LangStrings.IDS_BTN_LESS : g_LangStrings.IDS_BTN_MORE);
      }
      return;
    case TIMER_SESSION:
      CheckConsoleSession();
      CDialog::OnTimer(id);
      return;
    case TIMER_DRIVER_READY: {
      KillTimer(TIMER_DRIVER_READY);
      DWORD ready = 0;
      DWORD returned = 0;
      const BOOL answered = QueryOid(OID_KX_DRIVER_READY, &ready, sizeof ready, &returned);
      // An unanswered query counts as not ready. Once the retries are used up the scan is
      // requested anyway, and the counter returns to zero for the next round.
      if ((!answered || ready != 1) && m_ResumeRetryCount < kDriverReadyRetries) {
        ++m_ResumeRetryCount;
        SetTimer(TIMER_DRIVER_READY, 2000, nullptr);
      } else {
        m_ResumeRetryCount = 0;
        RequestScan();
      }
      CDialog::OnTimer(id);
      return;
    }
    case TIMER_SELF_KILL:
      KillTimer(TIMER_SELF_KILL);
      CDialog::OnTimer(id);
      return;
    default:
      break;
  }

  if (id == TIMER_MONITOR) {
    KillTimer(TIMER_MONITOR);
    SetTimer(TIMER_MONITOR, 2000, nullptr);
  }
  // One-shot timers are killed further down, so one that arrives while an action runs stays armed
  // and fires again after its period: its work is put off, not lost.
  if (IsBusy()) return;
  if (id == TIMER_SCAN_REFRESH) {
    KillTimer(TIMER_SCAN_REFRESH);
    RefreshScanFromDriver();
  }
  if (id == TIMER_HW_RADIO) {
    DWORD status = 0;
    DWORD returned = 0;
    // Without an answer the radio counts as on. ApplyRadioState runs only when the state differs
    // from the remembered one, not at every tick.
    const int off = QueryOid(OID_KX_LINK_STATUS, &status, sizeof status, &returned) && status == kHardwareRadioOff;
    if (off != m_bHardwareRadioOff) {
      m_bHardwareRadioOff = off;
      ApplyRadioState();
    }
  }
  // Everything below asks the driver or Native WiFi about the adapter, so the tick ends here when
  // there is none.
  if (CheckAdapter() == 2) {
    CDialog::OnTimer(id);
    return;
  }
  if (id == TIMER_RECONNECT) {
    // Killed before Reconnect and not after it, so that a new retry armed during the call would
    // not be cancelled here.
    if (m_Timer9Id == TIMER_RECONNECT) {
      KillTimer(TIMER_RECONNECT);
      m_Timer9Id = 0;
    }
    Reconnect();
  }
  if (id == TIMER_SCAN_LIST) {
    KillTimer(m_Timer8Id);
    // Acts as a click on the page's rescan button. The message is posted, so the page handles it
    // after this tick has finished.
    if (IsMainDlgOpen() && g_bRadioOn && m_pMainDlg->m_pSiteSurveyPage)
      PostToWindow(m_pMainDlg->m_pSiteSurveyPage, WM_COMMAND, MAKEWPARAM(kRescanCommand, BN_CLICKED));
  }
  UpdateChipGlobals();

  if (id == TIMER_WPS_CONNECT) {
    // Tries again at each tick until the selected credential is connected, or until WPS mode ends
    // or the table is empty; each of these stops the timer.
    if (g_bWscMode && g_bWscCycle && WscCredentialCount(WscCredentialTable) != 0) {
      if (IsWpsConnected(m_Wlan, g_WscCredentialIndex))
        KillTimer(TIMER_WPS_CONNECT);
      else
        QueueProfileConnect(0);
    } else {
      KillTimer(TIMER_WPS_CONNECT);
    }
    CDialog::OnTimer(id);
    return;
  }
  if (id == TIMER_PAGES) {
    DWORD pressed = 0;
    DWORD returned = 0;
    // A press of the adapter's own button starts a WPS run. Both timers of an earlier run are
    // stopped first, so its retries cannot mix with the new 200 ms status poll.
    if (QueryOid(OID_KX_WPS_HW_BUTTON, &pressed, sizeof pressed, &returned) && pressed != 0) {
      g_bWscMode = 1;
      g_bWscCycle = 1;
      g_bWscDone = 0;
      KillTimer(TIMER_WPS_CONNECT);
      KillTimer(TIMER_WPS_STATUS);
      SetTimer(TIMER_WPS_STATUS, 200, nullptr);
    }
  }
  if (id == TIMER_WPS_STATUS) {
    DWORD status = 0;
    DWORD returned = 0;
    if (QueryOid(OID_KX_WPS_STATUS, &status, sizeof status, &returned)) {
      // The top four bits are not part of the code compared below: 0x1000000F becomes 15. A value
      // that matches no branch leaves the timer running, and the driver is asked again.
      status &= 0x0FFFFFFF;
      if (status == 0) {
        KillTimer(TIMER_WPS_STATUS);
      } else if (status == 15) {
        g_bWscDone = 1;
        KillTimer(TIMER_WPS_CONNECT);
        KillTimer(TIMER_WPS_STATUS);
        QueryOid(OID_KX_WPS_PROFILE_TABLE, &WscCredentialTable, sizeof WscCredentialTable, &returned);
        DWORD channel = 0;
        if (QueryOid(OID_KX_WPS_CHANNEL, &channel, sizeof channel, &returned)) g_WpsChannel = static_cast<int>(channel);
        // As on the WPS page: the credential still joins the network now,
        // and the user hears that it will not be there after a restart.
        const BOOL profilesSaved = SaveWscProfilesNow(1);
        // The profile result was taken into a variable beforehand, so a failure there does not
        // keep the settings from being saved; stored is true only if both succeeded.
        const BOOL stored = SaveWscSettings(g_AdapterInstanceId, g_bWscMode, g_WpsChannel) && profilesSaved;
        if (WscCredentialCount(WscCredentialTable) != 0) {
          // A new table starts from its first credential. The 10 s timer then checks whether the
          // queued connect worked and repeats it if not.
          g_WscCredentialIndex = 0;
          g_WscCyclePosition = 0;
          QueueProfileConnect(0);
          SetTimer(TIMER_WPS_CONNECT, 10000, nullptr);
        }
        if (!stored) ShowMessageWhileBusy(g_LangStrings.IDS_WSC_NOT_SAVED);
      } else if (IsWpsFailure(status)) {
        KillTimer(TIMER_WPS_CONNECT);
        KillTimer(TIMER_WPS_STATUS);
      }
    }
  }

  // The main poll: link state into the tray icon.
  int notConnected = 1;
  RefreshConnectionState(&notConnected);
  DWORD linkStatus = 0;
  DWORD returned = 0;
  const BOOL answered = QueryOid(OID_KX_LINK_STATUS, &linkStatus, sizeof linkStatus, &returned);
  // A failed link query alone does not show the lost icon; the connection flag and the BSSID then
  // decide. A zero BSSID counts as lost even when Native WiFi reports a connection.
  if ((answered && linkStatus == kHardwareRadioOff) || notConnected || BssidIsZero(g_CurrentBssid))
    UpdateTrayIcon(IDI_TRAY_LOST);
  else
    UpdateTrayBySignal();
  if (IsMainDlgOpen()) m_pMainDlg->EnableTabsByState();
  CDialog::OnTimer(id);
}

// Power events are picked out here and still passed on to the base class. A suspend stops the
// timers, so that none of them queries a sleeping adapter.
LRESULT CHideDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_POWERBROADCAST) {
    if (wParam == PBT_APMSUSPEND) {
      KillMonitorTimers();
    } else if (wParam == PBT_APMRESUMEAUTOMATIC) {
      SetTimer(TIMER_MONITOR, 2000, nullptr);
      m_ResumeRetryCount = 0;
      DWORD ready = 0;
      DWORD returned = 0;
      // A driver that is ready at once gets its scan now; otherwise TIMER_DRIVER_READY keeps
      // asking, with the full number of retries because the counter was just reset.
      if (QueryOid(OID_KX_DRIVER_READY, &ready, sizeof ready, &returned) && ready == 1)
        RequestScan();
      else
        SetTimer(TIMER_DRIVER_READY, 2000, nullptr);
    }
  }
  return CDialog::DefWindowProc(message, wParam, lParam);
}

LRESULT CHideDlg::OnConnected(WPARAM wParam, LPARAM) {
  m_Wlan.OnConnectionComplete(wParam != 0 ? 1 : 0);
  return 0;
}

LRESULT CHideDlg::OnEnableUi(WPARAM wParam, LPARAM) {
  // Only a wParam of exactly 1 enables the window; any other value disables it.
  if (IsMainDlgOpen()) m_pMainDlg->EnableWindow(wParam == 1);
  return 0;
}

LRESULT CHideDlg::OnRadioOn(WPARAM, LPARAM) {
  // The reconnect comes first and the list refresh 4 s after it. Both ids are kept because OnTimer
  // uses them to stop the timers after one firing.
  m_Timer9Id = SetTimer(TIMER_RECONNECT, 4000, nullptr);
  m_Timer8Id = SetTimer(TIMER_SCAN_LIST, 8000, nullptr);
  return 0;
}

LRESULT CHideDlg::OnAdhocConnectFailed(WPARAM, LPARAM) {
  // Shares its id with the retry set by OnRadioOn, so a pending one is replaced, not doubled, and
  // the wait becomes 10 s.
  m_Timer9Id = SetTimer(TIMER_RECONNECT, 10000, nullptr);
  return 0;
}

LRESULT CHideDlg::OnConnectRefused(WPARAM, LPARAM) {
  ShowMessageBox(g_LangStrings.IDS_EAP_METHOD_NOT_USABLE);
  return 0;
}

LRESULT CHideDlg::OnConnectStart(WPARAM, LPARAM) {
  // A connect already under way makes the pending retry pointless; left armed, it would start a
  // reconnect on top of it.
  if (m_Timer9Id == TIMER_RECONNECT) {
    KillTimer(TIMER_RECONNECT);
    m_Timer9Id = 0;
  }
  return 0;
}

LRESULT CHideDlg::OnCcxEvent(WPARAM wParam, LPARAM lParam) {
  if (!IsMainDlgOpen()) return 0;
  CPageCCXConfigDlg* page = m_pMainDlg->m_pCcxConfigPage;
  if (page && page->m_bDiagnosticRunning == 1) {
    // The page receives the event under the message number it arrived with; UM_CCX_EVENT is used
    // only when MFC has no current message.
    const MSG* current = AfxGetCurrentMessage();
    PostToWindow(page, current ? current->message : UM_CCX_EVENT, wParam, lParam);
  }
  return 0;
}

LRESULT CHideDlg::OnEapConfigDone(WPARAM, LPARAM) {
  if (IsMainDlgOpen()) PostToWindow(m_pMainDlg->m_pSiteSurveyPage, UM_EAP_CONFIG_DONE);
  return 0;
}

LRESULT CHideDlg::OnEapConfigNotStored(WPARAM, LPARAM) {
  ShowMessageBox(g_LangStrings.IDS_PROFILE_NOT_SAVED);
  return 0;
}

LRESULT CHideDlg::OnWmiEvent(WPARAM, LPARAM) {
  // Passes the WEP error flag by address; UpdateTrayBySignal reads it at a later poll, so the icon
  // is not changed here.
  CWmiEventWatch::OnWlanMessageEvent(&g_bWepKeyError, g_bFirstGenChip);
  return 0;
}

LRESULT CHideDlg::OnIgnoredMessage(WPARAM, LPARAM) { return 0; }

}  // namespace corvina
