/*
 * Turns on connection sharing between the LAN connection and a public one. OnInitDialog lists the
 * library's connections and stops with a message when too few are usable or another sharing is in
 * place. With exactly two usable ones it enables sharing at once; with more it fills the combo box
 * and leaves the choice to OnOK. Both ways end in EnableSharing, which lists the connections anew
 * and finds the two records by name, because the first list is freed before the user can choose.
 */
#include "wanselect/WanSelectDlg.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

#include "wanselect/IcsWaitDlg.h"
#include "wanselect/Poolgate.h"
#include "wanselect/RegistryAccess.h"
#include "wanselect/resources/WanpickResources.h"

namespace wanpick {

namespace {

bool SameNameNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

CWanSelectDlg::CWanSelectDlg(CWnd* parent) : CDialog(IDD_WANSELECT_DIALOG, parent) {}

void CWanSelectDlg::SetLanConnectionName(LPCSTR name) {
  std::strncpy(m_szLanName, name ? name : "", sizeof m_szLanName - 1);
  m_szLanName[sizeof m_szLanName - 1] = '\0';
}

void CWanSelectDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WAN_COMBO, m_comboWan);
  DDX_Text(pDX, IDC_LAN_EDIT, m_strLanAdapter);
}

BEGIN_MESSAGE_MAP(CWanSelectDlg, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CWanSelectDlg::OnPaint() {
  // Nothing of its own to draw; the paint context only validates the window.
  CPaintDC dc(this);
}

BOOL CWanSelectDlg::IsBluetoothAdapter(LPCSTR connectionName) {
  char description[WANPICK_NAME_SIZE];
  GetAdapterDescription(connectionName, description);
  // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
  // accept. When no driver description is found the buffer holds the connection name, so a
  // connection merely named "Bluetooth" also counts.
  for (char& c : description) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::strstr(description, "BLUETOOTH") != nullptr;
}

bool CWanSelectDlg::IsUsable(const _ICS_CONNECTION_INFO& record) {
  // The Bluetooth test comes last because it walks the registry; the flag and kind tests spare
  // that walk for records they already rule out.
  return (record.Flags & ICS_CONN_AVAILABLE) && record.Kind != ICS_KIND_NEVER_OFFERED &&
         !IsBluetoothAdapter(record.Name);
}

BOOL CWanSelectDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_comboWan to its control; the AddString
  // calls below depend on it.
  CDialog::OnInitDialog();
  ClearConnectionNames();
  m_nCandidates = 0;
  m_bLanCut = false;

  HGLOBAL block = nullptr;
  _ICS_CONNECTION_INFO* records = nullptr;
  DWORD count = EnumerateConnections(m_szLanName, &block, &records);

  // Remembers each verdict so that the later loops need not repeat the registry lookups.
  std::vector<bool> usable(count, false);
  int usableCount = 0;
  const _ICS_CONNECTION_INFO* privateRecord = nullptr;
  bool privateIsSharedPrivate = false;
  bool publicAlreadyShares = false;
  for (DWORD i = 0; i < count; ++i) {
    const _ICS_CONNECTION_INFO& record = records[i];
    if (!IsUsable(record)) continue;
    usable[i] = true;
    ++usableCount;
    if (record.Kind == ICS_KIND_PRIVATE) {
      CopyConnectionName(g_LanConnectionName, record.Name);
      // A slot holds 127 characters and a zero: a name of 127 fits, one of 128 is cut and marked.
      // With several usable private records the last one counts, here and for the two values
      // below.
      m_bLanCut = std::strlen(record.Name) >= WANPICK_NAME_SIZE;
      privateRecord = &record;
      privateIsSharedPrivate = (record.Flags & ICS_CONN_SHARED_PRIVATE) != 0;
    } else if (record.Flags & ICS_CONN_SHARED_PUBLIC) {
      publicAlreadyShares = true;
    }
  }

  if (count == 0 || usableCount <= 1) {
    AfxMessageBox(WANPICK_TEXT_TOO_FEW, MB_OK);
    FreeConnections(block);
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // A public connection that already shares is accepted when the private record is itself marked
  // as shared, and refused when it is not or when there is no private record.
  if (publicAlreadyShares && !privateIsSharedPrivate) {
    AfxMessageBox(WANPICK_TEXT_ALREADY_BOUND, MB_OK);
    FreeConnections(block);
    EndDialog(IDCANCEL);
    return FALSE;
  }

  bool enabledAtOnce = false;
  char description[WANPICK_NAME_SIZE];
  // Two usable connections leave nothing to choose. If both are public, or both private, one of
  // the names passed below is null and EnableSharing reports the failure.
  if (usableCount == 2) {
    const _ICS_CONNECTION_INFO* publicRecord = nullptr;
    for (DWORD i = 0; i < count && !publicRecord; ++i)
      if (usable[i] && records[i].Kind != ICS_KIND_PRIVATE) publicRecord = &records[i];
    CIcsWaitDlg wait(this);
    BOOL shown = wait.Create(IDD_ICS_WAIT, this);
    if (shown) wait.ShowMessage(WANPICK_TEXT_ENABLING);
    EnableSharing(publicRecord ? publicRecord->Name : nullptr, privateRecord ? privateRecord->Name : nullptr);
    if (shown) wait.DestroyWindow();
    enabledAtOnce = true;
  } else {
    // Without a usable private record the user still sees which connection
    // was asked for.
    GetAdapterDescription(privateRecord ? privateRecord->Name : m_szLanName, description);
    m_strLanAdapter = description;
    // Slot number and combo box position must stay equal, since OnOK uses the selection as an
    // index into the slots. That holds because both grow together and the combo box template has
    // no sorting style. Connections after the tenth candidate are not offered.
    for (DWORD i = 0; i < count && m_nCandidates < WANPICK_MAX_CANDIDATES; ++i) {
      if (!usable[i] || records[i].Kind == ICS_KIND_PRIVATE) continue;
      CopyConnectionName(g_WanCandidateNames[m_nCandidates], records[i].Name);
      m_bCandidateCut[m_nCandidates] = std::strlen(records[i].Name) >= WANPICK_NAME_SIZE;
      GetAdapterDescription(records[i].Name, description);
      m_comboWan.AddString(description);
      ++m_nCandidates;
    }
    m_comboWan.SetCurSel(0);
  }

  // The records and their names lie in this block, so it is freed after their last use.
  FreeConnections(block);
  UpdateData(FALSE);
  if (enabledAtOnce) EndDialog(IDOK);
  return TRUE;
}

void CWanSelectDlg::OnOK() {
  UpdateData(TRUE);
  CIcsWaitDlg wait(this);
  BOOL shown = wait.Create(IDD_ICS_WAIT, this);
  if (shown) wait.ShowMessage(WANPICK_TEXT_ENABLING);
  int selected = m_comboWan.GetCurSel();
  // GetCurSel gives -1 when nothing is selected, for instance when no candidate was added. Such a
  // choice, like a cut name, is passed on as null and ends in the failure message.
  bool chosen = selected >= 0 && selected < m_nCandidates && !m_bCandidateCut[selected];
  EnableSharing(chosen ? g_WanCandidateNames[selected] : nullptr, m_bLanCut ? nullptr : g_LanConnectionName);
  EndDialog(IDOK);
  if (shown) wait.DestroyWindow();
}

BOOL CWanSelectDlg::EnableSharing(LPCSTR publicName, LPCSTR privateName) {
  HGLOBAL block = nullptr;
  _ICS_CONNECTION_INFO* records = nullptr;
  DWORD count = EnumerateConnections(m_szLanName, &block, &records);

  // An empty name is a missing one: it must not pick a record whose name
  // the library left empty.
  bool havePrivate = privateName && *privateName;
  bool havePublic = publicName && *publicName;
  _ICS_CONNECTION_INFO* privateRecord = nullptr;
  _ICS_CONNECTION_INFO* publicRecord = nullptr;
  for (DWORD i = 0; i < count; ++i) {
    _ICS_CONNECTION_INFO& record = records[i];
    if (!(record.Flags & ICS_CONN_AVAILABLE)) continue;
    // The first available match wins for each side. A record that matches both names counts for
    // the private side, so asking to share a connection with itself finds no public record and
    // fails.
    if (havePrivate && SameNameNoCase(record.Name, privateName)) {
      if (!privateRecord) privateRecord = &record;
    } else if (havePublic && SameNameNoCase(record.Name, publicName)) {
      if (!publicRecord) publicRecord = &record;
    }
  }

  BOOL enabled = FALSE;
  if (privateRecord && publicRecord)
    enabled = Poolgate().EnableSharing(publicRecord, privateRecord, 1) == 0;
  // Also when one side is not among the library's connections: the user
  // asked for sharing and must hear that there is none.
  if (!enabled) MessageBox(WANPICK_TEXT_ENABLE_FAILED, WANPICK_CAPTION, MB_OK);
  // The library call above is given pointers into this block, so freeing it has to wait until that
  // call has returned.
  FreeConnections(block);
  return enabled;
}

}  // namespace wanpick
