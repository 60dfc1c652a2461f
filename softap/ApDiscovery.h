// Adapter discovery of the soft-AP utility: the supported-device matching
// and the card-selection dialog (discovery itself is CHideDlg::DiscoverAdapter).
#pragma once

#include <cstddef>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/SelCardDlg.h"

namespace belvane {

// Counts the DeviceID_n entries of the settings file's nine family
// sections; while `comparisons` remain, compares each (upper-cased, first 21
// characters) with the hardware id. A match sets the chip kind and bus flags
// and returns 1; otherwise the count of entries.
int MatchIniDeviceFamily(int comparisons, const char* hardwareId);
// The built-in tables (USB first, then PCI); 1 on a match.
int MatchBuiltInHardwareId(const char* hardwareId);
// The NetCfgInstanceId of the adapter behind a network connection's name.
BOOL ConnectionNameToInstanceId(const char* connectionName, char* out, size_t outSize);

// Dialog 177 "Select wireless lan card": the station utility's chooser on
// the soft-AP's own template and control ids.
class CSelCardDlg : public corvina::CSelCardDlg {
 public:
  enum : int { IDC_AP_CARD_LIST = 6094, IDC_AP_DEVICE_DESC = 6095, IDC_AP_HARDWARE_ID = 6097 };
  explicit CSelCardDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
