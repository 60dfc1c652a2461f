/*
 * Shows a user and an authentication server certificate on two sub-pages of one tab and moves
 * ".cer" files into the WAPI library's store. Browsing empties the store and displays the chosen
 * file's details through the certificate manager module, without installing it. Loading a
 * profile's certificates sets both paths, empties the store once and installs the user certificate
 * before the AS one, after which each page shows what the library lists. Both pages share that
 * single store, so emptying it for one removes the other's certificate too. The tab's OnInitDialog
 * has to create the pages before paths can be loaded.
 */
#include "station/profiles/PageWAPIDlg.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "station/device/IhvWapiXml.h"
#include "station/device/OsHelpers.h"
#include "station/device/WapiBinding.h"
#include "station/shell/HideDlg.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

constexpr DWORD kButtonStyle = 0x50010000;  // child, visible, tab stop
// Size of the record that the certificate manager's info function fills; ShowCertificateInfo reads
// the issuer at offset 50 and the subject at offset 100.
constexpr int kInfoBytes = 220;

// The library's certificates in 32 records of its own size.
struct CertificateBuffers {
  // These own the records, and `pointers` only borrows them, so the array is usable just as long
  // as this object lives. Each record has its own allocation, so growth of the vector never moves
  // one that is already pointed to.
  std::vector<std::unique_ptr<_WAPIPROTOCOL_SYSTEM_CERTIFICATE>> records;
  _WAPIPROTOCOL_SYSTEM_CERTIFICATE* pointers[WAPI_MAX_SYSTEM_CERTIFICATES] = {};
  uint32_t count = 0;
  CertificateBuffers() {
    for (size_t i = 0; i < WAPI_MAX_SYSTEM_CERTIFICATES; ++i) {
      records.push_back(std::make_unique<_WAPIPROTOCOL_SYSTEM_CERTIFICATE>());
      pointers[i] = records.back().get();
    }
  }
  bool Enumerate() {
    // The library sets the count; a binding without the library answers
    // done and leaves it, so it starts at none.
    count = 0;
    if (WapiEnumSystemCertificate(&count, pointers) != 0) return false;
    // Callers index `pointers` up to this count, so it may not exceed the number of records made.
    if (count > WAPI_MAX_SYSTEM_CERTIFICATES) count = WAPI_MAX_SYSTEM_CERTIFICATES;
    return true;
  }
};

// The library's strings are counted, not terminated, so the length bounds the read; an embedded
// zero byte still ends the resulting text.
CString Text(const _WAPIPROTOCOL_CERT_STRING& s) {
  return CString(std::string(reinterpret_cast<const char*>(s.data), s.length).c_str());
}

}  // namespace

CString WapiExpiryText(bool gbw, const _WAPIPROTOCOL_CERT_STRING& notBefore,
                       const _WAPIPROTOCOL_CERT_STRING& notAfter) {
  CString out;
  if (gbw) {
    const uint8_t* b = notBefore.data;
    const uint8_t* a = notAfter.data;
    out.Format("%02X%02X%02X%02X-%02X%02X%02X%02X", b[0], b[1], b[2], b[3], a[0], a[1], a[2], a[3]);
    return out;
  }
  const CString after = Text(notAfter);
  // Only a text of exactly 13 characters is cut into date and time fields below; anything else, an
  // empty one included, is shown raw after the not-before text.
  if (after.GetLength() != 13) return Text(notBefore) + "-" + after;
  const char* t = after.GetString();
  // Two-digit years follow the X.509 rule: 50 to 99 are the 1900s.
  const int yy = (t[0] - '0') * 10 + (t[1] - '0');
  // The split keeps two-digit years apart: 49 becomes 2049, while 50 becomes 1950.
  const int year = yy >= 50 ? 1900 + yy : 2000 + yy;
  // Each "%.2s" takes two characters at most, so the pairs at offsets 2, 4, 6, 8 and 10 need no
  // copies; the closing "Z" is left out.
  out.Format("%04d/%.2s/%.2s %.2s:%.2s:%.2s", year, t + 2, t + 4, t + 6, t + 8, t + 10);
  return out;
}

void DeleteAllWapiCertificates() {
  CertificateBuffers buffers;
  if (!buffers.Enumerate()) return;
  // Deleting from the end keeps the lower indices valid even if the library closes the gaps. The
  // counter runs one above the index because an unsigned value cannot go below zero, so an empty
  // store makes no pass at all.
  for (uint32_t i = buffers.count; i > 0; --i) WapiDeleteCertificate(i - 1);
}

// ---- the two sub-pages ---------------------------------------------------

BEGIN_MESSAGE_MAP(CWapiCertPage, CResizeDlg)
ON_BN_CLICKED(1356, &CWapiCertPage::OnBrowse)
END_MESSAGE_MAP()

CWapiCertPage::CWapiCertPage(UINT idd, CWnd* parent, bool user)
    : CStationPage(idd, parent), m_bUser(user), m_PathEditId(user ? 1358 : 1359) {}

void CWapiCertPage::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Text(dx, 1120, m_Subject);
  DDX_Text(dx, 1121, m_Issuer);
  DDX_Text(dx, 1122, m_Expiry);
  DDX_Text(dx, m_PathEditId, m_Path);
}

BOOL CWapiCertPage::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  CreatePageFont(m_Font);
  SetDlgItemText(m_bUser ? 1349 : 1351, m_bUser ? t.IDS_USE_USER_CERT : t.IDS_USE_AS_CERT);
  SetDlgItemText(1356, t.IDS_BTN_BROWSER);
  SetDlgItemText(1107, t.IDS_ISSUETO);
  SetDlgItemText(1108, t.IDS_ISSUEBY);
  SetDlgItemText(1109, t.IDS_EXPIREON);
  Clear();
  return TRUE;
}

void CWapiCertPage::Clear() {
  m_Subject.Empty();
  m_Issuer.Empty();
  m_Expiry.Empty();
  m_Path.Empty();
  // UpdateData needs the window; before it exists only the members change.
  if (m_hWnd) UpdateData(FALSE);
}

// Changes the path alone: subject, issuer and expiry keep their values until ShowCertificateInfo,
// InstallCertificate or Clear replaces them.
void CWapiCertPage::SetPath(const CString& path) {
  m_Path = path;
  if (m_hWnd) {
    SetDlgItemText(m_PathEditId, path);
    UpdateData(FALSE);
  }
}

void CWapiCertPage::OnBrowse() {
  CFileDialog dialog(TRUE, "cer", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "CER (*.cer)|*.cer||", this);
  if (dialog.DoModal() != IDOK) return;
  CString ext = dialog.GetFileExt();
  ext.MakeUpper();
  // The dialog's filter doesn't stop a user from typing another file name, so the extension is
  // checked again, in upper case to accept any spelling of "cer".
  if (ext != "CER") {
    ShowMessageBox(g_LangStrings.IDS_ERROR_CER_EXT_NAME);
    return;
  }
  SetPath(dialog.GetPathName());
  DeleteAllWapiCertificates();
  if (!m_Path.IsEmpty()) ShowCertificateInfo(m_Path);
}

void CWapiCertPage::ShowCertificateInfo(const CString& path) {
  HMODULE module = g_pHideDlg ? g_pHideDlg->m_hCertModule : nullptr;
  // The certificate's role picks the export. When it can't be found, the fields stay as they were.
  auto info = ExportAs<KvCertMgrCertInfoFn>(module, m_bUser ? "KvCertMgr_GetUserCertInfo" : "KvCertMgr_GetASCertInfo");
  if (!info) return;
  unsigned char record[kInfoBytes] = {};
  FILETIME expiry = {};
  info(path, record, &expiry);
  // These two zeros end both texts whatever the function wrote: the issuer has at most 49
  // characters (50 to 98) and the subject at most 119 (100 to 218).
  record[kInfoBytes - 1] = 0;
  record[99] = 0;
  m_Subject = reinterpret_cast<const char*>(record + 100);
  m_Issuer = reinterpret_cast<const char*>(record + 50);
  SYSTEMTIME t = {};
  // The conversion gives UTC. An expiry left at zero comes out in the year 1601, the start of the
  // FILETIME count.
  FileTimeToSystemTime(&expiry, &t);
  m_Expiry.Format("%04d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  if (m_hWnd) UpdateData(FALSE);
}

// Installs in two steps, load and then setup, with the loaded certificate handed from one to the
// other. A refusal at either step shows its own message and leaves the displayed fields untouched.
BOOL CWapiCertPage::InstallCertificate(const CString& path) {
  auto certificate = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
  // Filled by the user load and passed on to the user setup; the AS calls take no key.
  _WAPIPROTOCOL_CERT_STRING key = {};
  const DWORD loaded = m_bUser ? WapiLoadX509UserCertificate(path, certificate.get(), &key)
                               : WapiLoadX509ASCertificate(path, certificate.get());
  if (loaded != 0) {
    ShowMessageBox(g_LangStrings.IDS_ERROR_LOAD_CER);
    return FALSE;
  }
  const DWORD installed = m_bUser ? WapiSetupX509UserCertificate(path, certificate.get(), &key)
                                  : WapiSetupX509ASCertificate(path, certificate.get());
  if (installed != 0) {
    ShowMessageBox(g_LangStrings.IDS_ERROR_SETUP_CER);
    return FALSE;
  }
  CertificateBuffers buffers;
  // The certificate is already installed here, so a failed listing still counts as success and
  // only the display stays old.
  if (!buffers.Enumerate()) return TRUE;
  // Each pass overwrites the three fields, so the page ends up showing the last entry listed.
  for (uint32_t i = 0; i < buffers.count; ++i) {
    _WAPIPROTOCOL_SYSTEM_CERTIFICATE* entry = buffers.pointers[i];
    _WAPIPROTOCOL_CERT_STRING serial{}, subject{}, issuer{}, notBefore{}, notAfter{};
    uint32_t isGbw = 0;
    WapiGetCertificateManagerParam(&entry->certificate, &serial, &subject, &issuer, &isGbw, &notBefore, &notAfter);
    m_Subject = Text(subject);
    m_Issuer = Text(issuer);
    m_Expiry = WapiExpiryText(entry->kind != 0, notBefore, notAfter);
  }
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

// ---- the tab -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPageWAPIDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageWAPIDlg::CPageWAPIDlg(CWnd* parent) : CStationPage(IDD, parent) {}

// The buttons and pages are deleted before the tab dialog that is their parent window. After an
// early return from OnInitDialog some pointers are still null, which delete accepts.
CPageWAPIDlg::~CPageWAPIDlg() {
  delete m_pUserButton;
  delete m_pAsButton;
  delete m_pUserPage;
  delete m_pAsPage;
  delete m_pTabDlg;
}

BOOL CPageWAPIDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  // The tab dialog comes first because the buttons and both pages take it as their parent.
  m_pTabDlg = new CTabDialog(IDD_TAB_DIALOG, this);
  if (!m_pTabDlg->Create(IDD_TAB_DIALOG, this)) return FALSE;
  CreatePageFont(m_ButtonFont, CHideDlg::IsSmallScreen() ? 16 : 20);
  RECT frame = {}, area = {};
  // Reads the place of a control of the template in this page's client coordinates; an absent
  // control gives an empty rectangle at the origin.
  auto rectOf = [&](int id) {
    RECT r = {};
    if (CWnd* s = GetDlgItem(id)) {
      s->GetWindowRect(&r);
      ScreenToClient(&r);
    }
    return r;
  };
  frame = rectOf(1332);
  auto button = [&](int slot, int id, const CString& caption) {
    // The button is a child of the tab dialog, which is later placed at the frame's corner, so its
    // position is made relative to that corner: a slot at 30 in a frame at 10 lands at 20.
    RECT r = rectOf(slot);
    ::OffsetRect(&r, -frame.left, -frame.top);
    auto* b = new CShadeButtonST();
    b->Create(caption, kButtonStyle, r, m_pTabDlg, static_cast<UINT>(id));
    b->SetFont(&m_ButtonFont, FALSE);
    b->SetShade(4, 8, 40, 5, 0);
    return b;
  };
  m_pUserButton = button(1347, IDC_WAPI_USER_TAB, t.IDS_TAB_WAPI_USER_CERT);
  m_pAsButton = button(1348, IDC_WAPI_AS_TAB, t.IDS_TAB_WAPI_AS_CERT);
  m_pUserPage = new CPageUserCertDlg(m_pTabDlg);
  if (!m_pUserPage->Create(CPageUserCertDlg::IDD, m_pTabDlg)) return FALSE;
  m_pTabDlg->AddPage(m_pUserPage, m_pUserButton);
  m_pAsPage = new CPageASCertDlg(m_pTabDlg);
  if (!m_pAsPage->Create(CPageASCertDlg::IDD, m_pTabDlg)) return FALSE;
  m_pTabDlg->AddPage(m_pAsPage, m_pAsButton);
  m_pTabDlg->SetWindowPos(nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                          SWP_NOZORDER | SWP_SHOWWINDOW);
  // The page area is moved into the tab dialog's coordinates in the same way as the buttons.
  area = rectOf(1329);
  ::OffsetRect(&area, -frame.left, -frame.top);
  m_pTabDlg->MovePages(area, 0, 0, 0);
  return TRUE;
}

void CPageWAPIDlg::ClickUserTab() {
  // A sent click takes the same path as a user's press, so the page switch has a single
  // implementation.
  if (m_pUserButton && m_pUserButton->m_hWnd) m_pUserButton->SendMessage(BM_CLICK);
}
void CPageWAPIDlg::ClickAsTab() {
  if (m_pAsButton && m_pAsButton->m_hWnd) m_pAsButton->SendMessage(BM_CLICK);
}

void CPageWAPIDlg::LoadCertificates(const CString& userPath, const CString& asPath) {
  // Without both pages nothing is done, and the store is not emptied either.
  if (!m_pUserPage || !m_pAsPage) return;
  m_pUserPage->SetPath(userPath);
  m_pAsPage->SetPath(asPath);
  // One clean-up for both installs: emptying the store again before the AS
  // install would throw the user certificate away.
  if (!userPath.IsEmpty() || !asPath.IsEmpty()) DeleteAllWapiCertificates();
  // The result isn't used: a refused user certificate doesn't keep the AS certificate from being
  // installed.
  if (!userPath.IsEmpty()) m_pUserPage->InstallCertificate(userPath);
  if (!asPath.IsEmpty()) m_pAsPage->InstallCertificate(asPath);
  ClickUserTab();
}

// Empties only the pages' fields; the library's store keeps its certificates.
void CPageWAPIDlg::ClearCertificates() {
  if (m_pUserPage) m_pUserPage->Clear();
  if (m_pAsPage) m_pAsPage->Clear();
  ClickUserTab();
}

}  // namespace corvina
