// Lower panel 7: the credential prompt with the card and profile names, a
// message and the tunnel ID, tunnel password and domain entries.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CInvalidIDPW : public CStationPage<PAGE_EDGE_NONE, true> {
 public:
  enum { IDD = 2242 };
  enum Control : int {
    IDC_CARD_LABEL = 4283,
    IDC_CARD_NAME = 5261,
    IDC_MESSAGE_LABEL = 4257,
    IDC_MESSAGE = 3216,
    IDC_PROFILE_LABEL = 1128,
    IDC_PROFILE_NAME = 1129,
    IDC_TUNNEL_ID_LABEL = 1100,
    IDC_TUNNEL_ID = 1103,
    IDC_TUNNEL_PASSWORD_LABEL = 1101,
    IDC_TUNNEL_PASSWORD = 1105,
    IDC_DOMAIN_LABEL = 3159,
    IDC_DOMAIN = 4265,
    IDC_OK = 1144,
    IDC_CANCEL = 1145,
  };

  explicit CInvalidIDPW(CWnd* parent = nullptr);
  ~CInvalidIDPW() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBtnOk();
  afx_msg void OnBtnCancel();
  afx_msg void OnShowWindow(BOOL show, UINT status);

  int m_bTunnelEntries = 1;
  CString m_CardName;
  CString m_Message;
  CString m_ProfileName;
  CString m_TunnelId;
  CString m_TunnelPassword;
  CString m_Domain;
  CShadeButtonST m_BtnOk;
  CShadeButtonST m_BtnCancel;
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
