/*
 * Lists the certificates of two system stores and keeps the user's choice as a hash, on one page
 * for the client's certificate and one for the server's authority. EnumCertificates copies what it
 * reads into CertEntry values, so neither page holds on to a store; FillList puts them in m_List
 * and the combo, and a combo row leads back to its list entry. SelectByHash restores a stored
 * choice by searching m_List, so it has to run after FillList, which itself resets the choice.
 * Until m_bControlsMade is set, the methods that refill, enable or select leave the controls
 * alone.
 */
#include "station/profiles/PageClientCertificationDlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "station/device/WholeFile.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/shell/IniReader.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"

namespace corvina {

namespace {

// The line goes in whole or not at all: a full disk leaves no torn line.
void DebugLine(bool on, const std::string& line) {
  if (on) AppendWhole("C:\\Corvina_test.txt", line);
}

// Turns little-endian UTF-16 into ASCII, stopping at a zero unit or at the end of the buffer, so a
// field without a terminator is handled too. A unit from 0x80 up becomes one '?': bytes 41 00 give
// 'A', bytes E9 00 give '?'. An odd last byte is skipped.
CString Narrow(const BYTE* utf16, size_t bytes) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    const unsigned code = utf16[i] | (utf16[i + 1] << 8);
    if (code == 0) break;
    out += code < 0x80 ? static_cast<char>(code) : '?';
  }
  return CString(out.c_str());
}

// The controls that follow the client switch together with the combo; Enable and OnShowWindow both
// walk this list.
const int kClientStatics[] = {1107, 1108, 1109, 1110, 1120, 1121, 1122, 1123, 1343, 1344, 1345, 1346};

}  // namespace

// Appends without clearing, so the caller empties its list first. A store that cannot be opened
// adds nothing, and the caller is not told.
void EnumCertificates(const char* storeName, bool systemStoreOpen, bool diagnostics, std::vector<CertEntry>* list) {
  const bool log = diagnostics && IniFlagIs("Advance", "OpenFile", "0", "1");
  HCERTSTORE store = systemStoreOpen
                         ? CertOpenSystemStoreA(0, storeName)
                         : CertOpenStore(CERT_STORE_PROV_SYSTEM, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, storeName);
  if (!store) return;
  DebugLine(log, "EnumCert: hSystemStoreHandle != NULL\n");
  PCCERT_CONTEXT context = nullptr;
  for (int step = 1;; ++step) {
    char line[64];
    std::snprintf(line, sizeof line, "EnumCert: Find certification on %d-time\n", step);
    DebugLine(log, line);
    // The call frees the context passed in and returns the next one; null starts the walk. The
    // loop therefore frees no context itself, but leaving it early would leak the current one.
    context = CertEnumCertificatesInStore(store, context);
    if (!context) break;
    DebugLine(log, "EnumCert: pCertContext != NULL!!\n");
    // Zeroed at each step, so a field that stays unfilled reads as empty or null in the tests
    // below.
    CertDesc desc = {};
    FillCertDesc(&desc, context, 0);
    if (desc.Subject[0]) {
      CertEntry e;
      e.Subject = desc.Subject;
      e.Issuer = desc.Issuer;
      e.Expiry = desc.Expiry;
      e.FriendlyName = Narrow(desc.FriendlyName, sizeof desc.FriendlyName);
      // The bytes are copied because the description's own hash is released at the end of the
      // step. Without a hash the entry keeps an empty one, which SelectByHash never matches.
      if (desc.Hash) e.Hash.assign(desc.Hash, desc.Hash + desc.HashLength);
      list->push_back(e);
    }
    FreeCertDescHash(&desc);
  }
  DebugLine(log, "EnumCert: pCertContext = NULL!!\n");
  // The platform has no message table: the error is given as its number.
  char text[64] = {};
  std::snprintf(text, sizeof text, "EnumCert: GetLastError ==> %lu\n", static_cast<unsigned long>(GetLastError()));
  DebugLine(log, text);
  CertCloseStore(store, 0);
}

// ---- client ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPageClientCertificationDlg, CResizeDlg)
ON_BN_CLICKED(1141, &CPageClientCertificationDlg::OnUseClicked)
ON_CBN_SELCHANGE(1115, &CPageClientCertificationDlg::OnSelChange)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CPageClientCertificationDlg::CPageClientCertificationDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageClientCertificationDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, 1115, m_Combo);
  DDX_Check(dx, 1141, m_UseClientCert);
  DDX_Text(dx, 1120, m_Subject);
  DDX_Text(dx, 1121, m_Issuer);
  DDX_Text(dx, 1122, m_Expiry);
  DDX_Text(dx, 1123, m_FriendlyName);
  // m_UseSmartCard is the zero-based place of the pressed button in the group that starts at 1343.
  DDX_Radio(dx, 1343, m_UseSmartCard);
}

BOOL CPageClientCertificationDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(this, {{1318, &t.IDS_CLIENTCER}, {1107, &t.IDS_ISSUETO}, {1108, &t.IDS_ISSUEBY},
                      {1109, &t.IDS_EXPIREON}, {1110, &t.IDS_FRIENDLYNAME},
                      {1344, &t.IDS_CERT_DLG_USE_CERT_ON_MACHINE},
                      {1345, &t.IDS_CERT_DLG_USE_CERT_ON_SMART_CARD}});
  m_Combo.SetColumnCount(4);
  const int widths[4] = {100, 150, 80, 70};
  for (int i = 0; i < 4; ++i) m_Combo.SetColumnWidth(i, widths[i]);
  RECT r = {};
  m_Combo.GetWindowRect(&r);
  // Half as wide again as the closed combo, to give the four columns room: 200 pixels closed, 300
  // dropped.
  m_Combo.SetDroppedWidth(static_cast<UINT>((r.right - r.left) * 3 / 2));
  // The 802.1X tab drives the page; its own switch stays hidden.
  for (int id : {1141, 1318})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  m_bControlsMade = true;
  // Shows values that were put into the members before the controls existed.
  UpdateData(FALSE);
  return TRUE;
}

// Changes the members only; the combo row is left to the caller, as in SelectByHash.
void CPageClientCertificationDlg::ClearSelection() {
  m_SelectedHash.clear();
  m_Subject.Empty();
  m_Issuer.Empty();
  m_Expiry.Empty();
  m_FriendlyName.Empty();
}

void CPageClientCertificationDlg::SelectRow(int row) {
  // Rows stand in list order, so the row itself names the certificate:
  // two certificates that look alike stay two choices.
  if (row < 0 || row >= static_cast<int>(m_List.size())) {
    // GetCurSel gives -1 when no row is selected, and that ends here.
    m_SelectedHash.clear();
    return;
  }
  const CertEntry& e = m_List[static_cast<size_t>(row)];
  m_Subject = e.Subject;
  m_Issuer = e.Issuer;
  m_Expiry = e.Expiry;
  m_FriendlyName = e.FriendlyName;
  m_SelectedHash = e.Hash;
}

// Reads the store again and, once the controls exist, selects the first certificate in place of
// any earlier choice. A caller that wants to keep a choice calls SelectByHash afterwards.
void CPageClientCertificationDlg::FillList() {
  m_List.clear();
  EnumCertificates("MY", false, true, &m_List);
  if (!m_bControlsMade) return;
  m_Combo.ResetContent();
  for (const CertEntry& e : m_List) {
    const int row = m_Combo.AddString(e.Subject);
    m_Combo.SetItemText(row, 1, e.Issuer);
    m_Combo.SetItemText(row, 2, e.Expiry);
    m_Combo.SetItemText(row, 3, e.FriendlyName);
  }
  if (!m_List.empty()) {
    m_Combo.SetCurSel(0);
    SelectRow(0);
  }
  UpdateData(FALSE);
}

// Sets the switch member as well as the controls, so OnShowWindow can repeat the state later.
// Disabling empties the combo but not m_List, which is why callers run FillList before they enable
// the page again.
void CPageClientCertificationDlg::Enable(BOOL enable) {
  m_UseClientCert = enable ? 1 : 0;
  if (!m_bControlsMade) return;
  CheckDlgButton(1141, m_UseClientCert);
  m_Combo.EnableWindow(enable);
  for (int id : kClientStatics)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
  if (!enable) m_Combo.ResetContent();
}

// A client certificate is needed for method 1 whatever the inner type, and for methods 0 and 3
// only with inner type 13: (3, 13) fills and enables the page, (2, 13) disables it.
void CPageClientCertificationDlg::SetEapType(int method, int innerType) {
  const bool needed = method == 1 || ((method == 0 || method == 3) && innerType == 13);
  if (needed) {
    FillList();
    Enable(TRUE);
  } else {
    Enable(FALSE);
  }
  if (m_bControlsMade) UpdateData(FALSE);
}

void CPageClientCertificationDlg::SelectByHash(const BYTE* hash, int length) {
  for (size_t i = 0; i < m_List.size(); ++i) {
    const std::vector<BYTE>& h = m_List[i].Hash;
    // The length test keeps an empty hash from matching an entry that has none, and equal sizes
    // are required before memcmp reads either buffer.
    if (length > 0 && static_cast<int>(h.size()) == length && std::memcmp(h.data(), hash, h.size()) == 0) {
      SelectRow(static_cast<int>(i));
      if (m_bControlsMade) m_Combo.SetCurSel(static_cast<int>(i));
      return;
    }
  }
  ClearSelection();
  if (m_bControlsMade) m_Combo.SetCurSel(-1);
}

void CPageClientCertificationDlg::OnUseClicked() {
  UpdateData(TRUE);
  if (m_UseClientCert) {
    FillList();
    Enable(TRUE);
  } else {
    Enable(FALSE);
  }
}

void CPageClientCertificationDlg::OnSelChange() {
  // Reads the switch and the radio buttons first, so that the UpdateData(FALSE) below does not put
  // older values back over the user's input.
  UpdateData(TRUE);
  SelectRow(m_Combo.GetCurSel());
  UpdateData(FALSE);
}

// Applies the state held in m_UseClientCert again at each showing, without reading the store or
// changing the selection.
void CPageClientCertificationDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show || !m_bControlsMade) return;
  CheckDlgButton(1141, m_UseClientCert);
  m_Combo.EnableWindow(m_UseClientCert ? TRUE : FALSE);
  for (int id : kClientStatics)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(m_UseClientCert ? TRUE : FALSE);
}

// ---- server ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPageServerCertificationDlg, CResizeDlg)
ON_BN_CLICKED(1142, &CPageServerCertificationDlg::OnUseClicked)
ON_BN_CLICKED(1118, &CPageServerCertificationDlg::OnRuleClicked)
ON_BN_CLICKED(1119, &CPageServerCertificationDlg::OnRuleClicked)
ON_CBN_SELCHANGE(1112, &CPageServerCertificationDlg::OnSelChange)
END_MESSAGE_MAP()

CPageServerCertificationDlg::CPageServerCertificationDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageServerCertificationDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, 1112, m_Combo);
  DDX_Check(dx, 1142, m_UseServerCert);
  DDX_Check(dx, 1116, m_IntermediateCert);
  DDX_Radio(dx, 1118, m_NameRule);
  DDX_Text(dx, 1111, m_ServerName);
}

BOOL CPageServerCertificationDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(this, {{1319, &t.IDS_CASERVER}, {1320, &t.IDS_ALLOWINTER}, {1321, &t.IDS_SERVERMATCH},
                      {1322, &t.IDS_DONAIMEND}, {1117, &t.IDS_SERVERNAMEBE}});
  m_Combo.SetColumnCount(1);
  m_Combo.SetColumnWidth(0, 450);
  // These stay hidden, yet 1116 and 1118 still take part in the data exchange, so their values are
  // kept.
  for (int id : {1116, 1118, 1119, 1320, 1321, 1322})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  m_bControlsMade = true;
  UpdateData(FALSE);
  return TRUE;
}

// Row 0 is the "any" entry, so certificate i stands in row i + 1. Once the controls exist, the
// choice goes back to row 0 with an empty hash, and a stored one has to be selected again.
void CPageServerCertificationDlg::FillList() {
  m_List.clear();
  EnumCertificates("ROOT", true, false, &m_List);
  if (!m_bControlsMade) return;
  m_Combo.ResetContent();
  m_Combo.AddString(kAnyTrustedCa);
  for (const CertEntry& e : m_List) m_Combo.AddString(e.Subject);
  m_Combo.SetCurSel(0);
  m_SelectedHash.clear();
}

// Unlike the client page's Enable, this leaves m_UseServerCert as it is, and the switch 1142 is
// not in the list, so the user can still turn it on.
void CPageServerCertificationDlg::Enable(BOOL enable) {
  if (!m_bControlsMade) return;
  for (int id : {1116, 1320, 1118, 1119, 1321, 1322, 1112, 1117, 1111})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
}

// Brings the page in line with m_UseServerCert after other code has set it. When the switch is on,
// this reloads the list and drops the selected hash.
void CPageServerCertificationDlg::Refresh() {
  if (m_UseServerCert) {
    if (m_bControlsMade) UpdateData(FALSE);
    FillList();
    Enable(TRUE);
  } else {
    Enable(FALSE);
  }
  if (m_bControlsMade) UpdateData(FALSE);
}

void CPageServerCertificationDlg::SelectByHash(const BYTE* hash, int length) {
  for (size_t i = 0; i < m_List.size(); ++i) {
    const std::vector<BYTE>& h = m_List[i].Hash;
    if (length > 0 && static_cast<int>(h.size()) == length && std::memcmp(h.data(), hash, h.size()) == 0) {
      m_SelectedHash = h;
      // One further than the list index, because row 0 is the "any" entry.
      if (m_bControlsMade) m_Combo.SetCurSel(static_cast<int>(i) + 1);
      return;
    }
  }
  m_SelectedHash.clear();
  // The combo has no rows until FillList has run with the controls made, so there may be no row 0
  // to select.
  if (m_bControlsMade && m_Combo.GetCount() > 0) m_Combo.SetCurSel(0);
}

void CPageServerCertificationDlg::OnUseClicked() {
  UpdateData(TRUE);
  if (m_UseServerCert) {
    FillList();
    Enable(TRUE);
    UpdateData(FALSE);
  } else {
    Enable(FALSE);
  }
}

void CPageServerCertificationDlg::OnRuleClicked() {
  UpdateData(TRUE);
  // The cast gives null for an unset owner or one of another class, and the click is then dropped.
  if (auto* tab = dynamic_cast<CPage8021XDlg*>(m_pOwnerTab)) tab->ClickSubTab(CPage8021XDlg::SUBTAB_SERVER);
}

void CPageServerCertificationDlg::OnSelChange() {
  UpdateData(TRUE);
  // Row 0 is "any trusted authority"; the others stand in list order.
  const int row = m_Combo.GetCurSel() - 1;
  // Row 3 of the combo gives m_List[2]. Row 0 gives -1 and no selection gives -2; both clear the
  // hash, which means any authority.
  if (row >= 0 && row < static_cast<int>(m_List.size()))
    m_SelectedHash = m_List[static_cast<size_t>(row)].Hash;
  else
    m_SelectedHash.clear();
  UpdateData(FALSE);
}

}  // namespace corvina
