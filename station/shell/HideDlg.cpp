#include "station/shell/HideDlg.h"

#include <cstring>

#include "station/device/AdapterSettings.h"
#include "station/device/AdapterChooser.h"
#include "station/device/ApDefaultProfile.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanNotify.h"
#include "station/device/WscCredentials.h"
#include "station/profiles/ProfileActivation.h"
#include "station/resources/Resources.h"
#include "station/shell/CorvinaApp.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/IniReader.h"
#include "station/shell/LangStrings.h"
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

CString SettingsFolderOfApp() {
  CCorvinaApp* app = GetCorvinaApp();
  return app ? app->GetSettingsFolder() : CString();
}

}  // namespace

HMODULE LoadLibraryBesideExecutable(const char* fileName) {
  char path[MAX_PATH] = {};
  if (!PathBesideExecutable(fileName, path, sizeof(path))) return nullptr;
  return LoadLibraryA(path);
}

BEGIN_MESSAGE_MAP(CHideDlg, CDialog)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE(UM_TRAY_NOTIFY, &CHideDlg::OnTrayNotify)
ON_COMMAND(ID_TRAY_LAUNCH, &CHideDlg::OnTrayLaunch)
ON_COMMAND(ID_TRAY_EXIT, &CHideDlg::OnTrayExit)
END_MESSAGE_MAP()

CHideDlg::CHideDlg(CWnd* parent) : CDialog(IDD_HIDE, parent), m_MessageBox(nullptr) {
  // The EAP-FAST method ships with the utility: only the copy beside the
  // executable is loaded, never one found on the search path.
  m_hEapFastModule = LoadLibraryBesideExecutable("CiscoEapFast.dll");
}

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

  g_LangStrings.Load();
  m_pRegistryProxy = new CRegistryProxy();

  m_OwnConsoleSession = m_LastConsoleSession = WTSGetActiveConsoleSessionId();
  SetTimer(TIMER_SESSION, 2000, nullptr);

  RECT desktop = {};
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  if (desktop.bottom - desktop.top < 660) {
    g_bSmallScreen = 1;
    LONG_PTR ex = ::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ex | WS_EX_TOOLWINDOW);
  } else {
    g_bSmallScreen = 0;
  }

  m_Discovery.m_hWnd = m_hWnd;
  m_Discovery.m_pfnReadIniString = &ReadIniStringForDiscovery;
  m_Discovery.m_AttachNativeWifi = [this](const char* adapterName) { m_Wlan.Attach(adapterName, m_hWnd); };
  m_Discovery.LoadDeviceFamilyTable();

  AllocScanBuffers();
  std::memset(&g_CurrentSsid, 0, sizeof(g_CurrentSsid));
  std::memset(g_CurrentBssid, 0, sizeof(g_CurrentBssid));

  GetOsKind();
  IsWow64();
  CheckAdministrator();

  if (!g_bAdministrator && IniFlagIs("Account", "WarningMessageForGenUser", "1", "1"))
    ShowMessageBox(kStandardUserWarning);

  ReadShowCountryRegion();
  ReadShowPassword();
  ReadPasswordEncryption();

  // Several adapters: the user picks one in the chooser dialog.
  g_pfnChooseAdapter = &ChooseAdapterWithDialog;
  m_bAdapterPresent = m_Discovery.DiscoverAdapter();
  if (m_bAdapterPresent) StartDevice(m_bShowMainAtStart);

  SetTimer(TIMER_MONITOR, 2000, nullptr);
  AddTrayIcon();
  ClearAuthenStatusRing();
  return TRUE;
}

void CHideDlg::StartDevice(int showMainWindow) {
  CRegistryProxy& proxy = *m_pRegistryProxy;
  m_PowerSaveMode = ReadPSMode(proxy);

  int supports5GHz = 0;
  DWORD wlanAnswer = m_Wlan.Supports5GHz(&supports5GHz);
  g_b5GHzSupported = (wlanAnswer == 0 && supports5GHz) ? 1 : 0;
  DWORD countryWirelessMode = 0;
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

  m_bBusy = 1;
  ReadWirelessModeAndChannel(proxy);
  DWORD returned = 0;
  WORD version = 0;
  if (QueryOid(OID_GEN_DRIVER_VERSION, &version, sizeof(version), &returned)) g_DriverVersion = version;
  m_bBusy = 0;

  g_bRadioOn = ReadRadioOn(proxy);
  WriteRadio(proxy, m_Wlan, g_bRadioOn);

  char profile[256] = {};
  ProfileGetString(g_AdapterInstanceId, ROLE_STA, "Config", "CurProfile", profile, sizeof(profile));
  if (profile[0]) g_CurrentProfileName = profile;

  if (g_bRadioOn) {
    m_Wlan.GetBssList(g_pScanResult, kScanBufferSize);
    if (g_pScanResult && g_pSiteList) std::memcpy(g_pSiteList, g_pScanResult, kScanBufferSize);
    g_bWpaSupported = 1;
    if (!m_hCertModule) m_hCertModule = LoadLibraryBesideExecutable("KvCertMgr.dll");
    if (IniFlagIs("AuthEncry", "SupportWAPI", "0", "1")) g_bWapiSupported = 1;
    m_Timer8Id = SetTimer(TIMER_SCAN_LIST, 4000, nullptr);
    ApplyActiveProfile(1, 0, wlanAnswer);
  } else {
    LoadWscSettings();
  }

  if (showMainWindow) ShowMainWindow();
  SetTimer(TIMER_PAGES, 1000, nullptr);

  CRegeditLastKey::WriteLastKey(proxy, g_AdapterClassKey);
}

int CHideDlg::IsMainDlgOpen() const { return 0; }

int CHideDlg::IsWpsPageOpen() const { return 0; }

void CHideDlg::ReadEepromBit8(int* out) {
  if (!g_bHtSettingSupported) return;
  DWORD request[3] = {kEepromRegisterKind, kEepromRegisterOffset, 0};
  DWORD returned = 0;
  // A refused query leaves the bit as it was: an unanswered buffer is no
  // register value.
  if (!QueryOid(OID_KX_REGISTER_ACCESS, request, sizeof(request), &returned)) return;
  std::memcpy(m_RegisterRequest, request, sizeof(request));
  if (request[2] != 0xFFFF) *out = ((~request[2]) >> 8) & 1;
}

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

void CHideDlg::ReadShowPassword() { m_bShowPasswords = IniFlagIs("AuthEncry", "ShowPassword", "0", "0") ? 0 : 1; }

void CHideDlg::ReadPasswordEncryption() {
  m_bPasswordEncryption = IniFlagIs("AuthEncry", "EncryptedPassword", "1", "1") ? 1 : 0;
}

void CHideDlg::AllocScanBuffers() {
  auto alloc = [](HGLOBAL* handle) -> BYTE* {
    *handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kScanBufferSize);
    return *handle ? static_cast<BYTE*>(GlobalLock(*handle)) : nullptr;
  };
  g_pScanResult = alloc(&m_hScanResult);
  g_pScanStaging = alloc(&m_hScanStaging);
  g_pSiteList = alloc(&m_hSiteList);
  // The scan worker fills the staging list only through this registration.
  SetScanStagingBuffer(g_pScanStaging, g_pScanStaging ? kScanBufferSize : 0);
}

void CHideDlg::FreeScanBuffers() {
  SetScanStagingBuffer(nullptr, 0);
  for (HGLOBAL* handle : {&m_hScanResult, &m_hScanStaging, &m_hSiteList}) {
    if (*handle) {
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
  CDialog::OnPaint();
}

void CHideDlg::OnDestroy() {
  if (!m_bKeepStationDefaults && m_pRegistryProxy && g_AdapterClassKey[0]) CopyClassKeyToDefault(*m_pRegistryProxy);

  FreeScanBuffers();

  if (m_hCertModule) FreeLibrary(m_hCertModule);
  if (m_hEapFastModule) FreeLibrary(m_hEapFastModule);
  m_hCertModule = m_hEapFastModule = nullptr;

  // Queued connect records own their blobs; the associate entries carry no
  // allocation of their own yet.
  while (g_ActionQueue.GetSize() > 0) {
    _ACTION_DATA& action = g_ActionQueue.ElementAt(0);
    if (action.Type == ACTION_CONNECT) ReleaseConnectRecord(static_cast<_STATION_PROFILE*>(action.Data));
    g_ActionQueue.RemoveAt(0);
  }
  FlushPendingSets();

  ReleaseConnectRecord(g_pCurrentProfile);
  g_pCurrentProfile = nullptr;

  if (m_pRegistryProxy) {
    m_pRegistryProxy->Close();
    delete m_pRegistryProxy;
    m_pRegistryProxy = nullptr;
  }
  CDialog::OnDestroy();
}

}  // namespace corvina
