// The 802.1X tab of both security editors: the EAP method, the inner method
// of PEAP and TTLS, session resumption, and five sub-pages (credentials,
// EAP-FAST, client certificate, server certificate, single sign-on).
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/profiles/EapSettings.h"
#include "station/profiles/PageClientCertificationDlg.h"
#include "station/profiles/PageEAPFastDlg.h"
#include "station/profiles/PageProfileSSODlg.h"
#include "station/profiles/PageNamePasswordDlg.h"
#include "station/profiles/SecurityTabs.h"
#include "station/shell/ResizeDlg.h"
#include "station/shell/TabDialog.h"

namespace corvina {

enum EapMethodIndex : int { EAP_PEAP = 0, EAP_TLS, EAP_TTLS, EAP_FAST, EAP_MD5, EAP_LEAP };
extern const UINT kEapMethodCommands[6];
extern const UINT kPeapInnerCommands[3];
extern const UINT kTtlsInnerCommands[5];

class CPage8021XDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 183 };
  enum SubTab { SUBTAB_CREDENTIALS = 0, SUBTAB_EAP_FAST, SUBTAB_CLIENT, SUBTAB_SERVER, SUBTAB_SSO };
  explicit CPage8021XDlg(CWnd* parent = nullptr);
  ~CPage8021XDlg() override;
  CPage8021XDlg(const CPage8021XDlg&) = delete;
  CPage8021XDlg& operator=(const CPage8021XDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  BOOL CreateSubPages();
  void SelectMethod();
  void ShowSubPagesForMethod(int method);
  void ResetSettings();
  // From the editor's record and the identifiers beside it.
  void LoadSettings(const _EAP_SETTINGS_DATA& eap, const BYTE* clientCert, int clientCertLen, const BYTE* serverCert,
                    int serverCertLen, int useSmartCard);
  BOOL ValidateCredentials();
  // The tab's values as an editor takes them at OK: the EAP settings from
  // the tab and its sub-pages, the smart-card flag and the identifiers of
  // the chosen client and server certificates (each cut to `certMax`).
  void ReadValues(_EAP_SETTINGS_DATA* eap, int* useSmartCard, BYTE* clientCert, int* clientCertLen, BYTE* serverCert,
                  int* serverCertLen, int certMax);
  void ClickSubTab(int subTab);

  afx_msg void OnMethod(UINT id);
  afx_msg void OnInner(UINT id);
  afx_msg void OnSessionResumption();
  afx_msg LRESULT OnMethodMenu(WPARAM wParam, LPARAM lParam);

  CSecurityTabs* m_pTabs = nullptr;
  int m_HostFlag = 1;
  int m_SessionResumption = 1;
  int m_Method = 0;
  int m_PeapInner = 0;
  int m_TtlsInner = 0;

  CButtonST m_MethodButton;
  CButtonST m_TunnelButton;
  CTabDialog* m_pSubTabs = nullptr;
  CPageNamePasswordDlg* m_pCredentials = nullptr;
  CPageEAPFastDlg* m_pEapFast = nullptr;
  CPageClientCertificationDlg* m_pClientCert = nullptr;
  CPageServerCertificationDlg* m_pServerCert = nullptr;
  CPageProfileSSODlg* m_pSso = nullptr;
  CShadeButtonST* m_pSubButtons[5] = {};
  CFont m_Font;

 private:
  void PlaceSubButton(int subTab, int slot);
  void ShowSub(int subTab, BOOL show);
  void ClientCertFollowsUse();
  bool m_bControlsMade = false;
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
