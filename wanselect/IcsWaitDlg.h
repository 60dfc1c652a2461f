// The small wait window shown while the sharing library works: a bordered
// popup holding one line of text.
#pragma once

#include "platform/Afx.h"

namespace wanpick {

class CIcsWaitDlg : public CDialog {
 public:
  explicit CIcsWaitDlg(CWnd* parent = nullptr);

  // Shows the window with `text`, centred on the desktop and topmost, and
  // paints it at once: the caller is about to block in the library.
  void ShowMessage(LPCSTR text);

  CString m_strMessage;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()
};

}  // namespace wanpick
