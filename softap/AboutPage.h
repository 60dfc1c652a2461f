// The About page: the utility's and the driver's versions and dates, the
// adapter's EEPROM and firmware versions, its MAC address and the IP
// address, mask and gateway Windows reports for it, and the web-site button.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

// The product's web site; the button shows its host name.
extern const char kProductWebSite[];

class CAboutPage : public CPropertyPage {
 public:
  enum {
    IDC_WEB = 6063, IDC_COPYRIGHT = 1085, IDC_UTILITY_VERSION = 1053, IDC_UTILITY_DATE = 1056,
    IDC_DRIVER_VERSION = 1052, IDC_DRIVER_DATE = 1055, IDC_EEPROM_LABEL = 6178, IDC_EEPROM = 1054,
    IDC_FIRMWARE_LABEL = 6179, IDC_FIRMWARE = 1058, IDC_MAC = 1057, IDC_IP = 1220, IDC_MASK = 1225,
    IDC_GATEWAY = 1226,
  };
  CAboutPage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnWebSite();
  void ReadIpInfo();

  BYTE m_Mac[6] = {};
  CString m_IpAddress, m_Mask, m_Gateway;
  UINT_PTR m_Timer = 0;

 private:
  void ShowIpInfo();
  DECLARE_MESSAGE_MAP()
};

// "%d.%d.%d.%d\n" of a file's fixed version and "%m-%d-%Y" of its last
// write in local time, and its LegalCopyright string when asked; all empty
// when the file has no version resource.
void ReadFileVersionAndDate(const char* path, CString* version, CString* date, CString* copyright = nullptr);

}  // namespace belvane
