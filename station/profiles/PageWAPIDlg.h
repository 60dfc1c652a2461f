// The WAPI tab of both security editors, with its two certificate
// sub-pages: the user certificate and the authentication server (AS)
// certificate, each a ".cer" file whose subject, issuer and expiry the page
// shows and which it can install into the WAPI library's store.
#pragma once

#include <cstdint>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"
#include "station/shell/TabDialog.h"

namespace corvina {

struct _WAPIPROTOCOL_CERT_STRING;

// The expiry text of a library certificate: an X.509 not-after of 13
// characters (YYMMDDHHMMSSZ) as "YYYY/MM/DD hh:mm:ss" (years 50 to 99 are
// 1950 to 1999), any other X.509 text as not-before "-" not-after, and a GBW
// validity as the hex of the first four bytes of both.
CString WapiExpiryText(bool gbw, const _WAPIPROTOCOL_CERT_STRING& notBefore,
                       const _WAPIPROTOCOL_CERT_STRING& notAfter);

class CWapiCertPage : public CStationPage<PAGE_EDGE_FRAME, true> {
 public:
  CWapiCertPage(UINT idd, CWnd* parent, bool user);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  afx_msg void OnBrowse();
  // Subject, issuer and expiry from the certificate manager.
  void ShowCertificateInfo(const CString& path);
  // Loads and installs the certificate into the library; shows what the
  // library then lists. FALSE when the library refused it.
  BOOL InstallCertificate(const CString& path);
  void SetPath(const CString& path);
  void Clear();

  CString m_Subject, m_Issuer, m_Expiry, m_Path;
  const bool m_bUser;
  const int m_PathEditId;
  CFont m_Font;

 private:
  DECLARE_MESSAGE_MAP()
};

class CPageUserCertDlg : public CWapiCertPage {
 public:
  enum { IDD = 3247 };
  explicit CPageUserCertDlg(CWnd* parent = nullptr) : CWapiCertPage(IDD, parent, true) {}
};

class CPageASCertDlg : public CWapiCertPage {
 public:
  enum { IDD = 3250 };
  explicit CPageASCertDlg(CWnd* parent = nullptr) : CWapiCertPage(IDD, parent, false) {}
};

// Removes every certificate from the library's store, the last first.
void DeleteAllWapiCertificates();

constexpr int IDC_WAPI_USER_TAB = 1397;
constexpr int IDC_WAPI_AS_TAB = 1398;

class CPageWAPIDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 3241 };
  explicit CPageWAPIDlg(CWnd* parent = nullptr);
  ~CPageWAPIDlg() override;
  CPageWAPIDlg(const CPageWAPIDlg&) = delete;
  CPageWAPIDlg& operator=(const CPageWAPIDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override { CResizeDlg::DoDataExchange(dx); }

  // Shows the stored paths and installs both certificates into the library
  // (its store emptied once before, so that the AS install keeps the user
  // certificate); the user page comes to the front.
  void LoadCertificates(const CString& userPath, const CString& asPath);
  void ClearCertificates();
  void ClickUserTab();
  void ClickAsTab();

  CPageUserCertDlg* m_pUserPage = nullptr;
  CPageASCertDlg* m_pAsPage = nullptr;
  CShadeButtonST* m_pUserButton = nullptr;
  CShadeButtonST* m_pAsButton = nullptr;
  CTabDialog* m_pTabDlg = nullptr;
  CFont m_ButtonFont;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
