// Lower panel 8: the prompt for a one-time PEAP tunnel password or a new
// user name and password. Nothing in the utility shows this panel; it
// behaves as below when shown.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPeapSettingDlg : public CStationPage<PAGE_EDGE_NONE, true> {
 public:
  enum { IDD = 165 };
  explicit CPeapSettingDlg(CWnd* parent = nullptr);
  ~CPeapSettingDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnOkClicked();

  CString m_Identity;
  CString m_Password;
  CString m_Title;
  CString m_Description;
  // Set when the method needs no password.
  int m_bPasswordNotNeeded = 0;
  // 1 after OK accepted the entries.
  int m_Result = 0;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
