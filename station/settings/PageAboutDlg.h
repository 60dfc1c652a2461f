// The About page of the main window: the copyright, the utility's and the
// driver file's versions and dates, the EEPROM and firmware versions and
// the adapter's MAC address, read again each time the page is shown; and a
// button that opens the product's web site.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

enum AboutControl : int {
  IDC_ABOUT_COPYRIGHT = 1085,
  IDC_ABOUT_UTILITY_VERSION = 1053,
  IDC_ABOUT_UTILITY_DATE = 1056,
  IDC_ABOUT_DRIVER_VERSION = 1052,
  IDC_ABOUT_DRIVER_DATE = 1055,
  IDC_ABOUT_EEPROM_LABEL = 1177,
  IDC_ABOUT_EEPROM = 1057,
  IDC_ABOUT_FIRMWARE_LABEL = 3180,
  IDC_ABOUT_FIRMWARE = 1058,
  IDC_ABOUT_MAC = 3059,
  IDC_ABOUT_WEB = 3063,
};

// The product web site the link button opens.
extern const char kStationWebSite[];

// The driver file of the adapter's family for this system, in the system
// folder; empty when the system has none or no family was found.
CString DriverFilePath(int family, int osKind, int wow64);
// "%d.%d.%d.%d\n" of a file's fixed version; FALSE (text untouched) when
// the file has no version resource.
BOOL ReadFileVersionText(const char* path, CString* version);
// "%m-%d-%Y" of a file's last write in local time; FALSE (text untouched)
// when the file's status cannot be read.
BOOL ReadFileDateText(const char* path, CString* date);

class CPageAboutDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 136 };
  explicit CPageAboutDlg(CWnd* parent = nullptr);
  ~CPageAboutDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void RefreshInfo();

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnWebSite();

  CString m_Copyright;
  CString m_UtilityVersion;
  CString m_UtilityDate;
  CString m_DriverVersion;
  CString m_DriverDate;
  CString m_EepromVersion;
  CString m_MacText;
  BYTE m_Mac[6] = {};
  CString m_FirmwareVersion;
  CFont m_Font;
  CShadeButtonST m_WebButton;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
