/*
 * Runs the program's hidden window: it sets up shared state at start, brings the wireless device
 * up, and passes scan and radio events on to the pages of the main window. OnInitDialog builds the
 * registry proxy, callbacks and scan buffers first, because StartDevice, which it calls once an
 * adapter is found, relies on them. Scan data lives in three global buffers that this window
 * allocates and frees; message handlers do not carry lists, they post a notice to open pages,
 * which read the shared buffers. The registry members are thin forwarders to the proxy. OnDestroy
 * tears down in an order that keeps the proxy until the last registry write is done, and the
 * destructor repeats the releases for a window that skipped it.
 */
#include "station/shell/HideDlg.h"

#include <cstdio>
#include <cstring>

#include "station/device/AdapterSettings.h"
#include "station/device/AdapterChooser.h"
#include "station/device/ApDefaultProfile.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"
#include "station/device/WapiBinding.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanNotify.h"
#include "station/device/WscCredentials.h"
#include "station/profiles/ProfileActivation.h"
#include "station/resources/Resources.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/CorvinaApp.h"
#include "station/shell/ChannelList.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/IniReader.h"
#include "station/shell/LangStrings.h"
#include "station/shell/MainPages.h"
#include "station/shell/ResizeDlg.h"
#include "station/shell/ScanLists.h"
#include "station/shell/SelCardDlg.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/AuthenStatusRing.h"

namespace corvina {

namespace {

const char kStandardUserWarning[] =
    "You have no 'Administrator' privilege, so some features may not work successfully";

// The register the two EEPROM bits are read from.
constexpr DWORD kEepromRegisterKind = 3;
constexpr DWORD kEepromRegisterOffset = 54;

// Registered in OnInitDialog as the callback behind g_pfnGetSettingsFolder, so it has to cope with
// being called without an application object; it then answers an empty string.
CString SettingsFolderOfApp() {
  CCorvinaApp* app = GetCorvinaApp();
  return app ? app->GetSettingsFolder() : CString();
}

// 1 while the settings are shared by every user of the machine, 0 while
// they live in the user's own folder: Native WiFi then keeps the profiles
// (and their keys) for that user alone.
int FolderModeOfApp() {
  CCorvinaApp* app = GetCorvinaApp();
  return app ? app->GetFolderMode() : 1;
}

// The start-up and the hardware switch have no user to tell of a Radio
// value the class key did not take: it goes to the debug log.
void LogRadioNotStored(int on) {
  // The logged number is the inverse of the argument: on = 1 prints ' 0' and on = 0 prints ' 1',
  // padded to two places by %2d.
  char text[64] = {};
  std::snprintf(text, sizeof text, "RegSetValueEx REGSTR_RADIO '%2d' failed\n", on ? 0 : 1);
  AppendDebugText(text);
}

}  // namespace

// Returns null both when the path cannot be built within MAX_PATH and when the load fails. The
// caller owns the module and must release it with FreeLibrary.
HMODULE LoadLibraryBesideExecutable(const char* fileName) {
  char path[MAX_PATH] = {};
  if (!PathBesideExecutable(fileName, path, sizeof(path))) return nullptr;
  return LoadLibraryA(path);
}

BEGIN_MESSAGE_MAP(CHideDlg, CDialog)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE(UM_TRAY_NOTIFY, &CHideDlg::OnTrayNotify)
ON_MESSAGE(UM_SCAN_READY, &CHideDlg::OnScanReady)
ON_MESSAGE(UM_SCAN_FAILED, &CHideDlg::OnScanFailed)
ON_MESSAGE(UM_RADIO_OFF, &CHideDlg::OnRadioOff)
ON_COMMAND(ID_TRAY_LAUNCH, &CHideDlg::OnTrayLaunch)
ON_COMMAND(ID_TRAY_EXIT, &CHideDlg::OnTrayExit)
// The monitor, the tray menu and the mode swap (HideDlgTimers.cpp, TrayMenu.cpp).
ON_WM_TIMER()
ON_MESSAGE(UM_CONNECTED, &CHideDlg::OnConnected)
ON_MESSAGE(UM_ROAMING_END, &CHideDlg::OnIgnoredMessage)
ON_MESSAGE(UM_INTERFACE_ARRIVAL, &CHideDlg::OnIgnoredMessage)
ON_MESSAGE(UM_DISCONNECTED, &CHideDlg::OnIgnoredMessage)
ON_MESSAGE(UM_CONNECT_FAILED, &CHideDlg::OnIgnoredMessage)
ON_MESSAGE(UM_ENABLE_UI, &CHideDlg::OnEnableUi)
ON_MESSAGE(UM_RADIO_ON, &CHideDlg::OnRadioOn)
ON_MESSAGE(UM_ADHOC_CONNECT_FAILED, &CHideDlg::OnAdhocConnectFailed)
ON_MESSAGE(UM_CONNECT_START, &CHideDlg::OnConnectStart)
ON_MESSAGE(UM_CCX_EVENT, &CHideDlg::OnCcxEvent)
ON_MESSAGE(UM_CCX_EVENT + 1, &CHideDlg::OnCcxEvent)
ON_MESSAGE(UM_CCX_EVENT + 2, &CHideDlg::OnCcxEvent)
ON_MESSAGE(UM_CCX_EVENT + 3, &CHideDlg::OnCcxEvent)
ON_MESSAGE(UM_EAP_CONFIG_DONE, &CHideDlg::OnEapConfigDone)
ON_MESSAGE(UM_EAP_CONFIG_NOT_STORED, &CHideDlg::OnEapConfigNotStored)
ON_MESSAGE(UM_WMI_EVENT, &CHideDlg::OnWmiEvent)
ON_MESSAGE(UM_CONNECT_REFUSED, &CHideDlg::OnConnectRefused)
ON_COMMAND(ID_TRAY_SWITCH_AP_MODE, &CHideDlg::OnSwitchToApMode)
ON_COMMAND(ID_TRAY_SWITCH_KVCONFIG, &CHideDlg::OnUnusedTrayCommand)
ON_COMMAND(ID_TRAY_SWITCH_ZEROCONFIG, &CHideDlg::OnUnusedTrayCommand)
END_MESSAGE_MAP()

CHideDlg::CHideDlg(CWnd* parent) : CDialog(IDD_HIDE, parent), m_MessageBox(nullptr) {
  // The EAP-FAST method ships with the utility: only the copy beside the
  // executable is loaded, never one found on the search path.
  m_hEapFastModule = LoadLibraryBesideExecutable("CiscoEapFast.dll");
  // The WMI watch asks the shell whether the current connect record reports
  // its link itself.
  g_pfnSuppressMediaConnect = &IsMediaConnectHeldBack;
}

// After a normal destroy, OnDestroy has already nulled the module handles, the buffers and the
// proxy, so those steps find nothing to do here. The main window object, the tray icons, the WMI
// watch and g_pHideDlg are dealt with in either case.
CHideDlg::~CHideDlg() {
  // A window torn down without its destroy handling (the process ended
  // from outside) still gives back what it owns.
  FreeScanBuffers();
  delete m_pMainDlg;  // the main window object, when the program ended with it open
  m_pMainDlg = nullptr;
  delete m_pRegistryProxy;
  m_pRegistryProxy = nullptr;
  if (m_hCertModule) FreeLibrary(m_hCertModule);
  if (m_hEapFastModule) FreeLibrary(m_hEapFastModule);
  SweepTrayIcons();
  m_WmiWatch.Stop();
  // The comparison keeps a dialog that is being destroyed from clearing the pointer of another one
  // that has registered itself since.
  if (g_pHideDlg == this) g_pHideDlg = nullptr;
}

BOOL CHideDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  if (HICON icon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME))) {
    SendMessage(WM_SETICON, 1 /* ICON_BIG */, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, 0 /* ICON_SMALL */, reinterpret_cast<LPARAM>(icon));
  }
  // A second copy of the program finds this window by its title.
  SetWindowText("Corvina");
  g_pHideDlg = this;
  g_pfnGetSettingsFolder = &SettingsFolderOfApp;
  // The site list keeps old entries only on channels the adapter may use.
  g_pfnBuildChannelList = &BuildChannelList;

  g_LangStrings.Load();
  // Must exist before StartDevice runs, which dereferences the proxy without a check. The
  // forwarders below answer ERROR_INVALID_HANDLE until this point.
  m_pRegistryProxy = new CRegistryProxy();

  // Both fields start from the same session id, so no session change is recorded before the
  // session timer first fires.
  m_OwnConsoleSession = m_LastConsoleSession = WTSGetActiveConsoleSessionId();
  SetTimer(TIMER_SESSION, 2000, nullptr);

  if (DesktopIsSmall()) {
    g_bSmallScreen = 1;
    // WS_EX_TOOLWINDOW is added to the existing extended styles rather than replacing them; a tool
    // window gets no taskbar button and no Alt+Tab entry.
    LONG_PTR ex = ::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ex | WS_EX_TOOLWINDOW);
  } else {
    g_bSmallScreen = 0;
  }

  m_Discovery.m_hWnd = m_hWnd;
  m_Discovery.m_pfnReadIniString = &ReadIniStringForDiscovery;
  m_Wlan.SetRegistryForwarder(WapiRegistryForwarder());
  // The lambda captures this, so the discovery object may call it only while the dialog lives,
  // which holds because it is a member. It has to be set before DiscoverAdapter, as do the window
  // handle and the ini reader above.
  m_Discovery.m_AttachNativeWifi = [this](const char* adapterName) {
    m_Wlan.Attach(adapterName, m_hWnd, FolderModeOfApp());
  };
  m_Discovery.LoadDeviceFamilyTable();

  // Comes before StartDevice, which copies the first BSS list into these buffers and skips that
  // step when they are null.
  AllocScanBuffers();
  std::memset(&g_CurrentSsid, 0, sizeof(g_CurrentSsid));
  std::memset(g_CurrentBssid, 0, sizeof(g_CurrentBssid));

  GetOsKind();
  g_bWow64 = IsWow64();
  // Sets the administrator flag that the warning just below tests, so the two cannot be swapped.
  CheckAdministrator();

  if (!g_bAdministrator && IniFlagIs("Account", "WarningMessageForGenUser", "1", "1"))
    ShowMessageBox(kStandardUserWarning);

  ReadShowCountryRegion();
  ReadShowPassword();
  // Read before the device starts, so that the profile store already knows whether to encrypt
  // secrets when StartDevice applies the active profile.
  ReadPasswordEncryption();

  // Several adapters: the user picks one in the chooser dialog.
  g_pfnChooseAdapter = &ChooseAdapterWithDialog;
  // A missing adapter does not end the start-up: the device steps are skipped, while the monitor
  // timer and the tray icon are still set up.
  m_bAdapterPresent = m_Discovery.DiscoverAdapter();
  if (m_bAdapterPresent) StartDevice(m_bShowMainAtStart);

  SetTimer(TIMER_MONITOR, 2000, nullptr);
  AddTrayIcon();
  ClearAuthenStatusRing();
  return TRUE;
}

// Can run more than once in the life of the window, so it resets the WPS state and reads settings
// afresh instead of relying on initial values. The order matters: station mode is restored before
// the settings are read, and the radio state is known before scanning or connecting is decided.
// Requires a registry proxy.
void CHideDlg::StartDevice(int showMainWindow) {
  CRegistryProxy& proxy = *m_pRegistryProxy;
  m_PowerSaveMode = ReadPSMode(proxy);

  int supports5GHz = 0;
  // The return code is kept as well as the flag, because ApplyActiveProfile takes it further down.
  // Zero means the query succeeded.
  DWORD wlanAnswer = m_Wlan.Supports5GHz(&supports5GHz);
  g_b5GHzSupported = (wlanAnswer == 0 && supports5GHz) ? 1 : 0;
  DWORD countryWirelessMode = 0;
  // The country setting can withdraw 5 GHz support but not grant it. The top four bits must equal
  // 1: 0x10000000 >> 28 gives 1 and keeps the support, 0x20000000 >> 28 gives 2 and clears it. If
  // the value cannot be read, the adapter's own answer stands.
  if (g_b5GHzSupported && ReadCountryWirelessMode(&countryWirelessMode))
    g_b5GHzSupported = (countryWirelessMode >> 28) == 1 ? 1 : 0;

  std::memset(&WscCredentialTable, 0, sizeof(WscCredentialTable));
  std::memset(g_WpsBssid, 0, sizeof(g_WpsBssid));
  g_WpsChannel = 1;

  ReadEepromBit8(&g_EepromBit8);
  ReadEepromBit9(&g_EepromBit9);

  if (!IsStationMode()) SwitchBackToStationMode();

  g_bIeee80211h = ReadIeee80211h(proxy);
  WriteApDefaultProfile(proxy);

  // IsBusy reports true while this is set, which covers the mode read and the driver query; it
  // must be cleared again on every path out of this stretch.
  m_bBusy = 1;
  ReadWirelessModeAndChannel(proxy, &FitWirelessMode);
  DWORD returned = 0;
  WORD version = 0;
  // A failed query leaves the previous g_DriverVersion in place instead of storing the zero in the
  // local variable.
  if (QueryOid(OID_GEN_DRIVER_VERSION, &version, sizeof(version), &returned)) g_DriverVersion = version;
  m_bBusy = 0;

  g_bRadioOn = ReadRadioOn(proxy);
  // Writes the state just read straight back, so that the device and the stored value start out in
  // agreement. A failure is logged and the start-up goes on.
  if (!WriteRadio(proxy, m_Wlan, g_bRadioOn)) LogRadioNotStored(g_bRadioOn);

  char profile[256] = {};
  ProfileGetString(g_AdapterInstanceId, ROLE_STA, "Config", "CurProfile", profile, sizeof(profile));
  // An empty answer means no current profile is stored; the global name then keeps its earlier
  // value.
  if (profile[0]) g_CurrentProfileName = profile;

  if (g_bRadioOn) {
    if (g_pScanResult && g_pSiteList) {
      m_Wlan.GetBssList(g_pScanResult, kScanBufferSize);
      // The site list starts as a full copy of the first result. Both blocks are kScanBufferSize
      // bytes, so the copy fits whatever the number of entries.
      std::memcpy(g_pSiteList, g_pScanResult, kScanBufferSize);
      MarkSiteListHeardNow();
    }
    g_bWpaSupported = 1;
    // The check matters when the device is started again: a second load would raise the library's
    // reference count, and the single FreeLibrary at shutdown would not release it.
    if (!m_hCertModule) m_hCertModule = LoadLibraryBesideExecutable("KvCertMgr.dll");
    if (IniFlagIs("AuthEncry", "SupportWAPI", "0", "1")) g_bWapiSupported = 1;
    m_Timer8Id = SetTimer(TIMER_SCAN_LIST, 4000, nullptr);
    ApplyActiveProfile(1, 0, wlanAnswer);
  } else {
    LoadWscSettings();
  }

  // Armed before the main window opens: its WPS page takes this duty over
  // while it exists.
  SetTimer(TIMER_PAGES, 1000, nullptr);
  if (showMainWindow) ShowMainWindow();

  CRegeditLastKey::WriteLastKey(proxy, g_AdapterClassKey);
}

// Tests the window as well as the pointer, since the object can outlive its window. Callers use
// this before touching m_pMainDlg.
int CHideDlg::IsMainDlgOpen() const { return m_pMainDlg && ::IsWindow(m_pMainDlg->m_hWnd) ? 1 : 0; }

int CHideDlg::IsWpsPageOpen() const {
  return IsMainDlgOpen() && m_pMainDlg->m_pWpsPage && ::IsWindow(m_pMainDlg->m_pWpsPage->m_hWnd) ? 1 : 0;
}

// The namespace prefix is needed here and in the two wrappers below: without it the name would
// resolve to the member itself, and the call would not reach the free function.
void CHideDlg::MergeScanList() { corvina::MergeScanList(); }

void CHideDlg::SplitString(const CString& text, const CString& separator, CStringArray& parts) {
  corvina::SplitString(text, separator, parts);
}

BOOL CHideDlg::ParseHtFlags(const NDIS_WLAN_BSSID_EX* entry, int* flag1, int* flag2, int* flag3, BYTE mcs[16]) {
  return corvina::ParseHtFlags(entry, flag1, flag2, flag3, mcs);
}

LSTATUS CHideDlg::RegOpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key) {
  if (!m_pRegistryProxy) return ERROR_INVALID_HANDLE;
  return m_pRegistryProxy->OpenKey(root, subKey, options, access, key);
}

LSTATUS CHideDlg::RegSetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size,
                              LPCSTR keyPath, HKEY root, BOOL encrypt) {
  if (!m_pRegistryProxy) return ERROR_INVALID_HANDLE;
  return m_pRegistryProxy->SetValue(key, name, reserved, type, data, size, keyPath, root, encrypt);
}

LSTATUS CHideDlg::RegQueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size,
                                BOOL decrypt) {
  if (!m_pRegistryProxy) return ERROR_INVALID_HANDLE;
  return m_pRegistryProxy->QueryValue(key, name, reserved, type, data, size, decrypt);
}

LSTATUS CHideDlg::RegCreateKey(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                               REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* key, DWORD* disposition) {
  if (!m_pRegistryProxy) return ERROR_INVALID_HANDLE;
  return m_pRegistryProxy->CreateKey(root, subKey, reserved, keyClass, options, access, security, key, disposition);
}

LSTATUS CHideDlg::RegDeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath) {
  if (!m_pRegistryProxy) return ERROR_INVALID_HANDLE;
  return m_pRegistryProxy->DeleteValue(key, name, keyPath);
}

LSTATUS CHideDlg::RegDeleteKey(HKEY key, LPCSTR subKey, LPCSTR keyPath) {
  if (!m_pRegistryProxy) return ERROR_INVALID_HANDLE;
  return m_pRegistryProxy->DeleteKey(key, subKey, keyPath);
}

LSTATUS CHideDlg::RegDeleteTree(HKEY key, LPCSTR subKey, LPCSTR keyPath) {
  if (!m_pRegistryProxy) return ERROR_INVALID_HANDLE;
  return m_pRegistryProxy->DeleteTree(key, subKey, keyPath);
}

LSTATUS CHideDlg::SetAdapterEnabled(LPCSTR instance, DWORD enable) {
  if (!m_pRegistryProxy) return ERROR_INVALID_HANDLE;
  return m_pRegistryProxy->SetAdapterEnabled(instance, enable);
}

int CHideDlg::GetAllowStandardUserSetAdvance() const {
  // Normalises the proxy's field: 1 gives 1, while any other value, like a missing proxy, gives 0.
  return m_pRegistryProxy && m_pRegistryProxy->m_AllowStandardUserSetAdvance == 1 ? 1 : 0;
}

int CHideDlg::GetAllowStandardUserSetProfile() const {
  return m_pRegistryProxy && m_pRegistryProxy->m_AllowStandardUserSetProfile == 1 ? 1 : 0;
}

void CHideDlg::ApplyRadioState() {
  g_bRadioOn = m_bHardwareRadioOff == 0 ? 1 : 0;
  FollowRadioState();
  // The last operand performs the write, so the tests before it act as guards: without the right
  // to change settings, a class key or a proxy, nothing is written and nothing is logged.
  if ((g_bAdministrator || GetAllowStandardUserSetAdvance()) && g_AdapterClassKey[0] && m_pRegistryProxy &&
      !WriteRadioValue(*m_pRegistryProxy, g_bRadioOn))
    LogRadioNotStored(g_bRadioOn);
}

void CHideDlg::FollowRadioState() {
  CCorvinaDlg* main = IsMainDlgOpen() ? m_pMainDlg : nullptr;
  if (main) main->ShowRadioState();
  if (main && main->m_pSiteSurveyPage) {
    // Set before the scan is requested, so the page is already marked for a refill when the result
    // arrives.
    main->m_pSiteSurveyPage->m_bRefillPending = 1;
    RequestScan();
  }
}

namespace {

// Posts to a page of the open main window; pages that are not created yet
// are left out.
void PostToPage(CWnd* page, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  // Posting returns at once, so a handler does not wait for the page to rebuild its list. The
  // IsWindow test covers a page object whose window is already gone.
  if (page && ::IsWindow(page->m_hWnd)) ::PostMessageA(page->m_hWnd, message, wParam, lParam);
}

// The list begins with its entry count as a ULONG. It is copied out with memcpy because the buffer
// is plain bytes; a missing buffer counts as an empty list.
ULONG SiteListCount() {
  ULONG count = 0;
  if (g_pSiteList) std::memcpy(&count, g_pSiteList, sizeof(count));
  return count;
}

}  // namespace

LRESULT CHideDlg::OnScanReady(WPARAM, LPARAM) {
  g_bScanPending = 0;
  // The site survey merges the staging list when it gets the message.
  if (IsMainDlgOpen()) PostToPage(m_pMainDlg->m_pSiteSurveyPage, UM_SCAN_READY);
  if (IsWpsPageOpen()) PostToPage(m_pMainDlg->m_pWpsPage, UM_SCAN_READY);
  return 0;
}

// The site survey page hears of a failure only when there is nothing to show: with a count of 0 it
// gets UM_SCAN_READY, so it still finishes its refresh, while with 5 entries it gets no message
// and keeps what it has. The WPS page is told of the failure itself.
LRESULT CHideDlg::OnScanFailed(WPARAM, LPARAM) {
  g_bScanPending = 0;
  if (SiteListCount() == 0 && IsMainDlgOpen()) PostToPage(m_pMainDlg->m_pSiteSurveyPage, UM_SCAN_READY);
  if (IsWpsPageOpen()) PostToPage(m_pMainDlg->m_pWpsPage, UM_SCAN_FAILED);
  return 0;
}

LRESULT CHideDlg::OnRadioOff(WPARAM, LPARAM) {
  if (!IsMainDlgOpen()) return 0;
  // Nothing heard before the radio went off may be merged afterwards.
  ClearScanStaging();
  // Zeroing the leading count is enough to empty the list: the old entries stay in memory, but
  // readers that go by the count no longer see them.
  if (g_pSiteList) std::memset(g_pSiteList, 0, sizeof(ULONG));
  PostToPage(m_pMainDlg->m_pSiteSurveyPage, UM_SCAN_READY);
  if (IsWpsPageOpen()) PostToPage(m_pMainDlg->m_pWpsPage, UM_SCAN_READY);
  return 0;
}

// Sends three DWORDs, the register kind, its offset and a slot for the value, and the driver
// answers in the same buffer. The output is written only on a usable answer, so callers must give
// it a sensible value beforehand.
void CHideDlg::ReadEepromBit8(int* out) {
  if (!g_bHtSettingSupported) return;
  DWORD request[3] = {kEepromRegisterKind, kEepromRegisterOffset, 0};
  DWORD returned = 0;
  // A refused query leaves the bit as it was: an unanswered buffer is no
  // register value.
  if (!QueryOid(OID_KX_REGISTER_ACCESS, request, sizeof(request), &returned)) return;
  std::memcpy(m_RegisterRequest, request, sizeof(request));
  // The bit is inverted: a value of 0x0100 has bit 8 set and gives 0, while 0x0000 gives 1. A
  // value of exactly 0xFFFF is not taken as a setting and leaves the output alone.
  if (request[2] != 0xFFFF) *out = ((~request[2]) >> 8) & 1;
}

// Same exchange as for bit 8, repeated rather than shared, so each call queries the driver again.
// Here 0x0200 gives 0 and 0x0100 gives 1, since only bit 9 counts.
void CHideDlg::ReadEepromBit9(int* out) {
  if (!g_bHtSettingSupported) return;
  DWORD request[3] = {kEepromRegisterKind, kEepromRegisterOffset, 0};
  DWORD returned = 0;
  if (!QueryOid(OID_KX_REGISTER_ACCESS, request, sizeof(request), &returned)) return;
  std::memcpy(m_RegisterRequest, request, sizeof(request));
  if (request[2] != 0xFFFF) *out = ((~request[2]) >> 9) & 1;
}

void CHideDlg::ReadShowCountryRegion() {
  m_bShowCountryRegion = IniFlagIs("CountryRegion", "ShowCountryRegion", "0", "1") ? 1 : 0;
}

// Reversed compared with the country setting above: a match turns the display of passwords off.
void CHideDlg::ReadShowPassword() { m_bShowPasswords = IniFlagIs("AuthEncry", "ShowPassword", "0", "0") ? 0 : 1; }

void CHideDlg::ReadPasswordEncryption() {
  m_bPasswordEncryption = IniFlagIs("AuthEncry", "EncryptedPassword", "1", "1") ? 1 : 0;
  // The profile store follows the setting: with "0" secrets are stored as
  // given (reads still undo the transform).
  g_bProfileSecretsEncrypted = m_bPasswordEncryption;
}

void CHideDlg::AllocScanBuffers() {
  auto alloc = [](HGLOBAL* handle) -> BYTE* {
    *handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kScanBufferSize);
    // A movable block has no fixed address until it is locked, so each one stays locked for as
    // long as its global pointer is in use. Failure of either call yields null, which users of the
    // buffers have to check.
    return *handle ? static_cast<BYTE*>(GlobalLock(*handle)) : nullptr;
  };
  g_pScanResult = alloc(&m_hScanResult);
  g_pScanStaging = alloc(&m_hScanStaging);
  g_pSiteList = alloc(&m_hSiteList);
  // The scan worker fills the staging list only through this registration.
  SetScanStagingBuffer(g_pScanStaging, g_pScanStaging ? kScanBufferSize : 0);
}

void CHideDlg::FreeScanBuffers() {
  // The registration goes first; otherwise the scan worker could still write into a block that has
  // just been freed.
  SetScanStagingBuffer(nullptr, 0);
  for (HGLOBAL* handle : {&m_hScanResult, &m_hScanStaging, &m_hSiteList}) {
    if (*handle) {
      // Undoes the lock taken at allocation before the block is released. Handles are nulled
      // afterwards, which lets OnDestroy and the destructor both call this function.
      GlobalUnlock(*handle);
      GlobalFree(*handle);
      *handle = nullptr;
    }
  }
  g_pScanResult = g_pScanStaging = g_pSiteList = nullptr;
}

void CHideDlg::OnPaint() {
  // The window exists for its timers, tray icon and loop; it never shows.
  ShowWindow(SW_HIDE);
  // The base handling validates the window; without it Windows would keep sending WM_PAINT.
  CDialog::OnPaint();
}

namespace {

// Every queued action gives back what it owns: a connect record with its
// blobs, the SSID or BSSID block of an associate entry.
void ReleaseActionQueue() {
  // Takes entries from the front until none are left. The data is released before RemoveAt,
  // because the reference to the element is no longer valid after that.
  while (g_ActionQueue.GetSize() > 0) {
    _ACTION_DATA& action = g_ActionQueue.ElementAt(0);
    switch (action.Type) {
      case ACTION_CONNECT:
        ReleaseConnectRecord(static_cast<_STATION_PROFILE*>(action.Data));
        break;
      case ACTION_ASSOCIATE_SSID:
      case ACTION_ASSOCIATE_BSSID:
        FreeGlobalBlock(action.Data);
        break;
      default:
        break;
    }
    g_ActionQueue.RemoveAt(0);
  }
}

}  // namespace

// Counts processes by file name, ignoring case and including this one, so the threshold is above
// 1: a count of 1 returns 0, a count of 2 returns 1. If no snapshot can be taken, the answer is 0.
int IsSecondStationRunning() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  PROCESSENTRY32 entry = {};
  // Process32First fails unless the structure's size has been filled in.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (lstrcmpiA(entry.szExeFile, "Corvina.exe") == 0) ++count;
  CloseHandle(snapshot);
  return count > 1 ? 1 : 0;
}

void StopWapiConnection() {
  if (g_bWapiSupported != 1) return;
  WapiAccessUserCancle();
  WapiDisAssociate();
}

// Without a record nothing is held back. For example, with WPA support on and a nonzero
// NetworkType, AuthMode 4 returns true, while AuthMode 0 does so only with Use8021X set or
// LeapEnabled equal to 1.
bool IsMediaConnectHeldBack() {
  const _STATION_PROFILE* record = g_pCurrentProfile;
  if (!record) return false;
  const int auth = record->AuthMode;
  const bool wpaFamily = auth == 3 || auth == 4 || auth == 6 || auth == 7 || auth == 0x100 || auth == 0x200;
  const bool oneX = (auth == 0 || auth == 1) && record->Use8021X;
  if (g_bWpaSupported && record->NetworkType != 0 && (wpaFamily || oneX || record->LeapEnabled == 1)) return true;
  // Bit 0 of CCX2Control decides on its own here, whatever the network type and WPA support.
  return (record->CCX2Control & 1) != 0;
}

void CHideDlg::OnDestroy() {
  // Has to come first among the registry steps, since it needs the proxy that is deleted at the
  // end of this function. It is skipped when the defaults were already settled or no adapter key
  // is known.
  if (!m_bKeepStationDefaults && m_pRegistryProxy && g_AdapterClassKey[0]) CopyClassKeyToDefault(*m_pRegistryProxy);

  FreeScanBuffers();

  // The table hangs off the discovery object but is released here; pointer and count are reset
  // together so that no count remains for an array that is gone.
  delete[] m_Discovery.m_pDeviceFamilyTable;
  m_Discovery.m_pDeviceFamilyTable = nullptr;
  m_Discovery.m_DeviceFamilyCount = 0;

  if (m_hCertModule) FreeLibrary(m_hCertModule);
  if (m_hEapFastModule) FreeLibrary(m_hEapFastModule);
  // Cleared so that the destructor does not free the same modules a second time.
  m_hCertModule = m_hEapFastModule = nullptr;

  ReleaseActionQueue();
  FlushPendingSets();

  ReleaseConnectRecord(g_pCurrentProfile);
  // The WMI watch is stopped only in the destructor, and its callback reads this pointer; null
  // makes IsMediaConnectHeldBack return false instead of reading a released record.
  g_pCurrentProfile = nullptr;

  if (m_pRegistryProxy) {
    m_pRegistryProxy->Close();
    delete m_pRegistryProxy;
    // From here on the forwarders report ERROR_INVALID_HANDLE, and the destructor's own delete has
    // no effect.
    m_pRegistryProxy = nullptr;
  }
  CDialog::OnDestroy();
}

}  // namespace corvina
