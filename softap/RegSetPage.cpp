/*
 * Backs a property page on which driver registers are read, written and dumped as text. A button
 * handler first calls Take to move the edits into the members; the MAC, baseband, RF and EEPROM
 * handlers then go through Requests, whose two lambdas come back to QueryRegister and SetRegister,
 * and these pass a three-word record to the driver. When a query brings a value, UpdateData(FALSE)
 * shows it. The R17 tuning and the MIC test have driver requests of their own, and the MIC test
 * carries on in OnTimer after its click handler has returned.
 */
#include "softap/RegSetPage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "station/settings/RegisterDump.h"
#include "softap/resources/BelvaneResources.h"

namespace belvane {

namespace {

// Timer 1 sends the second MIC error of a test; timer 2 sends the third and ends the test.
constexpr UINT_PTR kMicTimer1 = 1;
constexpr UINT_PTR kMicTimer2 = 2;

DWORD Hex(const CString& text) { return corvina::HexValue(text); }
DWORD Dec(const CString& text) { return corvina::DecValue(text); }

// The request carries no data, hence the null buffer of length 0. The click makes 1 attempt, the
// timers make up to 3.
void SendMicError(LONG attempts) {
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_MIC_ERROR, nullptr, 0, &returned, attempts);
}

}  // namespace

BEGIN_MESSAGE_MAP(CRegSetPage, CPropertyPage)
ON_WM_TIMER()
ON_BN_CLICKED(CRegSetPage::IDC_MAC_QUERY, &CRegSetPage::OnMacQuery)
ON_BN_CLICKED(CRegSetPage::IDC_MAC_SET, &CRegSetPage::OnMacSet)
ON_BN_CLICKED(CRegSetPage::IDC_MAC_DUMP, &CRegSetPage::OnMacDump)
ON_BN_CLICKED(CRegSetPage::IDC_BBP_QUERY, &CRegSetPage::OnBbpQuery)
ON_BN_CLICKED(CRegSetPage::IDC_BBP_SET, &CRegSetPage::OnBbpSet)
ON_BN_CLICKED(CRegSetPage::IDC_BBP_DUMP, &CRegSetPage::OnBbpDump)
ON_BN_CLICKED(CRegSetPage::IDC_RF_QUERY, &CRegSetPage::OnRfQuery)
ON_BN_CLICKED(CRegSetPage::IDC_RF_SET, &CRegSetPage::OnRfSet)
ON_BN_CLICKED(CRegSetPage::IDC_RF_DUMP, &CRegSetPage::OnRfDump)
ON_BN_CLICKED(CRegSetPage::IDC_EEPROM_QUERY, &CRegSetPage::OnEepromQuery)
ON_BN_CLICKED(CRegSetPage::IDC_EEPROM_SET, &CRegSetPage::OnEepromSet)
ON_BN_CLICKED(CRegSetPage::IDC_EEPROM_DUMP, &CRegSetPage::OnEepromDump)
ON_BN_CLICKED(CRegSetPage::IDC_R17_QUERY, &CRegSetPage::OnR17Query)
ON_BN_CLICKED(CRegSetPage::IDC_R17_SET, &CRegSetPage::OnR17Set)
ON_BN_CLICKED(CRegSetPage::IDC_OLD_RF_SET, &CRegSetPage::OnOldRfSet)
ON_BN_CLICKED(CRegSetPage::IDC_MIC, &CRegSetPage::OnMicError)
END_MESSAGE_MAP()

CRegSetPage::CRegSetPage() : CPropertyPage(IDD_PAGE_REGSET) {}

// A check has to follow the DDX line of its own edit, because MFC returns the focus to the control
// exchanged last. A refused value leaves the exchange at once: the edits further down are not
// read, and UpdateData returns FALSE, which Take passes on.
void CRegSetPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_MAC_OFFSET1, m_MacOffset1);
  DDV_MaxChars(dx, m_MacOffset1, 8);
  DDX_Text(dx, IDC_MAC_OFFSET2, m_MacOffset2);
  DDV_MaxChars(dx, m_MacOffset2, 8);
  DDX_Text(dx, IDC_MAC_VALUE, m_MacValue);
  DDV_MaxChars(dx, m_MacValue, 8);
  DDX_Text(dx, IDC_BBP_ID1, m_BbpId1);
  DDV_MinMaxUInt(dx, m_BbpId1, 0, 255);
  // The second id stays text, unlike the first, so that an empty edit can mean "no range"; MFC
  // would refuse an empty edit for a number.
  DDX_Text(dx, IDC_BBP_ID2, m_BbpId2);
  DDX_Text(dx, IDC_BBP_VALUE, m_BbpValue);
  DDV_MaxChars(dx, m_BbpValue, 2);
  DDX_Text(dx, IDC_RF_ID1, m_RfId1);
  DDV_MaxChars(dx, m_RfId1, 8);
  DDX_Text(dx, IDC_RF_ID2, m_RfId2);
  DDX_Text(dx, IDC_RF_VALUE, m_RfValue);
  DDV_MaxChars(dx, m_RfValue, 2);
  DDX_Text(dx, IDC_EEPROM_OFFSET1, m_EepromOffset1);
  DDV_MaxChars(dx, m_EepromOffset1, 8);
  DDX_Text(dx, IDC_EEPROM_OFFSET2, m_EepromOffset2);
  DDV_MaxChars(dx, m_EepromOffset2, 8);
  DDX_Text(dx, IDC_EEPROM_VALUE, m_EepromValue);
  DDV_MaxChars(dx, m_EepromValue, 8);
  DDX_Text(dx, IDC_R17_STEP, m_R17Step);
  DDV_MinMaxUInt(dx, m_R17Step, 0, 255);
  DDX_Text(dx, IDC_R17_UPPER, m_R17Upper);
  DDV_MinMaxUInt(dx, m_R17Upper, 0, 255);
  DDX_Text(dx, IDC_R17_LOWER, m_R17Lower);
  DDV_MinMaxUInt(dx, m_R17Lower, 0, 255);
  DDX_Text(dx, IDC_R17_MAX, m_R17Max);
  DDV_MaxChars(dx, m_R17Max, 2);
  DDX_Text(dx, IDC_MIC_SECONDS, m_MicSeconds);
  // The limit of 59 keeps timer 1, due after 60 s plus this value, ahead of timer 2 at 120 s.
  DDV_MinMaxUInt(dx, m_MicSeconds, 0, 59);
  DDX_Text(dx, IDC_OLD_RF_VALUE, m_OldRfValue);
  DDV_MaxChars(dx, m_OldRfValue, 8);
}

BOOL CRegSetPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The length of this table, the loop limit and the size of m_HexEdits in the header are all 9
  // and have to change together.
  static const int kHexIds[9] = {IDC_MAC_OFFSET1, IDC_MAC_OFFSET2, IDC_MAC_VALUE, IDC_BBP_VALUE, IDC_RF_ID1,
                                 IDC_RF_VALUE,    IDC_RF_ID2,      IDC_R17_MAX,   IDC_OLD_RF_VALUE};
  for (int i = 0; i < 9; ++i) {
    // The edit objects are members because a subclassed window needs its C++ object for as long as
    // the window exists.
    m_HexEdits[i].SubclassDlgItem(static_cast<UINT>(kHexIds[i]), this);
    m_HexEdits[i].SetCharMask(0x40);
  }
  UpdateData(FALSE);
  return TRUE;
}

bool CRegSetPage::Take() {
  // A value the checks refused is not sent: the request would carry what
  // the member held before.
  return UpdateData(TRUE) != FALSE;
}

// Kind and offset go in as words 0 and 1, and the answer comes back in word 2 of the same buffer.
// The value is stored whatever the outcome, so a caller looks at the result before using it.
BOOL CRegSetPage::QueryRegister(DWORD kind, DWORD offset, DWORD* value) {
  DWORD record[3] = {kind, offset, 0};
  DWORD returned = 0;
  BOOL ok = QueryApOid(OID_KX_AP_REGISTER, record, sizeof record, &returned);
  *value = record[2];
  return ok;
}

// Same record as in QueryRegister, with word 2 now carrying the value to the driver.
void CRegSetPage::SetRegister(DWORD kind, DWORD offset, DWORD value) {
  DWORD record[3] = {kind, offset, value};
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_REGISTER, record, sizeof record, &returned, 3);
}

// The lambdas capture this, so the object must not outlive the page; the handlers use it within a
// single statement.
corvina::CRegisterRequests CRegSetPage::Requests() {
  return corvina::CRegisterRequests(
      [this](DWORD kind, DWORD offset, DWORD* value) { return QueryRegister(kind, offset, value) != FALSE; },
      [this](DWORD kind, DWORD offset, DWORD value) { SetRegister(kind, offset, value); });
}

// The order of the && matters: Take must refresh the offset before Hex reads it. The text 10 is
// offset 16 here, but register 10 on the RF row, which is read as decimal.
void CRegSetPage::OnMacQuery() {
  if (Take() && Requests().QueryText(corvina::REGISTER_MAC, Hex(m_MacOffset1), m_MacValue)) UpdateData(FALSE);
}

void CRegSetPage::OnMacSet() {
  if (Take()) Requests().SetText(corvina::REGISTER_MAC, Hex(m_MacOffset1), m_MacValue);
}

void CRegSetPage::OnMacDump() {
  DWORD start = 0, end = 0;
  if (Take() && corvina::RegisterDumpRange(m_MacOffset1, m_MacOffset2, &corvina::HexValue,
                                           "Offset 2 can't be less than Offset 1", &start, &end))
    Requests().Dump(corvina::REGISTER_MAC, start, end);
}

void CRegSetPage::OnBbpQuery() {
  if (Take() && Requests().QueryText(corvina::REGISTER_BBP, m_BbpId1, m_BbpValue)) UpdateData(FALSE);
}

void CRegSetPage::OnBbpSet() {
  if (Take()) Requests().SetText(corvina::REGISTER_BBP, m_BbpId1, m_BbpValue);
}

// Checks its range itself because the first id is already a number. With ID 1 at 5, an empty ID 2
// gives the range 5 to 5, a 10 gives 5 to 10, and a 3 brings up the message.
void CRegSetPage::OnBbpDump() {
  if (!Take()) return;
  DWORD end = m_BbpId1;
  if (!m_BbpId2.IsEmpty()) {
    end = Dec(m_BbpId2);
    if (end < m_BbpId1) {
      AfxMessageBox("ID 2 can't be less than ID 1", MB_OK);
      return;
    }
  }
  if (m_BbpId1 > 255) return;
  Requests().Dump(corvina::REGISTER_BBP, m_BbpId1, end);
}

void CRegSetPage::OnRfQuery() {
  if (Take() && Requests().QueryText(corvina::REGISTER_RF, Dec(m_RfId1), m_RfValue)) UpdateData(FALSE);
}

void CRegSetPage::OnRfSet() {
  if (Take()) Requests().SetText(corvina::REGISTER_RF, Dec(m_RfId1), m_RfValue);
}

void CRegSetPage::OnRfDump() {
  DWORD start = 0, end = 0;
  if (!Take() ||
      !corvina::RegisterDumpRange(m_RfId1, m_RfId2, &corvina::DecValue, "ID 2 can't be less than ID 1", &start, &end))
    return;
  // An id past the 8-bit range has no register to dump.
  if (start > 255) return;
  Requests().Dump(corvina::REGISTER_RF, start, end);
}

void CRegSetPage::OnEepromQuery() {
  if (Take() && Requests().QueryText(corvina::REGISTER_EEPROM, Hex(m_EepromOffset1), m_EepromValue))
    UpdateData(FALSE);
}

void CRegSetPage::OnEepromSet() {
  if (Take()) Requests().SetText(corvina::REGISTER_EEPROM, Hex(m_EepromOffset1), m_EepromValue);
}

void CRegSetPage::OnEepromDump() {
  DWORD start = 0, end = 0;
  if (Take() && corvina::RegisterDumpRange(m_EepromOffset1, m_EepromOffset2, &corvina::HexValue,
                                           "Offset 2 can't be less than Offset 1", &start, &end))
    Requests().Dump(corvina::REGISTER_EEPROM, start, end);
}

void CRegSetPage::OnR17Query() {
  if (!Take()) return;
  // Byte order of the tuning record: lower, upper, step, maximum. OnR17Set fills it in the same
  // order. The maximum alone is shown in hexadecimal, so a byte of 64 appears as 40.
  BYTE tuning[4] = {};
  DWORD returned = 0;
  if (!QueryApOid(OID_KX_AP_BBP_R17_TUNING, tuning, sizeof tuning, &returned)) return;
  m_R17Lower = tuning[0];
  m_R17Upper = tuning[1];
  m_R17Step = tuning[2];
  m_R17Max.Format("%02x", tuning[3]);
  UpdateData(FALSE);
}

void CRegSetPage::OnR17Set() {
  if (!Take()) return;
  // The casts lose nothing: the three numbers were checked to be 0 to 255, and two hexadecimal
  // digits reach 255 at most.
  BYTE tuning[4] = {static_cast<BYTE>(m_R17Lower), static_cast<BYTE>(m_R17Upper), static_cast<BYTE>(m_R17Step),
                    static_cast<BYTE>(Hex(m_R17Max))};
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_BBP_R17_TUNING, tuning, sizeof tuning, &returned, 3);
}

void CRegSetPage::OnOldRfSet() {
  if (Take()) SetRegister(2, 0, Hex(m_OldRfValue));
}

void CRegSetPage::OnMicError() {
  if (!Take()) return;
  SendMicError(1);
  // With the default of 10 seconds the errors go out at 0, 70 and 120 s. The button stays disabled
  // meanwhile, since a second click would start both timers afresh.
  SetTimer(kMicTimer1, (m_MicSeconds + 60) * 1000, nullptr);
  SetTimer(kMicTimer2, 120000, nullptr);
  GetDlgItem(IDC_MIC)->EnableWindow(FALSE);
}

// A Windows timer repeats until it is killed, so each branch kills its own to make it fire once.
void CRegSetPage::OnTimer(UINT_PTR id) {
  if (id == kMicTimer1) {
    SendMicError(3);
    KillTimer(kMicTimer1);
  } else if (id == kMicTimer2) {
    SendMicError(3);
    KillTimer(kMicTimer2);
    GetDlgItem(IDC_MIC)->EnableWindow(TRUE);
  }
}

}  // namespace belvane
