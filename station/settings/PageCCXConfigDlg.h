// The CCX configuration page of the main window.
// Its controls and behaviour come with its own work; for now it is the page
// with its template, placed and shown by the main window.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageCCXConfigDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 3246 };
  explicit CPageCCXConfigDlg(CWnd* parent = nullptr);
  ~CPageCCXConfigDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // 1 while a diagnostic run goes on: the hidden window then forwards the
  // driver's CCX events here.
  int m_bDiagnosticRunning = 0;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
