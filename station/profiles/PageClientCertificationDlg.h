// The client certificate sub-page of the 802.1X tab: a certificate of the
// current user's personal store ("MY") and whether it comes from this
// computer or a smart card.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/CertDescriptions.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

// One listed certificate: its four shown texts and its SHA-1 hash, owned
// by the entry.
struct CertEntry {
  CString Subject, Issuer, Expiry, FriendlyName;
  std::vector<BYTE> Hash;
};

// Adds the certificates of a system store of the current user to `list`
// (those whose subject cannot be read are left out). With `diagnostics` the
// steps go to the debug file when the program ini asks for it.
void EnumCertificates(const char* storeName, bool systemStoreOpen, bool diagnostics, std::vector<CertEntry>* list);

class CPageClientCertificationDlg : public CStationPage<PAGE_EDGE_FRAME, true> {
 public:
  enum { IDD = 237 };
  explicit CPageClientCertificationDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void FillList();
  void Enable(BOOL enable);
  void SetEapType(int method, int innerType);
  // Selects the listed certificate whose hash is `hash`; none matches: no
  // selection.
  void SelectByHash(const BYTE* hash, int length);
  void ClearSelection();

  afx_msg void OnUseClicked();
  afx_msg void OnSelChange();
  afx_msg void OnShowWindow(BOOL show, UINT status);

  int m_UseClientCert = 0;
  CString m_Subject, m_Issuer, m_Expiry, m_FriendlyName;
  std::vector<CertEntry> m_List;
  // The chosen certificate's hash: a copy of its own, so that refilling the
  // list never leaves the choice pointing at freed memory.
  std::vector<BYTE> m_SelectedHash;
  int m_UseSmartCard = 0;
  CComboBoxSuper m_Combo;

 private:
  void SelectRow(int row);
  bool m_bControlsMade = false;
  DECLARE_MESSAGE_MAP()
};

class CPageServerCertificationDlg : public CStationPage<PAGE_EDGE_FRAME, true> {
 public:
  enum { IDD = 238 };
  explicit CPageServerCertificationDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void FillList();
  void Enable(BOOL enable);
  void Refresh();
  void SelectByHash(const BYTE* hash, int length);

  afx_msg void OnUseClicked();
  afx_msg void OnRuleClicked();
  afx_msg void OnSelChange();

  int m_UseServerCert = 0;
  int m_IntermediateCert = 0;
  int m_NameRule = 0;
  CString m_ServerName;
  std::vector<CertEntry> m_List;
  std::vector<BYTE> m_SelectedHash;  // empty: any trusted authority
  CComboBoxSuper m_Combo;
  CWnd* m_pOwnerTab = nullptr;

 private:
  bool m_bControlsMade = false;
  DECLARE_MESSAGE_MAP()
};

constexpr const char* kAnyTrustedCa = "- Any Trusted CA -";

}  // namespace corvina
