// Lower panel 3: the security editor. When the user connects from the site
// survey to a secured network, this panel takes the settings the network
// needs (authentication and encryption, 802.1X, WAPI certificates) and hands
// them to the survey page's pending connection, which then connects. It
// writes no profile and sends nothing to the driver itself.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/profiles/SecurityTabs.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CTabDialog;
class CPageSiteSurveyDlg;

constexpr int IDC_SECURITY_OK = 1144;
constexpr int IDC_SECURITY_CANCEL = 1145;

class CSecurityEditorDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
  DECLARE_DYNCREATE(CSecurityEditorDlg)

 public:
  enum { IDD = 181 };
  explicit CSecurityEditorDlg(CWnd* parent = nullptr);
  ~CSecurityEditorDlg() override;
  CSecurityEditorDlg(const CSecurityEditorDlg&) = delete;
  CSecurityEditorDlg& operator=(const CSecurityEditorDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnOkClicked();
  afx_msg void OnCancelClicked();
  afx_msg void OnShowWindow(BOOL show, UINT status);

  CTabDialog* m_pTabDlg = nullptr;
  CPage8021XDlg* m_p8021X = nullptr;
  CPageAuthEncryDlg* m_pAuthEncry = nullptr;
  CPageWAPIDlg* m_pWapi = nullptr;
  CShadeButtonST* m_pTabButtons[3] = {};
  CShadeButtonST m_OkButton;
  CShadeButtonST m_CancelButton;
  CFont m_Font;
  CSecurityTabs m_Tabs;

 private:
  BOOL CreateTabs();
  // Copies the tabs' values into the survey page's pending settings; false
  // (with the message shown) when a value cannot be used.
  bool TakeSettings(CPageSiteSurveyDlg& survey);

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
