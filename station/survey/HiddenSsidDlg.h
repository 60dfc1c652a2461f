// Lower panel 1: the SSID of a hidden network. The site survey's Connect
// shows it for an infrastructure network that does not broadcast its SSID;
// OK hands the typed SSID to the survey, which then opens the security
// editor or connects at once.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CHiddenSsidDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 180 };
  enum Control : int { IDC_LABEL = 1070, IDC_SSID = 1068, IDC_OK = 1144, IDC_CANCEL = 1145 };
  static constexpr int kMaxSsid = 32;

  explicit CHiddenSsidDlg(CWnd* parent = nullptr);
  ~CHiddenSsidDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnOkButton();
  afx_msg void OnCancelButton();
  afx_msg void OnShowWindow(BOOL show, UINT status);

  CSmartEdit m_Edit;
  CString m_Ssid;
  CShadeButtonST m_BtnOk;
  CShadeButtonST m_BtnCancel;
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
