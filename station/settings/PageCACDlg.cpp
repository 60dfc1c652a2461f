/*
 * Lets the user edit one traffic specification record by hand, send it to the driver and read the
 * driver's record back. The dialog members stand between the two: UpdateData moves them to and
 * from the controls, OnSet packs them into a _CAC_TSPEC_DATA and OnQuery unpacks one. Both
 * directions go through the same OID and must mirror each other, notably for the direction code,
 * the fixed-size bit and the hexadecimal allowance text.
 */
#include "station/settings/PageCACDlg.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/resources/CcxDialogs.h"
#include "station/resources/SurveyDialogs.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/survey/LanguageFont.h"

namespace corvina {

namespace {

// The order is that of m_Lists and of the entries table in OnInitDialog; the three are matched by
// index alone.
const int kListIds[5] = {CPageCACDlg::IDC_SETTING_MODE, CPageCACDlg::IDC_DIRECTION, CPageCACDlg::IDC_ACCESS_POLICY,
                         CPageCACDlg::IDC_PSB, CPageCACDlg::IDC_TCLAS};
const int kEditIds[8] = {CPageCACDlg::IDC_DIALOG_TOKEN, CPageCACDlg::IDC_TID,       CPageCACDlg::IDC_USER_PRIORITY,
                         CPageCACDlg::IDC_MSDU_SIZE,    CPageCACDlg::IDC_INACTIVITY, CPageCACDlg::IDC_MEAN_RATE,
                         CPageCACDlg::IDC_MIN_PHY_RATE, CPageCACDlg::IDC_ALLOWANCE};

// Direction list entries 0, 1, 2 stand for the field values 0, 1, 3.
constexpr BYTE kBothDirections = 3;

}  // namespace

BEGIN_MESSAGE_MAP(CPageCACDlg, CResizeDlg)
ON_BN_CLICKED(CPageCACDlg::IDC_SET, &CPageCACDlg::OnSet)
ON_BN_CLICKED(CPageCACDlg::IDC_QUERY, &CPageCACDlg::OnQuery)
END_MESSAGE_MAP()

CPageCACDlg::CPageCACDlg(CWnd* parent) : CStationPage(IDD, parent) { RegisterCcxDialogs(); }

// The controls are attached first, because the fixed-size box is read and set through
// m_FixedCheck. On save, a failed range check throws out of this method, so members further down
// keep their old values and UpdateData returns FALSE.
void CPageCACDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  for (int i = 0; i < 5; ++i) DDX_Control(dx, kListIds[i], m_Lists[i]);
  for (int i = 0; i < 8; ++i) DDX_Control(dx, kEditIds[i], m_Edits[i]);
  DDX_Control(dx, IDC_FIXED_SIZE, m_FixedCheck);
  DDX_Control(dx, 1345, m_Separator);
  DDX_Control(dx, IDC_QUERY, m_QueryButton);
  DDX_Control(dx, IDC_SET, m_SetButton);
  DDX_CBIndex(dx, IDC_SETTING_MODE, m_SettingMode);
  DDX_Text(dx, IDC_DIALOG_TOKEN, m_DialogToken);
  // A range check must directly follow the exchange of its own field, since a failure puts the
  // focus on the control exchanged last.
  DDV_MinMaxInt(dx, m_DialogToken, 0, 128);
  DDX_Text(dx, IDC_TID, m_Tid);
  DDV_MinMaxInt(dx, m_Tid, 0, 7);
  DDX_CBIndex(dx, IDC_DIRECTION, m_Direction);
  DDX_CBIndex(dx, IDC_ACCESS_POLICY, m_AccessPolicy);
  DDX_Text(dx, IDC_USER_PRIORITY, m_UserPriority);
  DDV_MinMaxInt(dx, m_UserPriority, 0, 7);
  DDX_CBIndex(dx, IDC_PSB, m_Psb);
  DDX_Text(dx, IDC_MSDU_SIZE, m_MsduSize);
  // The upper bound of 32767 keeps the size within 15 bits, leaving bit 15 free for the fixed-size
  // flag that OnSet adds.
  DDV_MinMaxInt(dx, m_MsduSize, 1, 32767);
  if (dx->m_bSaveAndValidate)
    m_bFixedSize = m_FixedCheck.GetCheck();
  else
    m_FixedCheck.SetCheck(m_bFixedSize);
  DDX_Text(dx, IDC_INACTIVITY, m_Inactivity);
  DDX_Text(dx, IDC_MEAN_RATE, m_MeanRate);
  DDX_Text(dx, IDC_MIN_PHY_RATE, m_MinPhyRate);
  DDX_Text(dx, IDC_ALLOWANCE, m_Allowance);
  DDX_CBIndex(dx, IDC_TCLAS, m_Tclas);
}

BOOL CPageCACDlg::OnInitDialog() {
  // The base call runs the first data exchange, which attaches the member controls; filling or
  // styling them earlier would act on no window.
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  const CLangStrings& t = g_LangStrings;
  const struct {
    int id;
    const CString& text;
  } labels[] = {
      {1344, t.IDS_CAC_SETTING_MODE},     {1345, t.IDS_CAC_TSPEC_ELEMENT},
      {1346, t.IDS_CAC_DIALOG_TOKEN},     {1309, t.IDS_CAC_TID},
      {1347, t.IDS_CAC_DIRECTION},        {1348, t.IDS_CAC_ACCESS_POLICY},
      {1349, t.IDS_CAC_USER_PRIORITY},    {1350, t.IDS_CAC_PSB},
      {1351, t.IDS_CAC_NOMINAL_MSDU_SIZE}, {1352, t.IDS_CAC_INACTIVITY_INTERVAL},
      {1353, t.IDS_CAC_MEAN_DATA_RATE},   {1354, t.IDS_CAC_MINIMUM_PHY_RATE},
      {1355, t.IDS_CAC_SURPLUS_BANDWIDTH_ALLOWANCE}, {1356, t.IDS_CAC_TCLAS_PROCESSING},
      {1398, t.IDS_CAC_FIXED_RATE},       {IDC_QUERY, t.IDS_CAC_QUERY},
      {IDC_SET, t.IDS_CAC_APPLY},
  };
  for (const auto& l : labels) ShowControlText(this, l.id, l.text);
  for (int id : kEditIds) ShowControl(this, id, nullptr);
  for (int id : kListIds) ShowControl(this, id, nullptr);
  ShowControl(this, IDC_FIXED_SIZE, nullptr);
  const std::vector<std::vector<const char*>> entries = {
      {"ADDTS(TSPEC only)", "ADDTS(Directly send TS)", "DELTS", "RESET"},
      {"UpLink", "DownLink", "Bi-Directional"},
      {"EDCA"},
      {"Legacy", "U-APSD"},
      {"Partial Match", "Total Match"},
  };
  for (int i = 0; i < 5; ++i) {
    m_Lists[i].ResetContent();
    // The position of an entry is the number sent in the request, so reordering these texts
    // changes what the driver gets. Direction is the exception and is translated in OnSet and
    // OnQuery.
    for (const char* e : entries[static_cast<size_t>(i)]) m_Lists[i].AddString(e);
    m_Lists[i].SetCurSel(0);
  }
  m_FixedCheck.SetIcon(IDI_CHECK_ON, IDI_CHECK_OFF);
  m_FixedCheck.SetColor(CButtonST::BTNST_COLOR_FG_IN, 0xFF0000);
  m_FixedCheck.SetColor(CButtonST::BTNST_COLOR_FG_OUT, 0x000000);
  m_QueryButton.SetShade(2, 8, 10, 0, 0);
  m_SetButton.SetShade(2, 8, 10, 0, 0);
  // A control does not copy the font it is given, so m_Font is a member and has to outlive these
  // windows.
  for (CWnd* c : {static_cast<CWnd*>(&m_QueryButton), static_cast<CWnd*>(&m_SetButton),
                  static_cast<CWnd*>(&m_Separator)})
    c->SetFont(&m_Font, FALSE);
  // The exchange in the base call found the lists still empty, so the selections are set again
  // from the members now that the entries exist.
  UpdateData(FALSE);
  return TRUE;
}

int CPageCACDlg::ParseAllowance(const CString& text) {
  // Unsigned arithmetic wraps where a long text would overflow a signed
  // sum, and wrapping keeps the low sixteen bits exact: the value is cut
  // to the 16-bit field it is sent in.
  const std::string s = static_cast<LPCSTR>(text);
  DWORD value = 0;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    DWORD weight = 1;
    // Digits are summed from the last character back: "0x1F" gives 15 * 1 + 1 * 16 = 31. The
    // prefix itself adds zero, as does a character that is no hex digit, though it still takes up
    // a place: "0x1G2" gives 0x102.
    for (size_t i = s.size(); i-- > 0;) {
      const char c = s[i];
      DWORD digit = 0;
      if (c >= '0' && c <= '9') digit = DWORD(c - '0');
      else if (c >= 'A' && c <= 'F') digit = DWORD(c - 'A' + 10);
      else if (c >= 'a' && c <= 'f') digit = DWORD(c - 'a' + 10);
      value += digit * weight;
      weight *= 16;
    }
  } else {
    for (char c : s) {
      // Parsing ends at the first character that is no digit, so "12ab" gives 12, while an empty
      // text or "-5" gives 0.
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      value = value * 10 + DWORD(c - '0');
    }
  }
  // A value above 65535 loses its upper bits: 70000 becomes 4464.
  return static_cast<int>(value & 0xFFFF);
}

void CPageCACDlg::OnSet() {
  // Input the framework refused is not sent: the user corrects it first.
  if (!UpdateData(TRUE)) return;
  // Starting from zeros also clears the reserved fields, which are not set below.
  _CAC_TSPEC_DATA request{};
  request.SettingMode = static_cast<WORD>(m_SettingMode);
  request.DialogToken = static_cast<WORD>(m_DialogToken);
  request.Tid = static_cast<BYTE>(m_Tid);
  request.Direction = m_Direction == 2 ? kBothDirections : static_cast<BYTE>(m_Direction);
  request.AccessPolicy = static_cast<BYTE>(m_AccessPolicy);
  request.UserPriority = static_cast<BYTE>(m_UserPriority);
  request.Psb = static_cast<WORD>(m_Psb);
  // Size and flag share one word: 1500 (0x05DC) with the box ticked goes out as 0x85DC, and
  // OnQuery splits it again.
  request.NominalMsduSize = static_cast<WORD>((m_MsduSize & 0x7FFF) | (m_bFixedSize ? 0x8000 : 0));
  request.InactivityInterval = static_cast<WORD>(m_Inactivity);
  request.MeanDataRate = static_cast<DWORD>(m_MeanRate);
  request.MinimumPhyRate = static_cast<DWORD>(m_MinPhyRate);
  request.SurplusBandwidthAllowance = static_cast<WORD>(ParseAllowance(m_Allowance));
  request.TclasProcessing = static_cast<WORD>(m_Tclas);
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_CCX_TSPEC, &request, sizeof request, &returned, 3);
}

void CPageCACDlg::OnQuery() {
  _CAC_TSPEC_DATA answer{};
  DWORD returned = 0;
  // A failed query may have filled part of the record; clearing it makes the page show zeros
  // rather than a mix.
  if (!QueryOid(OID_KX_CCX_TSPEC, &answer, sizeof answer, &returned)) std::memset(&answer, 0, sizeof answer);
  m_DialogToken = answer.DialogToken;
  m_Tid = answer.Tid;
  m_UserPriority = answer.UserPriority;
  m_SettingMode = answer.SettingMode;
  m_Direction = answer.Direction == kBothDirections ? 2 : answer.Direction;
  m_AccessPolicy = answer.AccessPolicy;
  m_Psb = answer.Psb;
  m_Tclas = answer.TclasProcessing;
  m_bFixedSize = (answer.NominalMsduSize & 0x8000) ? 1 : 0;
  m_MsduSize = answer.NominalMsduSize & 0x7FFF;
  m_Inactivity = answer.InactivityInterval;
  // A rate above 0x7FFFFFFF turns negative in the int member; the cast back to DWORD in OnSet
  // restores the same bits.
  m_MeanRate = static_cast<int>(answer.MeanDataRate);
  m_MinPhyRate = static_cast<int>(answer.MinimumPhyRate);
  // The prefix matters: ParseAllowance would read bare digits as decimal, so 8192 is shown as
  // "0x2000" to survive the next Set.
  m_Allowance.Format("0x%X", static_cast<unsigned>(answer.SurplusBandwidthAllowance));
  UpdateData(FALSE);
}

}  // namespace corvina
