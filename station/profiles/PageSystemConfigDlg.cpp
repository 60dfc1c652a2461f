/*
 * Edits the general settings of a profile: name, SSID, network type, channel, power, preamble and
 * the RTS and fragmentation thresholds. The values live in the member fields, and one of three
 * methods prepares them: InitForNewProfile, InitFromNetwork or LoadProfile. Each of these sets the
 * network type, asks the driver for the PHY mode and then builds the channel list, which depends
 * on both. m_bControlsMade tells whether the controls exist; the setters update their fields
 * without it but touch the controls only when it is set. The SSID list comes from the last scan in
 * g_pSiteList.
 */
#include "station/profiles/PageSystemConfigDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "station/device/AdapterSettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/NdisTypes.h"
#include "station/device/Oids.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/resources/ProfileDialogs.h"
#include "station/shell/ChannelList.h"
#include "station/shell/ScanLists.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"

namespace corvina {

namespace {

// The SSID of a site-list entry as text.
CString EntrySsid(const NDIS_WLAN_BSSID_EX* e) {
  // The length comes from the scan data, so it is limited to the 32 bytes an SSID can have. An
  // SSID containing a zero byte is cut there, because the text is built from a C string.
  const size_t n = e->Ssid.SsidLength <= 32 ? e->Ssid.SsidLength : 32;
  return CString(std::string(reinterpret_cast<const char*>(e->Ssid.Ssid), n).c_str());
}

// Walks the entries of a copy of the site list. Entries follow each other
// at any byte offset, so each entry's fixed part is read into an aligned
// copy.
template <class F>
void ForEachSite(const BYTE* list, F f) {
  // The list begins with a ULONG count, followed by the entries. A null list has no entries.
  if (!list) return;
  ULONG count = 0;
  std::memcpy(&count, list, sizeof count);
  size_t offset = sizeof(ULONG);
  for (ULONG i = 0; i < count; ++i) {
    // The count alone is not relied on: an entry whose fixed part would pass the end of the buffer
    // ends the walk.
    if (offset + sizeof(NDIS_WLAN_BSSID_EX) > kScanBufferSize) break;
    NDIS_WLAN_BSSID_EX e{};
    std::memcpy(&e, list + offset, sizeof e);
    // A length shorter than the fixed part would make the next step land inside this entry, and a
    // zero length would yield the same entry again. Either one ends the walk, as does an entry
    // reaching beyond the buffer.
    if (e.Length < sizeof(NDIS_WLAN_BSSID_EX) - 1 || offset + e.Length > kScanBufferSize) break;
    f(&e);
    // Entries of 130 and 150 bytes, for example, start at offsets 4 and 134, and the next one at
    // 284.
    offset += e.Length;
  }
}

}  // namespace

// Leaves *code unchanged when the query fails, so the caller must have set it beforehand.
// ResetValues gives m_PhyMode the value 1 for this.
void QueryTxPhyMode(int* code) {
  DWORD config[8] = {};
  DWORD returned = 0;
  if (QueryOid(OID_KX_CONFIGURATION, config, sizeof config, &returned)) *code = static_cast<int>(config[4]);
}

BEGIN_MESSAGE_MAP(CPageSystemConfigDlg, CResizeDlg)
ON_COMMAND(ID_SC_INFRA, &CPageSystemConfigDlg::OnInfrastructure)
ON_COMMAND(ID_SC_ADHOC, &CPageSystemConfigDlg::OnAdhoc)
ON_COMMAND_RANGE(ID_SC_TX_AUTO, ID_SC_TX_LOWEST, &CPageSystemConfigDlg::OnTxPower)
ON_COMMAND_RANGE(ID_SC_TX_100, ID_SC_TX_100, &CPageSystemConfigDlg::OnTxPower)
ON_COMMAND_RANGE(ID_SC_PREAMBLE_AUTO, ID_SC_PREAMBLE_LONG, &CPageSystemConfigDlg::OnPreamble)
ON_BN_CLICKED(IDC_SC_USE_RTS, &CPageSystemConfigDlg::OnUseRts)
ON_BN_CLICKED(IDC_SC_USE_FRAG, &CPageSystemConfigDlg::OnUseFrag)
ON_BN_CLICKED(IDC_SC_CAM, &CPageSystemConfigDlg::OnPowerSaveMode)
ON_BN_CLICKED(IDC_SC_PSM, &CPageSystemConfigDlg::OnPowerSaveMode)
ON_EN_CHANGE(IDC_SC_RTS_EDIT, &CPageSystemConfigDlg::OnRtsEditChange)
ON_EN_CHANGE(IDC_SC_FRAG_EDIT, &CPageSystemConfigDlg::OnFragEditChange)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageSystemConfigDlg::CPageSystemConfigDlg(CWnd* parent) : CStationPage(IDD, parent) { ResetValues(); }

void CPageSystemConfigDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_SC_PROFILE_NAME, m_NameEdit);
  DDX_Control(dx, IDC_SC_SSID, m_SsidCombo);
  DDX_Control(dx, IDC_SC_CHANNEL, m_ChannelCombo);
  DDX_Control(dx, IDC_SC_NETWORK_TYPE, m_NetworkTypeButton);
  DDX_Control(dx, IDC_SC_TX_POWER, m_TxPowerButton);
  DDX_Control(dx, IDC_SC_PREAMBLE, m_PreambleButton);
  DDX_Control(dx, IDC_SC_RTS_EDIT, m_RtsEditCtl);
  DDX_Control(dx, IDC_SC_FRAG_EDIT, m_FragEditCtl);
  DDX_Control(dx, IDC_SC_RTS_SLIDER, m_RtsSliderCtl);
  DDX_Control(dx, IDC_SC_FRAG_SLIDER, m_FragSliderCtl);
  DDX_Text(dx, IDC_SC_PROFILE_NAME, m_ProfileName);
  DDV_MaxChars(dx, m_ProfileName, 32);
  DDX_CBString(dx, IDC_SC_SSID, m_Ssid);
  DDX_CBString(dx, IDC_SC_CHANNEL, m_ChannelText);
  DDX_Radio(dx, IDC_SC_CAM, m_PowerSaveMode);
  DDX_Check(dx, IDC_SC_USE_RTS, m_UseRts);
  DDX_Check(dx, IDC_SC_USE_FRAG, m_UseFrag);
  DDX_Slider(dx, IDC_SC_RTS_SLIDER, m_RtsSlider);
  DDX_Slider(dx, IDC_SC_FRAG_SLIDER, m_FragSlider);
  DDX_Text(dx, IDC_SC_RTS_EDIT, m_RtsEdit);
  DDX_Text(dx, IDC_SC_FRAG_EDIT, m_FragEdit);
  DDX_Text(dx, 1169, m_DiagnosticSsid);
  DDX_Check(dx, IDC_SC_DIAGNOSTIC, m_UseDiagnostic);
}

// Sets the fields only and is also called by the constructor, before any control exists; callers
// show the result with UpdateData. The network type starts as 0, ad hoc, so the two Init methods
// must follow with OnInfrastructure or OnAdhoc.
void CPageSystemConfigDlg::ResetValues() {
  m_PhyMode = 1;
  m_ProfileName.Empty();
  m_Ssid.Empty();
  m_ChannelText.Empty();
  m_NetworkType = 0;
  m_Preamble = 0;
  m_ACPowerCam = 0;
  m_PowerSaveMode = 0;
  // Power saving starts from the setting in the registry when the proxy is available, and from 0
  // otherwise.
  if (g_pHideDlg && g_pHideDlg->m_pRegistryProxy) m_PowerSaveMode = ReadPSMode(*g_pHideDlg->m_pRegistryProxy) ? 1 : 0;
  m_TxPower = 0;
  m_UseRts = 0;
  // The thresholds start at their highest values, 2347 for RTS and 2346 for fragmentation, the
  // same ones OnUseRts and OnUseFrag restore when the option is off.
  m_RtsSlider = 2347;
  m_UseFrag = 0;
  m_FragSlider = 2346;
  m_RtsEdit = 2347;
  m_FragEdit = 2346;
  m_DiagnosticSsid.Empty();
  m_UseDiagnostic = 0;
}

BOOL CPageSystemConfigDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  CreatePageFont(m_Font);
  SetPageTexts(this, {{1128, &t.IDS_PROF_PROFILE},   {1130, &t.IDS_PROF_SSID},      {1137, &t.IDS_PROF_POWER_SAVE_MODE},
                {1325, &t.IDS_SYS_CAM},        {1326, &t.IDS_SYS_PSM},        {1036, &t.IDS_PROF_NETTYPE},
                {1141, &t.IDS_PROF_TX_POWER},  {1156, &t.IDS_SYS_PREAMBLE},   {1030, &t.IDS_PROF_CHANNEL},
                {1323, &t.IDS_SYS_CHECK_RTS},  {1324, &t.IDS_SYS_CHECK_FRAG}, {1327, &t.IDS_PROF_DIAGNOSTIC_CAP}}, &m_Font);
  RECT r = {};
  m_SsidCombo.GetWindowRect(&r);
  // The dropped list is twice as wide as the closed box, to hold the SSID and the BSSID side by
  // side. A box of 100 pixels gets columns of 120 and 80 in a list of 200.
  const int width = r.right - r.left;
  m_SsidCombo.SetColumnCount(2);
  m_SsidCombo.SetColumnWidth(0, static_cast<int>(width * 1.2));
  m_SsidCombo.SetColumnWidth(1, static_cast<int>(width * 0.8));
  m_SsidCombo.SetDroppedWidth(static_cast<UINT>(width * 2));
  m_SsidCombo.LimitText(32);
  m_ChannelCombo.SetColumnCount(1);
  m_NameEdit.SetLimitText(32);

  // The menus are given this window, whose message map turns the chosen command into
  // OnInfrastructure, OnAdhoc, OnTxPower or OnPreamble.
  m_NetworkTypeButton.SetMenu(IDM_NETWORK_TYPE, m_hWnd);
  m_TxPowerButton.SetMenu(IDM_TX_POWER, m_hWnd);
  m_PreambleButton.SetMenu(IDM_PREAMBLE, m_hWnd);

  m_RtsEditCtl.LinkSlider(this, IDC_SC_RTS_SLIDER);
  // The limits here and for the fragmentation edit must agree with those in OnRtsEditChange and
  // OnFragEditChange, which correct the typed numbers.
  m_RtsEditCtl.SetRange(0, 2347, 32, 256);
  m_FragEditCtl.LinkSlider(this, IDC_SC_FRAG_SLIDER);
  m_FragEditCtl.SetRange(256, 2346, 32, 256);
  // Set only after the controls are attached, since the change handlers and setters use them
  // freely once this is true.
  m_bControlsMade = true;
  UpdateData(FALSE);
  return TRUE;
}

void CPageSystemConfigDlg::OnDestroy() {
  // Cleared before the base class takes over, so that a late edit notification or a setter call no
  // longer reaches the controls.
  m_bControlsMade = false;
  CResizeDlg::OnDestroy();
}

// Fills the list with the scanned networks and returns the item whose SSID equals `match`, or -1.
// When several access points share the SSID, the last one wins. An empty `match` finds nothing, so
// a hidden network's empty SSID is not taken for it.
int CPageSystemConfigDlg::FillSsidCombo(const CString& match) {
  int found = -1;
  if (!m_SsidCombo.m_hWnd) return found;
  m_SsidCombo.ResetContent();
  // A copy, so that a scan arriving meanwhile does not change the list under us.
  std::string copy;
  if (g_pSiteList) copy.assign(reinterpret_cast<const char*>(g_pSiteList), kScanBufferSize);
  ForEachSite(copy.empty() ? nullptr : reinterpret_cast<const BYTE*>(copy.data()), [&](const NDIS_WLAN_BSSID_EX* e) {
    const CString ssid = EntrySsid(e);
    const int item = m_SsidCombo.AddString(ssid);
    char bssid[16];
    // Twelve hex digits without separators, such as 001A2B3C4D5E, which with the terminating null
    // fit the 16 bytes.
    std::snprintf(bssid, sizeof bssid, "%02X%02X%02X%02X%02X%02X", e->MacAddress[0], e->MacAddress[1],
                  e->MacAddress[2], e->MacAddress[3], e->MacAddress[4], e->MacAddress[5]);
    m_SsidCombo.SetItemText(item, 1, bssid);
    if (!match.IsEmpty() && ssid == match) found = item;
  });
  return found;
}

// Only 1 shows as ticked; any other value shows as clear.
void CPageSystemConfigDlg::SyncDiagnosticCheck() { CheckDlgButton(IDC_SC_DIAGNOSTIC, m_UseDiagnostic == 1 ? 1 : 0); }

// Prepares the page for an empty profile: infrastructure, automatic power and preamble, and the
// next free default name. The name must come after ResetValues, which would empty it, and is shown
// by the last UpdateData.
void CPageSystemConfigDlg::InitForNewProfile() {
  ResetValues();
  if (m_bControlsMade) UpdateData(FALSE);
  CCorvinaDlg* main = g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr;
  if (main && main->m_pProfilePage) main->m_pProfilePage->NextDefaultProfileName(m_ProfileName);
  FillSsidCombo(CString());
  OnInfrastructure();
  OnTxPower(ID_SC_TX_AUTO);
  OnPreamble(ID_SC_PREAMBLE_AUTO);
  QueryTxPhyMode(&m_PhyMode);
  FillChannelCombo();
  if (m_bControlsMade) UpdateData(FALSE);
  SyncDiagnosticCheck();
}

// Prepares a new profile from a scanned network, taking over its SSID, network type and channel.
// The remaining settings start as in InitForNewProfile.
void CPageSystemConfigDlg::InitFromNetwork(const NDIS_WLAN_BSSID_EX& entry) {
  ResetValues();
  if (m_bControlsMade) UpdateData(FALSE);
  CCorvinaDlg* main = g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr;
  if (main && main->m_pProfilePage) main->m_pProfilePage->NextDefaultProfileName(m_ProfileName);
  m_Ssid = EntrySsid(&entry);
  const int found = FillSsidCombo(m_Ssid);
  if (entry.InfrastructureMode == 1)
    OnInfrastructure();
  else
    OnAdhoc();
  OnTxPower(ID_SC_TX_AUTO);
  OnPreamble(ID_SC_PREAMBLE_AUTO);
  QueryTxPhyMode(&m_PhyMode);
  FillChannelCombo();
  // Done after FillChannelCombo, which sets m_ChannelText itself and would overwrite this. The
  // driver reports the frequency in kHz: 2437000 is channel 6. A frequency not in the table leaves
  // the channel FillChannelCombo selected.
  for (const ChannelFrequency& c : ChannelFrequencyTable)
    if (c.FrequencyKhz == entry.Configuration.DSConfig) {
      m_ChannelText.Format("%u", static_cast<unsigned>(c.Channel));
      break;
    }
  if (m_bControlsMade) UpdateData(FALSE);
  // UpdateData selects by text, which is ambiguous when several access points share the SSID. This
  // picks the row FillSsidCombo found.
  if (m_SsidCombo.m_hWnd && found >= 0) m_SsidCombo.SetCurSel(found);
  SyncDiagnosticCheck();
}

// Shows a stored profile. The caller must have put its values into the fields beforehand, since
// nothing is reset here. The On... handlers are then run with those same values to set the button
// texts and the enabled controls.
void CPageSystemConfigDlg::LoadProfile() {
  const CString stored = m_Ssid;
  const int found = FillSsidCombo(stored);
  if (m_NetworkType == 1)
    OnInfrastructure();
  else
    OnAdhoc();
  // Indexed by the stored power level, the reverse of the table in OnTxPower: level 3 sends 32883,
  // which sets m_TxPower to 3 again. A level outside 0 to 6 is kept, and the button text does not
  // change.
  static const UINT kTx[7] = {ID_SC_TX_AUTO, ID_SC_TX_100, 32882, 32883, 32884, 32885, 32886};
  if (m_TxPower >= 0 && m_TxPower <= 6) OnTxPower(kTx[m_TxPower]);
  // With the controls made, OnInfrastructure has already set the preamble to automatic, so a
  // stored long preamble comes through here only for an ad hoc profile.
  OnPreamble(m_Preamble == 0 ? ID_SC_PREAMBLE_AUTO : ID_SC_PREAMBLE_LONG);
  QueryTxPhyMode(&m_PhyMode);
  FillChannelCombo();
  m_Ssid = stored;
  if (m_bControlsMade) UpdateData(FALSE);
  if (m_SsidCombo.m_hWnd) {
    if (found >= 0) {
      m_SsidCombo.SetCurSel(found);
    } else if (!stored.IsEmpty()) {
      // A profile's network need not be in range. Its SSID is added to the list so that it can
      // still be shown as selected.
      m_SsidCombo.SetCurSel(m_SsidCombo.AddString(stored));
    }
  }
  SyncDiagnosticCheck();
}

// Rebuilds the list for the current network type, wireless mode and PHY mode, so it must run again
// whenever one of them changes. The channel in m_ChannelText is kept if the new list has it, else
// the first one is taken: with channels 1 to 11, "6" stays and "36" becomes "1".
void CPageSystemConfigDlg::FillChannelCombo() {
  BYTE channels[64] = {};
  int count = 0;
  BuildChannelList(m_NetworkType, g_WirelessMode, m_PhyMode, channels, &count, 1);
  if (!m_ChannelCombo.m_hWnd) return;
  m_ChannelCombo.ResetContent();
  int select = -1;
  for (int i = 0; i < count && i < 64; ++i) {
    const int ch = channels[i];
    // These four channels are left out even when BuildChannelList returns them.
    if (ch == 34 || ch == 38 || ch == 42 || ch == 46) continue;
    CString text;
    text.Format("%d", ch);
    const int item = m_ChannelCombo.AddString(text);
    if (!m_ChannelText.IsEmpty() && atoi(m_ChannelText.GetString()) == ch) select = item;
  }
  // On an empty list this selects nothing, and m_ChannelText is emptied below.
  m_ChannelCombo.SetCurSel(select >= 0 ? select : 0);
  if (m_ChannelCombo.GetCurSel() >= 0)
    m_ChannelCombo.GetLBText(m_ChannelCombo.GetCurSel(), m_ChannelText);
  else
    m_ChannelText.Empty();
}

// Brings m_ChannelText in line with the list. For infrastructure the channel control is hidden and
// the access point decides the channel, so the first entry is taken whatever was selected earlier.
void CPageSystemConfigDlg::TakeChannelFromCombo() {
  if (!m_ChannelCombo.m_hWnd) return;
  if (m_NetworkType == 1) m_ChannelCombo.SetCurSel(0);
  const int selected = m_ChannelCombo.GetCurSel();
  if (selected >= 0)
    m_ChannelCombo.GetLBText(selected, m_ChannelText);
  else
    m_ChannelText.Empty();
}

// The type is set before the check for controls, so the call also works on a page not yet created.
// An infrastructure network offers power saving but no choice of channel or preamble, so the
// preamble also goes back to automatic.
void CPageSystemConfigDlg::OnInfrastructure() {
  m_NetworkType = 1;
  if (!m_bControlsMade) return;
  m_NetworkTypeButton.SetWindowText(g_LangStrings.IDS_INFRA);
  for (int id : {1030, static_cast<int>(IDC_SC_CHANNEL)})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  for (int id : {1137, static_cast<int>(IDC_SC_CAM), static_cast<int>(IDC_SC_PSM), 1325, 1326})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(TRUE);
  OnPreamble(ID_SC_PREAMBLE_AUTO);
  for (int id : {1156, static_cast<int>(IDC_SC_PREAMBLE)})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
}

// The counterpart of OnInfrastructure: channel and preamble can be chosen, and power saving
// cannot.
void CPageSystemConfigDlg::OnAdhoc() {
  m_NetworkType = 0;
  if (!m_bControlsMade) return;
  m_NetworkTypeButton.SetWindowText(g_LangStrings.IDS_ADHOC);
  for (int id : {1030, static_cast<int>(IDC_SC_CHANNEL)})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_SHOW);
  for (int id : {1137, static_cast<int>(IDC_SC_CAM), static_cast<int>(IDC_SC_PSM), 1325, 1326})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
  for (int id : {1156, static_cast<int>(IDC_SC_PREAMBLE)})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(TRUE);
  // 802.1X is not offered for an ad hoc profile, so it is unchecked on the authentication page and
  // its tab button is disabled. m_pTabs may be null, when there are no sibling pages to adjust.
  if (m_pTabs && m_pTabs->auth) m_pTabs->auth->UncheckAndHide8021X();
  if (m_pTabs) EnableTabButton(m_pTabs->eapButton, FALSE);
  FillChannelCombo();
}

// Turns a menu command into the stored level 0 to 6 and the button's text. An id not in the table
// changes nothing.
void CPageSystemConfigDlg::OnTxPower(UINT id) {
  struct Item {
    UINT id;
    int value;
    const CString* text;
  };
  const CLangStrings& t = g_LangStrings;
  const Item items[] = {{ID_SC_TX_AUTO, 0, &t.IDS_AUTO},      {ID_SC_TX_100, 1, &t.IDS_100PERCENT},
                        {32882, 2, &t.IDS_75PERCENT},         {32883, 3, &t.IDS_50PERCENT},
                        {32884, 4, &t.IDS_25PERCENT},         {32885, 5, &t.IDS_10PERCENT},
                        {ID_SC_TX_LOWEST, 6, &t.IDS_LOWEST}};
  for (const Item& i : items) {
    if (i.id != id) continue;
    m_TxPower = i.value;
    if (m_bControlsMade) m_TxPowerButton.SetWindowText(*i.text);
  }
}

void CPageSystemConfigDlg::OnPreamble(UINT id) {
  m_Preamble = id == ID_SC_PREAMBLE_LONG ? 1 : 0;
  if (m_bControlsMade)
    m_PreambleButton.SetWindowText(m_Preamble ? g_LangStrings.IDS_SYS_LONG : g_LangStrings.IDS_SYS_AUTO);
}

void CPageSystemConfigDlg::EnableRow(BOOL enable, int edit, int slider, int low, int high) {
  for (int id : {edit, slider, low, high})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
}

// Switching the option off puts the threshold back to 2347 in fields, slider and edit alike, so a
// number typed earlier does not stay behind in the disabled row.
void CPageSystemConfigDlg::OnUseRts() {
  UpdateData(TRUE);
  if (!m_UseRts) {
    m_RtsEdit = 2347;
    m_RtsSlider = 2347;
    m_RtsSliderCtl.SetPos(2347);
    SetDlgItemInt(IDC_SC_RTS_EDIT, 2347, FALSE);
  }
  EnableRow(m_UseRts ? TRUE : FALSE, IDC_SC_RTS_EDIT, IDC_SC_RTS_SLIDER, 1163, 1164);
}

void CPageSystemConfigDlg::OnUseFrag() {
  UpdateData(TRUE);
  if (!m_UseFrag) {
    m_FragEdit = 2346;
    m_FragSlider = 2346;
    m_FragSliderCtl.SetPos(2346);
    SetDlgItemInt(IDC_SC_FRAG_EDIT, 2346, FALSE);
  }
  EnableRow(m_UseFrag ? TRUE : FALSE, IDC_SC_FRAG_EDIT, IDC_SC_FRAG_SLIDER, 1165, 1166);
}

// The slider follows the typed number, and numbers above 2347 are lowered to it. An empty edit
// reads as 0.
void CPageSystemConfigDlg::OnRtsEditChange() {
  if (!m_bControlsMade) return;
  int n = static_cast<int>(GetDlgItemInt(IDC_SC_RTS_EDIT, nullptr, FALSE));
  if (n > 2347) n = 2347;
  m_RtsEdit = n;
  m_RtsSlider = n;
  m_RtsSliderCtl.SetPos(n);
  // Writing the edit raises another change notification, so it is written only when its number
  // differs. After 9999 is typed, 2347 is written once; the second notification finds 2347 and
  // stops. An emptied edit also stays empty, since it already reads as 0.
  if (static_cast<int>(GetDlgItemInt(IDC_SC_RTS_EDIT, nullptr, FALSE)) != n) SetDlgItemInt(IDC_SC_RTS_EDIT, n, FALSE);
}

// Numbers above 2346 are corrected at once, but smaller ones than 256 stay in the edit, because
// typing 512 passes through 5 and 51. The slider waits at 256 meanwhile, while m_FragEdit holds
// the number as typed.
void CPageSystemConfigDlg::OnFragEditChange() {
  if (!m_bControlsMade) return;
  int n = static_cast<int>(GetDlgItemInt(IDC_SC_FRAG_EDIT, nullptr, FALSE));
  m_FragEdit = n;
  if (n < 256) {
    m_FragSlider = 256;
  } else if (n > 2346) {
    m_FragSlider = 2346;
    m_FragEdit = 2346;
    SetDlgItemInt(IDC_SC_FRAG_EDIT, 2346, FALSE);
  } else {
    m_FragSlider = n;
  }
  m_FragSliderCtl.SetPos(m_FragSlider);
}

void CPageSystemConfigDlg::OnPowerSaveMode() {
  UpdateData(TRUE);
  if (m_pTabs) ClickTabButton(m_pTabs->sysConfigButton);
}

// Enables the threshold rows to match m_UseRts and m_UseFrag, which may have been loaded from a
// profile without a click on the check boxes.
void CPageSystemConfigDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show || !m_bControlsMade) return;
  EnableRow(m_UseRts ? TRUE : FALSE, IDC_SC_RTS_EDIT, IDC_SC_RTS_SLIDER, 1163, 1164);
  EnableRow(m_UseFrag ? TRUE : FALSE, IDC_SC_FRAG_EDIT, IDC_SC_FRAG_SLIDER, 1165, 1166);
}

}  // namespace corvina
