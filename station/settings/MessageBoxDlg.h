// The station utility's own one-text message box (dialog 249).
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

constexpr UINT IDD_MESSAGE_BOX = 249;
constexpr int IDC_MESSAGE_TEXT = 3216;

class CMessageBoxDlg : public CResizeDlg {
  DECLARE_DYNCREATE(CMessageBoxDlg)
 public:
  explicit CMessageBoxDlg(CWnd* parent = nullptr);
  ~CMessageBoxDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  afx_msg void OnDestroy();

  // A member box shown without a modal run: created on first use, given the
  // text, shown at the centre of its parent (or of the desktop).
  void ShowModeless(const CString& text);

  CString m_Text;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
