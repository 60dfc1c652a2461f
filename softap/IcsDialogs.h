// Two connection-sharing dialogs the soft-AP utility carries: the choice of
// the WAN connection (dialog 224) and the "ICS is proceeding" note (225).
// No window of the system opens them; the WAN selector has its own.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "wanselect/IcsConnectionInfo.h"

namespace belvane {

using wanpick::_ICS_CONNECTION_INFO;

class CIcsSelDlg : public CDialog {
 public:
  enum { IDC_WAN_COMBO = 1220, IDC_LAN_EDIT = 1221 };
  explicit CIcsSelDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  CComboBox m_WanCombo;
  int m_ConnectionCount = 0;
  const _ICS_CONNECTION_INFO* m_pConnections = nullptr;
  CString m_LanName;
  CString m_WanName;
};

class CProceedingICSDlg : public CDialog {
 public:
  explicit CProceedingICSDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  CString m_Text;
};

}  // namespace belvane
