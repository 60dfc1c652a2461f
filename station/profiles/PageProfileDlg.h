// The profile list page of the main window.
// Its controls and behaviour come with its own work; for now it is the page
// with its template, placed and shown by the main window.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageProfileDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 143 };
  explicit CPageProfileDlg(CWnd* parent = nullptr);
  ~CPageProfileDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
