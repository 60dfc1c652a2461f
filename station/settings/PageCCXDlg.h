// The CCX tab of the network detail panel: whether the scanned network
// offers CCKM, CMIC and CKIP ("TRUE" or "FALSE" each).
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageCCXDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 260 };
  enum Control : int { IDC_CCKM = 1284, IDC_CMIC = 1285, IDC_CKIP = 1286 };

  explicit CPageCCXDlg(CWnd* parent = nullptr);
  ~CPageCCXDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_Cckm;
  CString m_Cmic;
  CString m_Ckip;
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
