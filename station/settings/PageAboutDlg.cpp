/*
 * Gathers version, date and address details from the program file, the driver file and the running
 * driver, and shows them as plain text. Each showing of the page runs RefreshInfo, which fills the
 * member texts and sends them to the controls in one UpdateData at its end. The driver file is
 * found from the adapter family and the kind of system, then read by the same two helpers as the
 * program file. The web button hands its work to a thread of its own.
 */
#include "station/settings/PageAboutDlg.h"

#include <cstring>
#include <vector>

#include "station/device/AdapterDiscovery.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/profiles/PageText.h"
#include "station/settings/HtSettingFormat.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"

namespace corvina {

const char kStationWebSite[] = "http://www.korvel.example/";

namespace {

const int kLabels[] = {1173, 1174, 1175, 1176, 1177, 1178, 3180};
const int kValues[] = {1085, 1053, 1056, 1052, 1055, 1057, 3059, 1058};

// The link button's worker: the page never waits for it (a global, one
// copy per process, platform/afx/ProcessLocal.h).
struct AboutPageGlobals {
  static constexpr char kProgram[] = "Corvina";
  HANDLE g_hWebSiteThread_ = nullptr;
};
AFX_PROCESS_GLOBAL(AboutPageGlobals, g_hWebSiteThread)
#define g_hWebSiteThread g_hWebSiteThread_()

DWORD WINAPI OpenWebSite(LPVOID) {
  ShellExecuteA(nullptr, "open", kStationWebSite, nullptr, nullptr, SW_SHOWNORMAL);
  return 1;
}

// Label and value are switched together, so no label is left without its value.
void ShowRow(CWnd* page, int label, int value, bool show) {
  for (int id : {label, value})
    if (CWnd* c = page->GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

// The table row is the family and the column depends on the system: 0 for Windows 98 to NT4, 1 for
// 2000, 2 for XP, Server 2003 and the two later kinds, and 3 or 4 for Vista. wow64 matters for
// Vista alone, where it picks 4.
CString DriverFilePath(int family, int osKind, int wow64) {
  // Without a family there is no row of the driver-file table to read.
  if (family < 0 || family > 10) return CString();
  const CHIP_KIND_INFO& row = g_DriverFileTable[family];
  const char* file = nullptr;
  const char* format = "%s\\drivers\\%s";
  if (osKind == OS_KIND_VISTA)
    file = row.DriverFile[wow64 ? 4 : 3];
  else if (osKind == OS_KIND_XP64 || osKind == OS_KIND_XP || osKind == OS_KIND_SERVER2003 ||
           osKind == OS_KIND_LATER_WORKSTATION || osKind == OS_KIND_LATER_SERVER)
    file = row.DriverFile[2];
  else if (osKind == OS_KIND_WIN2000)
    file = row.DriverFile[1];
  else if (osKind >= OS_KIND_WIN98 && osKind <= OS_KIND_NT4) {
    file = row.DriverFile[0];
    // These systems have the file directly in the system folder, without the "drivers" part.
    format = "%s\\%s";
  }
  // Reached with null for an unlisted system kind or an empty table cell.
  if (!file) return CString();
  // Room for MAX_PATH (260) characters and the terminator.
  char system[261] = {};
  GetSystemDirectoryA(system, sizeof system);
  CString path;
  path.Format(format, system, file);
  return path;
}

BOOL ReadFileVersionText(const char* path, CString* version) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return FALSE;
  std::vector<BYTE> block(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path, handle, size, block.data()) ||
      !VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed)
    return FALSE;
  version->Format("%d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
  return TRUE;
}

BOOL ReadFileDateText(const char* path, CString* date) {
  WIN32_FIND_DATAA data = {};
  HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  // The find data is already copied, so the handle can be closed before it is used.
  FindClose(find);
  FILETIME local = {};
  SYSTEMTIME t = {};
  date->Empty();
  // The file was found, so a time that cannot be converted still counts as success, with an empty
  // text.
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t)) return TRUE;
  // The local time of 7 March 2009 gives "03-07-2009".
  date->Format("%02d-%02d-%04d", t.wMonth, t.wDay, t.wYear);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CPageAboutDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(IDC_ABOUT_WEB, &CPageAboutDlg::OnWebSite)
END_MESSAGE_MAP()

CPageAboutDlg::CPageAboutDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageAboutDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_ABOUT_WEB, m_WebButton);
  // The page only shows: the texts go out, nothing is read back.
  if (dx->m_bSaveAndValidate) return;
  DDX_Text(dx, IDC_ABOUT_COPYRIGHT, m_Copyright);
  DDX_Text(dx, IDC_ABOUT_UTILITY_VERSION, m_UtilityVersion);
  DDX_Text(dx, IDC_ABOUT_UTILITY_DATE, m_UtilityDate);
  DDX_Text(dx, IDC_ABOUT_DRIVER_VERSION, m_DriverVersion);
  DDX_Text(dx, IDC_ABOUT_DRIVER_DATE, m_DriverDate);
  DDX_Text(dx, IDC_ABOUT_EEPROM, m_EepromVersion);
  DDX_Text(dx, IDC_ABOUT_MAC, m_MacText);
  DDX_Text(dx, IDC_ABOUT_FIRMWARE, m_FirmwareVersion);
}

BOOL CPageAboutDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreatePageFont(m_Font);
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(this,
               {{1173, &t.IDS_ABOUT_KV_VERSION},
                {1174, &t.IDS_ABOUT_DATE},
                {1175, &t.IDS_ABOUT_VERSION},
                {1176, &t.IDS_ABOUT_DATE},
                {1177, &t.IDS_EEPROMVERSION},
                {3180, &t.IDS_FW_VERSION_NAME},
                {1178, &t.IDS_ABOUT_PHY_ADDR}},
               &m_Font);
  // The value fields are not in the text table above, so they get the page font here.
  for (int id : kValues)
    if (CWnd* c = GetDlgItem(id)) c->SetFont(&m_Font, FALSE);
  (void)kLabels;
  m_WebButton.SetShade(2, 8, 10, 0);
  m_WebButton.SetFont(&m_Font, FALSE);
  return TRUE;
}

void CPageAboutDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (show) RefreshInfo();
}

void CPageAboutDlg::RefreshInfo() {
  char exe[256] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  if (ReadFileVersionText(exe, &m_UtilityVersion)) {
    m_Copyright.Format("%s", g_LangStrings.IDS_LEGAL_COPYRIGHT.GetString());
    ReadFileDateText(exe, &m_UtilityDate);
  }

  // No family found (-1) means no row of the driver-file table: nothing to show.
  const int family = g_DeviceFamilyIndex;
  const CString driver = DriverFilePath(family, g_OsKind, g_bWow64);
  if (!driver.IsEmpty()) {
    // A 32-bit process that opens System32 on 64-bit Windows is led to another folder, where the
    // 64-bit driver is not found. Redirection is off just for the two reads, because it affects
    // the thread's other file access too.
    const bool redirected = g_bWow64 && (g_OsKind == OS_KIND_XP64 || g_OsKind == OS_KIND_VISTA);
    if (redirected) DisableWow64FsRedirection();
    if (ReadFileVersionText(driver, &m_DriverVersion)) ReadFileDateText(driver, &m_DriverDate);
    if (redirected) EnableWow64FsRedirection();
  }

  BYTE eeprom[4] = {};
  DWORD returned = 0;
  if (QueryOid(OID_KX_EEPROM_VERSION, eeprom, sizeof eeprom, &returned))
    m_EepromVersion.Format("%d.%d\n", eeprom[0], eeprom[1]);
  else
    ShowRow(this, IDC_ABOUT_EEPROM_LABEL, IDC_ABOUT_EEPROM, false);

  // Cleared first, so that a query without an answer does not show the address read at an earlier
  // showing.
  std::memset(m_Mac, 0, sizeof m_Mac);
  QueryOid(OID_802_3_CURRENT_ADDRESS, m_Mac, sizeof m_Mac, &returned);
  m_MacText = MacText(m_Mac);

  // Only these families are asked for a firmware version; for the others the row is left alone.
  if (family >= 4 && family <= 10) {
    BYTE firmware[4] = {};
    const bool answered = QueryOid(OID_KX_FIRMWARE_VERSION, firmware, sizeof firmware, &returned) != FALSE;
    if (answered) m_FirmwareVersion.Format("%d.%d\n", firmware[1], firmware[0]);
    ShowRow(this, IDC_ABOUT_FIRMWARE_LABEL, IDC_ABOUT_FIRMWARE, answered);
  }
  UpdateData(FALSE);
}

void CPageAboutDlg::OnWebSite() {
  // Closing the handle does not stop the earlier thread; it only releases the page's hold on it.
  // One handle at most is kept, and a failed CreateThread leaves null, which the next click skips.
  if (g_hWebSiteThread) CloseHandle(g_hWebSiteThread);
  g_hWebSiteThread = CreateThread(nullptr, 0, &OpenWebSite, nullptr, 0, nullptr);
}

}  // namespace corvina
