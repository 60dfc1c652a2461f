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

constexpr UINT_PTR kMicTimer1 = 1;
constexpr UINT_PTR kMicTimer2 = 2;

DWORD Hex(const CString& text) { return corvina::HexValue(text); }
DWORD Dec(const CString& text) { return corvina::DecValue(text); }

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
  DDV_MinMaxUInt(dx, m_MicSeconds, 0, 59);
  DDX_Text(dx, IDC_OLD_RF_VALUE, m_OldRfValue);
  DDV_MaxChars(dx, m_OldRfValue, 8);
}

BOOL CRegSetPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  static const int kHexIds[9] = {IDC_MAC_OFFSET1, IDC_MAC_OFFSET2, IDC_MAC_VALUE, IDC_BBP_VALUE, IDC_RF_ID1,
                                 IDC_RF_VALUE,    IDC_RF_ID2,      IDC_R17_MAX,   IDC_OLD_RF_VALUE};
  for (int i = 0; i < 9; ++i) {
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

BOOL CRegSetPage::QueryRegister(DWORD kind, DWORD offset, DWORD* value) {
  DWORD record[3] = {kind, offset, 0};
  DWORD returned = 0;
  BOOL ok = QueryApOid(OID_KX_AP_REGISTER, record, sizeof record, &returned);
  *value = record[2];
  return ok;
}

void CRegSetPage::SetRegister(DWORD kind, DWORD offset, DWORD value) {
  DWORD record[3] = {kind, offset, value};
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_REGISTER, record, sizeof record, &returned, 3);
}

void CRegSetPage::Dump(const char* file, DWORD kind, DWORD first, DWORD last, DWORD step, const char* format) {
  corvina::WriteRegisterDump(file, kind, first, last, step, format,
                             [this](DWORD k, DWORD at, DWORD* value) { QueryRegister(k, at, value); });
}

void CRegSetPage::OnMacQuery() {
  if (!Take()) return;
  DWORD value = 0;
  if (!QueryRegister(0, Hex(m_MacOffset1), &value)) return;
  // Eight upper-case digits: the same text whatever the C library's "%p".
  m_MacValue.Format("%08X", value);
  UpdateData(FALSE);
}

void CRegSetPage::OnMacSet() {
  if (Take()) SetRegister(0, Hex(m_MacOffset1), Hex(m_MacValue));
}

void CRegSetPage::OnMacDump() {
  if (!Take()) return;
  DWORD start = 0, end = 0;
  if (!m_MacOffset2.IsEmpty()) {
    start = Hex(m_MacOffset1);
    end = Hex(m_MacOffset2);
    if (end < start) {
      AfxMessageBox("Offset 2 can't be less than Offset 1", MB_OK);
      return;
    }
  }
  Dump("MacDump.txt", 0, (start + 1) & ~3u, end & ~3u, 4, "%08x = %08X\r\n");
}

void CRegSetPage::OnBbpQuery() {
  if (!Take()) return;
  DWORD value = 0;
  if (!QueryRegister(1, m_BbpId1, &value)) return;
  m_BbpValue.Format("%02X", value & 0xFF);
  UpdateData(FALSE);
}

void CRegSetPage::OnBbpSet() {
  if (Take()) SetRegister(1, m_BbpId1, Hex(m_BbpValue));
}

namespace {

// Keeps a register id to the 8-bit range of the baseband and RF registers.
DWORD Clamp255(DWORD v) { return v > 255 ? 255 : v; }

}  // namespace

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
  Dump("BaseBandDump.txt", 1, m_BbpId1, Clamp255(end), 1, "%03u = %02X\r\n");
}

void CRegSetPage::OnRfQuery() {
  if (!Take()) return;
  DWORD value = 0;
  if (!QueryRegister(2, Dec(m_RfId1), &value)) return;
  m_RfValue.Format("%02x", value & 0xFF);
  UpdateData(FALSE);
}

void CRegSetPage::OnRfSet() {
  if (Take()) SetRegister(2, Dec(m_RfId1), Hex(m_RfValue));
}

void CRegSetPage::OnRfDump() {
  if (!Take()) return;
  DWORD start = 0, end = 0;
  if (!m_RfId2.IsEmpty()) {
    start = Dec(m_RfId1);
    end = Dec(m_RfId2);
    if (end < start) {
      AfxMessageBox("ID 2 can't be less than ID 1", MB_OK);
      return;
    }
  }
  if (start > 255) return;
  Dump("RFDump.txt", 2, start, Clamp255(end), 1, "%03u = %02X\r\n");
}

void CRegSetPage::OnEepromQuery() {
  if (!Take()) return;
  DWORD value = 0;
  if (!QueryRegister(3, Hex(m_EepromOffset1), &value)) return;
  m_EepromValue.Format("%04x", value & 0xFFFF);
  UpdateData(FALSE);
}

void CRegSetPage::OnEepromSet() {
  if (Take()) SetRegister(3, Hex(m_EepromOffset1), Hex(m_EepromValue));
}

void CRegSetPage::OnEepromDump() {
  if (!Take()) return;
  DWORD start = 0, end = 0;
  if (!m_EepromOffset2.IsEmpty()) {
    start = Hex(m_EepromOffset1);
    end = Hex(m_EepromOffset2);
    if (end < start) {
      AfxMessageBox("Offset 2 can't be less than Offset 1", MB_OK);
      return;
    }
  }
  Dump("EEPROMDump.txt", 3, start, end, 2, "%08x = %04x\r\n");
}

void CRegSetPage::OnR17Query() {
  if (!Take()) return;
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
  SetTimer(kMicTimer1, (m_MicSeconds + 60) * 1000, nullptr);
  SetTimer(kMicTimer2, 120000, nullptr);
  GetDlgItem(IDC_MIC)->EnableWindow(FALSE);
}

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
