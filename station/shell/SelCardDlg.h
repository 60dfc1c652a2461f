// The adapter chooser: lets the user pick one of several matching adapters
// at start-up. Its captions are its template's own.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

class CSelCardDlg : public CDialog {
 public:
  enum { IDD = 163 };
  enum Control : int {
    IDC_CARD_LIST = 1094,
    IDC_DEVICE_DESC = 1095,
    IDC_HARDWARE_ID = 1097,
    IDC_LOCATION = 1098,
    IDC_MANUFACTURER = 1099,
  };

  explicit CSelCardDlg(CWnd* parent = nullptr);
  ~CSelCardDlg() override = default;

  void SetDeviceInfoSet(HDEVINFO set) { m_hDevInfo = set; }
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  afx_msg void OnSelChange();

  // The member index in the device information set of the chosen adapter.
  // It starts on the first candidate, so a chooser closed with Escape
  // reports the adapter the list was showing.
  int m_nChosen = -1;
  HDEVINFO m_hDevInfo = INVALID_HANDLE_VALUE;
  CDWordArray m_Candidates;
  CComboBoxSuper m_CardList;
  CString m_DeviceDesc;
  CString m_HardwareId;
  CString m_Location;
  CString m_Manufacturer;

  DECLARE_MESSAGE_MAP()

 private:
  void FillDetails(DWORD memberIndex);
};

// The chooser discovery runs for two or more candidates.
DWORD ChooseAdapterWithDialog(HWND parent, HDEVINFO deviceSet, const DWORD* candidates, int count);

}  // namespace corvina
