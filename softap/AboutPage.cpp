/*
 * Fills a property page with version, address and IP details taken from files, the driver and
 * Windows. Initialisation reads what stays the same while the page exists, including the MAC
 * address kept in m_Mac. That address later picks the adapter whose IP settings are shown, so
 * initialisation must come before the IP lookup. The IP fields are read afresh when the page
 * becomes active and on each tick of a timer that runs until the page is left or destroyed.
 */
#include "softap/AboutPage.h"

#include <cstring>
#include <string>
#include <vector>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"

namespace belvane {

const char kProductWebSite[] = "http://www.korvel-wireless.example/";

namespace {

constexpr UINT_PTR kIpTimer = 0;

}  // namespace

// The outputs are cleared first, so an early return leaves blank whatever was not yet read. If the
// version is read but FindFirstFileA fails, the version stays and only the date is empty.
void ReadFileVersionAndDate(const char* path, CString* version, CString* date, CString* copyright) {
  version->Empty();
  date->Empty();
  if (copyright) copyright->Empty();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoA(path, handle, size, block.data())) return;
  // VerQueryValueA hands back pointers into block rather than copies, so fixed and text are valid
  // only while block lives.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed) return;
  // Each DWORD carries two parts, high word first: 0x00010002 and 0x00030004 give 1.2.3.4.
  version->Format("%d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
  LPSTR text = nullptr;
  UINT textLength = 0;
  if (copyright &&
      VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\LegalCopyright", reinterpret_cast<LPVOID*>(&text),
                     &textLength) &&
      text)
    copyright->Format("%s", text);
  WIN32_FIND_DATAA data = {};
  HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  FindClose(find);
  FILETIME local = {};
  SYSTEMTIME t = {};
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &t);
  date->Format("%02d-%02d-%04d", t.wMonth, t.wDay, t.wYear);
}

BEGIN_MESSAGE_MAP(CAboutPage, CPropertyPage)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CAboutPage::IDC_WEB, &CAboutPage::OnWebSite)
END_MESSAGE_MAP()

CAboutPage::CAboutPage() : CPropertyPage(IDD_PAGE_ABOUT) {}

BOOL CAboutPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CString version, date, copyright;
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  ReadFileVersionAndDate(exe, &version, &date, &copyright);
  SetDlgItemText(IDC_UTILITY_VERSION, version);
  SetDlgItemText(IDC_UTILITY_DATE, date);
  SetDlgItemText(IDC_COPYRIGHT, copyright);

  // The driver file of the adapter's family for this system.
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, sizeof system);
  // A chip kind outside 0 to 10 falls back to entry 0, which keeps the index within the range the
  // page expects.
  const corvina::CHIP_KIND_INFO& family = corvina::ChipKindTable[g_ChipKind >= 0 && g_ChipKind <= 10 ? g_ChipKind : 0];
  const int os = corvina::g_OsKind;
  // Stays empty for a system kind that none of the branches takes; the version and date then come
  // out blank.
  std::string driver;
  if (os == corvina::OS_KIND_VISTA)
    driver = std::string(system) + "\\drivers\\" + family.DriverFile[corvina::g_bWow64 ? 4 : 3];
  else if (os >= corvina::OS_KIND_XP)
    driver = std::string(system) + "\\drivers\\" + family.DriverFile[2];
  else if (os == corvina::OS_KIND_WIN2000)
    driver = std::string(system) + "\\drivers\\" + family.DriverFile[1];
  else if (os >= 3 && os <= 6)
    driver = std::string(system) + "\\" + family.DriverFile[0];
  // On 64-bit Windows a 32-bit process is redirected from system32 to SysWOW64, where the driver
  // file is not kept. Redirection is off for this one read only and must be restored right after
  // it, because it affects the thread's other file access too.
  const bool redirect = corvina::g_bWow64 && (os == corvina::OS_KIND_XP64 || os == corvina::OS_KIND_VISTA);
  if (redirect) corvina::DisableWow64FsRedirection();
  ReadFileVersionAndDate(driver.c_str(), &version, &date);
  if (redirect) corvina::EnableWow64FsRedirection();
  SetDlgItemText(IDC_DRIVER_VERSION, version);
  SetDlgItemText(IDC_DRIVER_DATE, date);

  BYTE eeprom[4] = {};
  DWORD returned = 0;
  if (QueryApOid(OID_KX_AP_EEPROM_VERSION, eeprom, sizeof eeprom, &returned)) {
    CString text;
    text.Format("%d.%d\n", eeprom[0], eeprom[1]);
    SetDlgItemText(IDC_EEPROM, text);
  } else {
    GetDlgItem(IDC_EEPROM_LABEL)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_EEPROM)->ShowWindow(SW_HIDE);
  }

  // Cleared before the query so that a failure cannot leave an older address; ReadIpInfo compares
  // the adapters with these bytes.
  std::memset(m_Mac, 0, sizeof m_Mac);
  QueryApOid(OID_802_3_CURRENT_ADDRESS, m_Mac, sizeof m_Mac, &returned);
  CString mac;
  mac.Format("%02X-%02X-%02X-%02X-%02X-%02X", m_Mac[0], m_Mac[1], m_Mac[2], m_Mac[3], m_Mac[4], m_Mac[5]);
  SetDlgItemText(IDC_MAC, mac);

  SetDlgItemText(6173, g_UiStr.IDS_ABOUT_KV_VERSION);
  SetDlgItemText(6174, g_UiStr.IDS_ABOUT_DATE);
  SetDlgItemText(1175, g_UiStr.IDS_ABOUT_VERSION);
  SetDlgItemText(1176, g_UiStr.IDS_ABOUT_DATE);
  SetDlgItemText(IDC_EEPROM_LABEL, g_UiStr.IDS_EEPROMVERSION);
  SetDlgItemText(1221, g_UiStr.IDS_ABOUT_PHY_ADDR);
  SetDlgItemText(1219, g_UiStr.IDS_ABOUT_IP_ADDR);
  SetDlgItemText(1223, g_UiStr.IDS_ABOUT_SUB_MASK);
  SetDlgItemText(1224, g_UiStr.IDS_ABOUT_DEF_GATEWAY);

  // For other chip kinds the driver is not asked, and the two firmware controls stay as the dialog
  // template made them.
  if (g_ChipKind >= 4 && g_ChipKind <= 10) {
    BYTE firmware[4] = {};
    const bool shown = QueryApOid(OID_KX_AP_FIRMWARE_VERSION, firmware, sizeof firmware, &returned) != FALSE;
    if (shown) {
      CString text;
      // The byte order is the reverse of the EEPROM version's: bytes 2 and 1 show as 1.2 here but
      // as 2.1 there.
      text.Format("%d.%d\n", firmware[1], firmware[0]);
      SetDlgItemText(IDC_FIRMWARE_LABEL, g_UiStr.IDS_FW_VERSION_NAME);
      SetDlgItemText(IDC_FIRMWARE, text);
    }
    GetDlgItem(IDC_FIRMWARE_LABEL)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_FIRMWARE)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  }
  return TRUE;
}

// The first GetAdaptersInfo call only asks for the size, the second fills the buffer. The list
// lives in that buffer, so the strings are copied into the members before it goes. No matching
// adapter, or a failed call, leaves all three fields empty; if several adapters match, the last
// one stays.
void CAboutPage::ReadIpInfo() {
  m_IpAddress.Empty();
  m_Mask.Empty();
  m_Gateway.Empty();
  ULONG size = 0;
  GetAdaptersInfo(nullptr, &size);
  if (size == 0) return;
  std::vector<BYTE> buffer(size);
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return;
  for (const IP_ADAPTER_INFO* a = list; a; a = a->Next) {
    if (a->AddressLength != 6 || std::memcmp(a->Address, m_Mac, 6) != 0) continue;
    m_IpAddress = a->IpAddressList.IpAddress.String;
    m_Mask = a->IpAddressList.IpMask.String;
    m_Gateway = a->GatewayList.IpAddress.String;
  }
}

void CAboutPage::ShowIpInfo() {
  ReadIpInfo();
  SetDlgItemText(IDC_IP, m_IpAddress);
  SetDlgItemText(IDC_MASK, m_Mask);
  SetDlgItemText(IDC_GATEWAY, m_Gateway);
}

BOOL CAboutPage::OnSetActive() {
  BOOL result = CPropertyPage::OnSetActive();
  // Shown at once, as the first tick comes only after 5 seconds.
  ShowIpInfo();
  m_Timer = SetTimer(kIpTimer, 5000, nullptr);
  return result;
}

BOOL CAboutPage::OnKillActive() {
  KillTimer(kIpTimer);
  return CPropertyPage::OnKillActive();
}

void CAboutPage::OnTimer(UINT_PTR) { ShowIpInfo(); }

void CAboutPage::OnDestroy() {
  // Covers a page destroyed without OnKillActive; killing a timer that is already gone merely
  // fails.
  KillTimer(kIpTimer);
  CPropertyPage::OnDestroy();
}

void CAboutPage::OnWebSite() { ShellExecuteA(m_hWnd, "open", kProductWebSite, nullptr, nullptr, SW_SHOWNORMAL); }

}  // namespace belvane
