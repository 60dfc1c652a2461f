/*
 * Ticks that m_bBusy does not hold back end in StatusCheck while the adapter is present and ready,
 * and otherwise in Recover, which starts the access point again once the card can be used.
 * OnInitDialog loads texts and settings before it looks for the adapter, and adds the tray icon
 * afterwards because m_bReady picks its picture. WM_DEVICECHANGE sets g_bDeviceLost, and Recover
 * clears it after the restart. PollEventLog moves driver events into g_ApEventLog and shifts the
 * page's read position g_ApEventLogShown when old ones go.
 */
#include "softap/HideDlg.h"

#include <cstdlib>
#include <cstring>

#include "softap/ApDriverRequests.h"
#include "softap/ApRegistry.h"
#include "softap/KvPropSheet.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"
#include "station/device/OsHelpers.h"
#include "station/shell/IniReader.h"

namespace belvane {

namespace {

constexpr UINT kTrayIconId = 161;
constexpr UINT kStatusPeriodMs = 2000;
constexpr UINT kDriverWaitMs = 1000;
constexpr UINT kTipSize = 128;
const char kNotAdministrator[] = "Soft AP user's account must have 'Administrator' privilege.";

const CString& TrayTip(UINT icon) {
  switch (icon) {
    case IDI_AP_NOTEXIST: return g_UiStr.IDS_KORVEL_NOTEXIST;
    case IDI_AP_GOOD: return g_UiStr.IDS_KORVEL_GOOD;
    case IDI_AP_NORMAL: return g_UiStr.IDS_KORVEL_NORMAL;
    case IDI_AP_WEAK: return g_UiStr.IDS_KORVEL_WEAK;
    default: return g_UiStr.IDS_KORVEL_LOST;
  }
}

// The shell knows the icon by hWnd and uID together, so adding, changing and deleting must use the
// same pair. A tip of 200 bytes is cut to 127, which leaves szTip[127] for the NUL.
void FillIconData(NOTIFYICONDATAA* nid, HWND owner, UINT icon) {
  std::memset(nid, 0, sizeof *nid);
  nid->cbSize = sizeof *nid;
  nid->hWnd = owner;
  nid->uID = kTrayIconId;
  nid->uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid->uCallbackMessage = UM_TRAY_NOTIFY;
  nid->hIcon = LoadIconA(BelvaneInstance(), MAKEINTRESOURCEA(icon));
  const CString& tip = TrayTip(icon);
  size_t n = static_cast<size_t>(tip.GetLength());
  if (n > kTipSize - 1) n = kTipSize - 1;
  std::memcpy(nid->szTip, tip.GetString(), n);
  nid->szTip[n] = 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CHideDlg, CDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE(UM_TRAY_NOTIFY, &CHideDlg::OnTrayNotify)
ON_COMMAND(ID_AP_TRAY_OPEN, &CHideDlg::OnTrayOpen)
ON_COMMAND(ID_AP_TRAY_EXIT, &CHideDlg::OnTrayExit)
ON_COMMAND(ID_TRAY_STATION, &CHideDlg::OnSwitchToStation)
END_MESSAGE_MAP()

CHideDlg::CHideDlg(CWnd* parent) : CDialog(IDD_HIDE, parent) {
  corvina::GetOsKind();
  if (corvina::g_OsKind >= corvina::OS_KIND_XP) BindSharingLibrary();
}

CHideDlg::~CHideDlg() {
  delete m_pSheet;
  m_pSheet = nullptr;
  if (m_hSharingLibrary) FreeLibrary(m_hSharingLibrary);
  m_hSharingLibrary = nullptr;
  if (g_pHideDlg == this) g_pHideDlg = nullptr;
}

BOOL CHideDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  g_pHideDlg = this;
  if (HICON icon = LoadIconA(BelvaneInstance(), MAKEINTRESOURCEA(IDR_MAINFRAME))) {
    SendMessage(WM_SETICON, 1, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(icon));
  }
  g_UiStr.Load();

  char value[256] = {};
  corvina::ReadIniString("AuthEncry", "EncryptedPassword", "1", value);
  g_bEncryptedPasswords = std::strcmp(value, "1") == 0 ? 1 : 0;
  corvina::ReadIniString("Advance", "WaitforDriverInitialized", "5", value);
  m_WaitForDriverInitialized = atoi(value);

  corvina::GetOsKind();
  corvina::g_bWow64 = corvina::IsWow64();

  // This return comes before the adapter search, the tray icon and the timer, so none of them
  // needs undoing. The result 2 differs from the 1 of the tray menu's Exit.
  if (!IsAdministrator()) {
    AfxMessageBox(kNotAdministrator, MB_OK);
    EndDialog(2);
    return TRUE;
  }
  g_bAdministrator = 1;

  // Nothing of an earlier run of the program counts for this one.
  DeviceIoPath[0] = 0;
  g_AdapterClassKeyPath[0] = 0;
  g_bDeviceLost = 0;
  g_ApEventLog.clear();
  g_ApEventLogShown = 0;
  m_bReady = DiscoverAdapter();
  if (m_bReady) StartAccessPoint(m_bOpenSheetAtStart);
  AddTrayIcon();
  // The timer starts even when no adapter was found, since its ticks let Recover pick one up
  // later.
  m_StatusTimer = SetTimer(TIMER_STATUS, kStatusPeriodMs, nullptr);
  return TRUE;
}

BOOL CHideDlg::IsAdministrator() {
  if (corvina::g_OsKind < corvina::OS_KIND_WIN2000) return TRUE;
  corvina::CheckAdministrator();
  return corvina::g_bAdministrator ? TRUE : FALSE;
}

// The box runs its own message loop, so timer and tray messages still arrive while it is open;
// m_bBusy makes their handlers return early. The former value is put back rather than FALSE, so an
// inner box does not lift the hold of an outer one.
int CHideDlg::ShowBox(const CString& text, UINT type) {
  const BOOL wasBusy = m_bBusy;
  m_bBusy = TRUE;
  int answer = ::MessageBoxA(m_hWnd, text, g_UiStr.IDS_BELVANEMSG, type);
  m_bBusy = wasBusy;
  return answer;
}

void CHideDlg::OnTimer(UINT_PTR id) {
  if (g_bHtSupported) {
    char test[256] = {};
    corvina::ReadIniString("Advance", "TGnWiFiTest", "0", test);
    HKEY key = nullptr;
    ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, 0xF003F, &key);
    ApRegSetText(key, "TGnWifiTest", std::strcmp(test, "1") == 0 ? "1" : "0", g_AdapterClassKeyPath);
    ApRegCloseKey(key);
  }
  // A driver-wait tick that ends here is neither counted nor killed, so that timer fires again a
  // second later.
  if (m_bBusy) return;

  if (id == TIMER_DRIVER_WAIT) {
    ++m_DriverWaitTicks;
    KillTimer(TIMER_DRIVER_WAIT);
    DWORD ready = 0;
    DWORD returned = 0;
    QueryApOid(OID_KX_AP_DRIVER_READY, &ready, sizeof ready, &returned);
    // With a limit of 5, ticks 1 to 4 re-arm the timer while the driver is not ready, and the
    // fifth applies the settings whatever the driver reports.
    if (ready == 1 || m_DriverWaitTicks == m_WaitForDriverInitialized) {
      m_DriverWaitTicks = 0;
      ApplyAllSettings();
      EnableSharingDhcp();
    } else {
      m_DriverWaitTimer = SetTimer(TIMER_DRIVER_WAIT, kDriverWaitMs, nullptr);
    }
  }

  if (!g_bDeviceLost && m_bReady && IsAdapterPresent())
    StatusCheck();
  else
    Recover();
}

void CHideDlg::StatusCheck() {
  DWORD value = 0;
  DWORD returned = 0;
  if (QueryApOid(OID_KX_AP_RADIO, &value, sizeof value, &returned)) g_bRadioOn = value ? 1 : 0;
  if (!g_bRadioOn) {
    // The radio going off dropped every station, and the driver logged each
    // drop: the log is read while the radio stays off, so the Event Log page
    // shows the drops when they happen rather than once the radio is back.
    PollEventLog();
    UpdateTrayIcon(IDI_AP_LOST);
    return;
  }
  DWORD mode = 0;
  // The reported mode is mapped before the comparison, as the applied one holds mapped codes: a
  // reported 2 becomes 0 and matches an applied 0. A difference sends all settings again.
  if (QueryApOid(OID_802_11_AUTHENTICATION_MODE, &mode, sizeof mode, &returned) &&
      MapAuthenType(static_cast<long>(mode)) != m_AppliedAuthMode)
    ApplyAllSettings();
  LONG rssi = 0;
  if (QueryApOid(OID_802_11_RSSI, &rssi, sizeof rssi, &returned)) {
    const int percent = ApRssiToPercent(rssi);
    // -50 dBm is 80 percent and good, -60 is 60 and normal, -75 is 30 and weak. A bound belongs to
    // the lower step: -55 dBm gives exactly 70 and shows normal.
    UpdateTrayIcon(percent > 70 ? IDI_AP_GOOD : percent > 40 ? IDI_AP_NORMAL : IDI_AP_WEAK);
  }
  PollEventLog();
  if (m_pSheet && m_pSheet->GetSafeHwnd()) {
    ReadCheckBuild();
    m_pSheet->Refresh();
  }
  if (IsWzcServiceRunning()) StopWzcService();
}

void CHideDlg::PollEventLog() {
  _EVENT_LOG_REPLY reply;
  std::memset(&reply, 0, sizeof reply);
  DWORD returned = 0;
  if (!QueryApOid(OID_KX_AP_EVENT_LOG, &reply, sizeof reply, &returned)) return;
  // The count is not trusted beyond the ten entries the reply holds.
  const size_t count = reply.Count > 10 ? 10 : reply.Count;
  // With 95 events held and 10 new, the 5 oldest go and a read position of 95 becomes 90, still
  // pointing at the same next event; a position of 3 stops at 0. Without the shift the page would
  // skip events it has not listed.
  if (count + g_ApEventLog.size() > kApEventLogLimit) {
    const size_t drop = count + g_ApEventLog.size() - kApEventLogLimit;
    const size_t removed = drop > g_ApEventLog.size() ? g_ApEventLog.size() : drop;
    g_ApEventLog.erase(g_ApEventLog.begin(), g_ApEventLog.begin() + static_cast<long>(removed));
    g_ApEventLogShown = g_ApEventLogShown > static_cast<int>(removed) ? g_ApEventLogShown - static_cast<int>(removed) : 0;
  }
  for (size_t i = 0; i < count; ++i) g_ApEventLog.push_back(reply.Entries[i]);
}

// While the card is out, m_bReady is FALSE and the icon shows no adapter; once it is back, the
// still set g_bDeviceLost leads to a new start. Discovery runs here only while the class key path
// is empty.
void CHideDlg::Recover() {
  KillTimer(TIMER_STATUS);
  DestroySheet();
  const BOOL present = IsAdapterPresent();
  m_StatusTimer = SetTimer(TIMER_STATUS, kStatusPeriodMs, nullptr);
  if (present && g_AdapterClassKeyPath[0] == 0) {
    // The driver was not ready when the program started, so nothing was
    // set up: find the adapter again and start the access point once it is.
    m_bReady = DiscoverAdapter(FALSE);
    if (m_bReady) {
      UpdateTrayIcon(IDI_AP_LOST);
      StartAccessPoint(FALSE);
      g_bDeviceLost = 0;
    } else {
      UpdateTrayIcon(IDI_AP_NOTEXIST);
    }
    return;
  }
  m_bReady = present;
  if (m_bReady && g_bDeviceLost) {
    UpdateTrayIcon(IDI_AP_LOST);
    StartAccessPoint(FALSE);
    g_bDeviceLost = 0;
  }
  if (!m_bReady) {
    UpdateTrayIcon(IDI_AP_NOTEXIST);
    g_bMatchedUsb = 0;
  }
}

LRESULT CHideDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_POWERBROADCAST && wParam == PBT_APMSUSPEND) {
    // The range takes in TIMER_STATUS (1) and TIMER_DRIVER_WAIT (4); killing an id that is not
    // running does nothing.
    for (UINT_PTR id = 1; id <= 4; ++id) KillTimer(id);
  } else if (message == WM_POWERBROADCAST && wParam == PBT_APMRESUMEAUTOMATIC) {
    m_StatusTimer = SetTimer(TIMER_STATUS, kStatusPeriodMs, nullptr);
    // The driver gets its full wait again after a resume; if it is not ready at once, OnTimer goes
    // on asking.
    m_DriverWaitTicks = 0;
    DWORD ready = 0;
    DWORD returned = 0;
    QueryApOid(OID_KX_AP_DRIVER_READY, &ready, sizeof ready, &returned);
    if (ready == 1)
      ApplyAllSettings();
    else
      m_DriverWaitTimer = SetTimer(TIMER_DRIVER_WAIT, kDriverWaitMs, nullptr);
  } else if (message == WM_DEVICECHANGE) {
    // The message also comes for other devices, so the adapter itself is tested. Open boxes are
    // told to close because m_bBusy keeps OnTimer from reaching Recover while one is up.
    if (!IsAdapterPresent()) {
      g_bDeviceLost = 1;
      CloseMessageBoxes();
    }
  }
  return CDialog::DefWindowProc(message, wParam, lParam);
}

// BeginPaint and EndPaint validate the window; without them WM_PAINT would keep coming. Hiding
// here undoes the showing that a modal dialog gets by itself.
void CHideDlg::OnPaint() {
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
  ShowWindow(SW_HIDE);
}

void CHideDlg::OnDestroy() {
  DisableSharingDhcp();
  FlushApPendingSets();
  CDialog::OnDestroy();
}

LRESULT CHideDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
  if (m_bBusy) return 0;
  if (lParam == WM_LBUTTONDBLCLK) {
    if (m_bReady && IsAdapterPresent()) ShowPropertySheet();
  } else if (lParam == WM_RBUTTONDOWN) {
    ShowTrayMenu();
  }
  return 0;
}

void CHideDlg::ShowTrayMenu() {
  // The switch to station mode is offered only when the station utility is
  // installed beside this one.
  char station[MAX_PATH] = {};
  bool withStation = false;
  if (corvina::PathBesideExecutable("Corvina.exe", station, sizeof station)) {
    HANDLE file = CreateFileA(station, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      withStation = true;
    }
  }
  HMENU menu = LoadMenuA(BelvaneInstance(), MAKEINTRESOURCEA(withStation ? IDM_AP_TRAY_WITH_STATION : IDM_AP_TRAY));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  ModifyMenuA(popup, ID_AP_TRAY_OPEN, MF_BYCOMMAND | MF_STRING, ID_AP_TRAY_OPEN, g_UiStr.IDS_TRAY_LAUNCH);
  if (withStation)
    ModifyMenuA(popup, ID_TRAY_STATION, MF_BYCOMMAND | MF_STRING, ID_TRAY_STATION,
                g_UiStr.IDS_TRAY_SWITCH_STATION_MODE);
  ModifyMenuA(popup, ID_AP_TRAY_EXIT, MF_BYCOMMAND | MF_STRING, ID_AP_TRAY_EXIT, g_UiStr.IDS_TRAY_EXIT);
  POINT at = {};
  GetCursorPos(&at);
  ::SetForegroundWindow(m_hWnd);
  // The window has to be in the foreground before this call, or a click outside would not close
  // the menu. The choice arrives as WM_COMMAND and goes through the message map.
  TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
  DestroyMenu(menu);
}

void CHideDlg::OnTrayOpen() {
  if (!m_bBusy && m_bReady && IsAdapterPresent()) ShowPropertySheet();
}

void CHideDlg::ShowPropertySheet() {
  if (m_bBusy) return;
  if (!m_bReady) {
    ShowBox(g_UiStr.IDS_DRIVER_NOTOK, MB_ICONHAND);
    return;
  }
  ReadCheckBuild();
  if (m_pSheet && m_pSheet->GetSafeHwnd()) {
    m_pSheet->SetForegroundWindow();
    return;
  }
  // A sheet object can outlive its window, so the old one is freed before a new one is made.
  delete m_pSheet;
  m_pSheet = nullptr;
  // The new sheet's event list starts empty, so reading begins again at the oldest kept event.
  g_ApEventLogShown = 0;
  m_pSheet = new CKvPropSheet(g_UiStr.IDS_KORVEL_CONFIG_TITLE, this, 0);
  m_pSheet->Create(this);
  RECT sheet = {};
  m_pSheet->GetWindowRect(&sheet);
  if (HWND ok = ::GetDlgItem(m_pSheet->GetSafeHwnd(), IDOK)) {
    RECT button = {};
    ::GetWindowRect(ok, &button);
    // Both rectangles are in screen coordinates: a sheet top of 100 and a button bottom of 480
    // give a height of 480 + 10 - 100 = 390, so the sheet ends just below OK.
    m_pSheet->MoveWindow(sheet.left, sheet.top, sheet.right - sheet.left, button.bottom + 10 - sheet.top);
  }
  m_pSheet->SetForegroundWindow();
}

void CHideDlg::DestroySheet() {
  if (!m_pSheet) return;
  if (m_pSheet->GetSafeHwnd()) m_pSheet->DestroyWindow();
  delete m_pSheet;
  m_pSheet = nullptr;
}

void CHideDlg::ReadCheckBuild() {
  HKEY key = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, 0xF003F, &key) != ERROR_SUCCESS) return;
  char text[128];
  if (ApRegReadText(key, "bCheckBuild", text, sizeof text) != ERROR_SUCCESS)
    ApRegSetText(key, "bCheckBuild", "0", g_AdapterClassKeyPath);
  ApRegCloseKey(key);
}

BOOL CHideDlg::AddTrayIcon() {
  NOTIFYICONDATAA nid;
  m_TrayIcon = m_bReady ? IDI_AP_LOST : IDI_AP_NOTEXIST;
  FillIconData(&nid, m_hWnd, m_TrayIcon);
  BOOL ok = Shell_NotifyIconA(NIM_ADD, &nid);
  if (ok) m_bTrayAdded = TRUE;
  return ok;
}

// NIM_MODIFY fails when the shell does not hold the icon, for instance after Explorer has
// restarted; deleting and adding it brings it back.
BOOL CHideDlg::UpdateTrayIcon(UINT iconId) {
  NOTIFYICONDATAA nid;
  FillIconData(&nid, m_hWnd, iconId);
  m_TrayIcon = iconId;
  BOOL ok = Shell_NotifyIconA(NIM_MODIFY, &nid);
  if (!ok) {
    Shell_NotifyIconA(NIM_DELETE, &nid);
    ok = Shell_NotifyIconA(NIM_ADD, &nid);
  }
  if (m_pSheet && m_pSheet->GetSafeHwnd())
    m_pSheet->SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(nid.hIcon));
  return ok;
}

BOOL CHideDlg::DeleteTrayIcon() {
  NOTIFYICONDATAA nid;
  std::memset(&nid, 0, sizeof nid);
  nid.cbSize = sizeof nid;
  nid.hWnd = m_hWnd;
  nid.uID = kTrayIconId;
  BOOL ok = Shell_NotifyIconA(NIM_DELETE, &nid);
  if (ok) m_bTrayAdded = FALSE;
  return ok;
}

// The box is found by the title ShowBox gives it. Posting lets the caller go on without waiting
// for it to close.
void CHideDlg::CloseMessageBoxes() {
  if (HWND box = ::FindWindowA(nullptr, g_UiStr.IDS_BELVANEMSG)) ::PostMessageA(box, WM_CLOSE, 0, 0);
}

void CHideDlg::OnTrayExit() {
  if (m_bBusy) return;
  DestroySheet();
  CloseMessageBoxes();
  DeleteTrayIcon();
  KillTimer(TIMER_STATUS);
  EndDialog(1);
}

// A failure to open or query counts as not running, and so does a service still starting or
// stopping.
BOOL IsWzcServiceRunning() {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return FALSE;
  BOOL running = FALSE;
  if (SC_HANDLE service = OpenServiceA(manager, "WZCSVC", SERVICE_QUERY_STATUS)) {
    SERVICE_STATUS status = {};
    if (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING) running = TRUE;
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return running;
}

// The stop is requested but not waited for, so the service may still be stopping on return.
void StopWzcService() {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return;
  if (SC_HANDLE service = OpenServiceA(manager, "WZCSVC", SERVICE_ALL_ACCESS)) {
    SERVICE_STATUS status = {};
    if (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED)
      ControlService(service, SERVICE_CONTROL_STOP, &status);
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
}

}  // namespace belvane
