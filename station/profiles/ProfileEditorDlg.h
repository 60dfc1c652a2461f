// Lower panel 2: the profile editor.
// Its controls and behaviour come with its own work; for now it is the page
// with its template, placed and shown by the main window.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CProfileEditorDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 179 };
  explicit CProfileEditorDlg(CWnd* parent = nullptr);
  ~CProfileEditorDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
