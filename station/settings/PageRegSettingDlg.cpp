/*
 * Reads, writes and dumps device registers from offsets or IDs typed into a form. Each click first
 * pulls the whole form into the members through Take, and a refused value anywhere ends it there.
 * The query, set and dump handlers then build a CRegisterRequests, whose callbacks lead back to
 * Query and Set and from there to the driver. Query results return the same way into a text
 * member, and a second data exchange shows them. The RF tuning button only stores its words in the
 * page.
 */
#include "station/settings/PageRegSettingDlg.h"

#include <cstdlib>

#include "station/device/AdapterDiscovery.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/profiles/PageText.h"

namespace corvina {

namespace {

// Writes go out under this code, while Query reads under OID_KX_REGISTER_ACCESS; both carry the
// same record type.
constexpr DWORD kOidRegisterSet = 0xFF8C0008;
// The edits of the kit, the first eight taking hexadecimal digits only.
const int kSmartEdits[14] = {1337, 1339, 1328, 1329, 1343, 1347, 1348, 1349, 1350, 1365, 1351, 1341, 1346, 1342};
// Counts from the front of kSmartEdits, so an edit that needs the hexadecimal mask has to stand
// among the first eight.
constexpr int kHexEdits = 8;
// Paired by position with m_Buttons, so its length has to stay 14 like the array and the loop in
// DoDataExchange.
const int kPushButtons[] = {1331, 1334, 1333, 1332, 1335, 1344, 1340, 1336, 1355, 1363, 1364, 1352, 1353, 1362};
const int kRfTuningGroup[] = {1373, 1356, 1357, 1359, 1358, 1360, 1390, 1354, 1336, 1343, 1347, 1348, 1349};
// The bit of MAC register 0x580 that write-protects the EEPROM.
constexpr DWORD kEepromProtectRegister = 0x580;
constexpr DWORD kEepromProtectBit = 0x80000000u;

struct Caption {
  int id;
  const char* text;
};
const Caption kCaptions[] = {
    {1376, "Mac Register:"}, {1378, "Offset 1"}, {1383, "Offset 2"}, {1379, "Value"},
    {1331, "Query"}, {1334, "Set"}, {1333, "Dump"},
    {1380, "BBP Register:"}, {1381, "ID 1"}, {1384, "ID 2"}, {1382, "Value"},
    {1389, "Enable BBP Tunning"}, {1332, "Query"}, {1335, "Set"}, {1344, "Dump"}, {1340, "BBP Tunning Set"},
    {1356, "RF Register"}, {1357, "R1"}, {1359, "R2"}, {1358, "R3"}, {1360, "R4"},
    {1390, "Enable RF Tunning"}, {1336, "RF Set"},
    {1393, "ID 1"}, {1395, "ID 2"}, {1394, "Value"}, {1355, "Query"}, {1363, "Set"}, {1364, "Dump"},
    {1386, "EEPROM Register:"}, {1387, "Offset 1"}, {1391, "Offset 2"}, {1388, "Value"},
    {1352, "Query"}, {1353, "Set"}, {1362, "Dump"},
    {1371, "MAC"}, {1372, "Baseband"}, {1373, "RF"}, {1377, "RF"}, {1375, "EEPROM"},
};

}  // namespace

BEGIN_MESSAGE_MAP(CPageRegSettingDlg, CResizeDlg)
ON_BN_CLICKED(IDC_REG_MAC_QUERY, &CPageRegSettingDlg::OnMacQuery)
ON_BN_CLICKED(IDC_REG_MAC_SET, &CPageRegSettingDlg::OnMacSet)
ON_BN_CLICKED(IDC_REG_MAC_DUMP, &CPageRegSettingDlg::OnMacDump)
ON_BN_CLICKED(IDC_REG_BBP_QUERY, &CPageRegSettingDlg::OnBbpQuery)
ON_BN_CLICKED(IDC_REG_BBP_SET, &CPageRegSettingDlg::OnBbpSet)
ON_BN_CLICKED(IDC_REG_BBP_DUMP, &CPageRegSettingDlg::OnBbpDump)
ON_BN_CLICKED(IDC_REG_RF_QUERY, &CPageRegSettingDlg::OnRfQuery)
ON_BN_CLICKED(IDC_REG_RF_SET, &CPageRegSettingDlg::OnRfSet)
ON_BN_CLICKED(IDC_REG_RF_DUMP, &CPageRegSettingDlg::OnRfDump)
ON_BN_CLICKED(IDC_REG_EEPROM_QUERY, &CPageRegSettingDlg::OnEepromQuery)
ON_BN_CLICKED(IDC_REG_EEPROM_SET, &CPageRegSettingDlg::OnEepromSet)
ON_BN_CLICKED(IDC_REG_EEPROM_DUMP, &CPageRegSettingDlg::OnEepromDump)
ON_BN_CLICKED(IDC_REG_BBP_TUNING_SET, &CPageRegSettingDlg::OnBbpTuningSet)
ON_BN_CLICKED(IDC_REG_RF_TUNING_SET, &CPageRegSettingDlg::OnRfTuningSet)
END_MESSAGE_MAP()

CPageRegSettingDlg::CPageRegSettingDlg(CWnd* parent) : CStationPage(IDD, parent) {}

// A DDV check applies to the control named by the DDX call just before it, so each pair stays
// together. When loading the controls, DDV_MaxChars also limits how much can be typed. The
// exchange stops at the first refused value: members above it already hold the new text, those
// below keep the old.
void CPageRegSettingDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  for (int i = 0; i < 14; ++i) DDX_Control(dx, kSmartEdits[i], m_Edits[i]);
  for (int i = 0; i < 14; ++i) DDX_Control(dx, kPushButtons[i], m_Buttons[i]);
  DDX_Text(dx, IDC_REG_MAC_OFFSET1, m_MacOffset1);
  DDV_MaxChars(dx, m_MacOffset1, 8);
  DDX_Text(dx, IDC_REG_MAC_OFFSET2, m_MacOffset2);
  DDV_MaxChars(dx, m_MacOffset2, 8);
  DDX_Text(dx, IDC_REG_MAC_VALUE, m_MacValue);
  DDV_MaxChars(dx, m_MacValue, 8);
  DDX_Text(dx, IDC_REG_BBP_ID1, m_BbpId1);
  // An ID of 300 is refused here, and since every button runs the whole exchange, it holds up a
  // MAC query too.
  DDV_MinMaxUInt(dx, m_BbpId1, 0, 255);
  DDX_Text(dx, IDC_REG_BBP_ID2, m_BbpId2);
  DDX_Text(dx, IDC_REG_BBP_VALUE, m_BbpValue);
  DDV_MaxChars(dx, m_BbpValue, 2);
  DDX_Check(dx, IDC_REG_BBP_TUNING, m_BbpTuning);
  const int rf[4] = {IDC_REG_RF_R1, IDC_REG_RF_R2, IDC_REG_RF_R3, IDC_REG_RF_R4};
  for (int i = 0; i < 4; ++i) {
    DDX_Text(dx, rf[i], m_RfTuningText[i]);
    DDV_MaxChars(dx, m_RfTuningText[i], 8);
  }
  DDX_Check(dx, IDC_REG_RF_TUNING, m_RfTuningFlag);
  DDX_Text(dx, IDC_REG_RF_ID1, m_RfId1);
  DDV_MaxChars(dx, m_RfId1, 8);
  DDX_Text(dx, IDC_REG_RF_ID2, m_RfId2);
  DDV_MaxChars(dx, m_RfId2, 8);
  DDX_Text(dx, IDC_REG_RF_VALUE, m_RfValue);
  DDV_MaxChars(dx, m_RfValue, 2);
  DDX_Text(dx, IDC_REG_EEPROM_OFFSET1, m_EepromOffset1);
  DDV_MaxChars(dx, m_EepromOffset1, 8);
  DDX_Text(dx, IDC_REG_EEPROM_OFFSET2, m_EepromOffset2);
  DDV_MaxChars(dx, m_EepromOffset2, 8);
  DDX_Text(dx, IDC_REG_EEPROM_VALUE, m_EepromValue);
  DDV_MaxChars(dx, m_EepromValue, 4);
}

BOOL CPageRegSettingDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreatePageFont(m_Font);
  for (const Caption& c : kCaptions) SetDlgItemText(c.id, c.text);
  // By the end of this exchange DDX_Control has attached the buttons and edits; the styling below
  // needs their windows.
  UpdateData(FALSE);
  for (CShadeButtonST& button : m_Buttons) {
    button.SetShade(2, 8, 10, 0);
    button.SetFont(&m_Font, FALSE);
  }
  // Only bit 31 counts: a register value of 0x80000001 disables the EEPROM Set button, 0x7FFFFFFF
  // leaves it enabled.
  if (Query(REGISTER_MAC, kEepromProtectRegister) & kEepromProtectBit)
    if (CWnd* c = GetDlgItem(IDC_REG_EEPROM_SET)) c->EnableWindow(FALSE);
  for (int i = 0; i < kHexEdits; ++i) m_Edits[i].SetCharMask(SE_HEX);
  // The RF tuning controls stay usable for USB adapters alone.
  if (!g_bUsbAdapter)
    for (int id : kRfTuningGroup)
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
  return TRUE;
}

bool CPageRegSettingDlg::Take() {
  // A value the checks refused is not sent: the request would carry what
  // the member then holds.
  return UpdateData(TRUE) != FALSE;
}

DWORD CPageRegSettingDlg::Query(DWORD kind, DWORD offset) {
  m_Request.Kind = kind;
  m_Request.Offset = offset;
  DWORD returned = 0;
  QueryOid(OID_KX_REGISTER_ACCESS, &m_Request, sizeof m_Request, &returned);
  return m_Request.Value;
}

// Builds its own record, so a write leaves the last query answer in m_Request untouched.
void CPageRegSettingDlg::Set(DWORD kind, DWORD offset, DWORD value) {
  _REGISTER_ACCESS request = {kind, offset, value};
  DWORD returned = 0;
  SetOidWithRetry(kOidRegisterSet, &request, sizeof request, &returned, 3);
}

// The callbacks capture this page, so the returned object must not outlive it; the handlers use it
// only as a temporary.
CRegisterRequests CPageRegSettingDlg::Requests() {
  // The value edits wait for the register to settle before they show it.
  return CRegisterRequests(
      [this](DWORD kind, DWORD offset, DWORD* value) {
        *value = Query(kind, offset);
        return true;
      },
      [this](DWORD kind, DWORD offset, DWORD value) { Set(kind, offset, value); }, 500);
}

// Offset text goes through HexValue here and for the EEPROM, whereas RF IDs go through DecValue
// and the BBP ID arrives as a number from the exchange. The form is rewritten only when the query
// succeeded.
void CPageRegSettingDlg::OnMacQuery() {
  if (Take() && Requests().QueryText(REGISTER_MAC, HexValue(m_MacOffset1), m_MacValue)) UpdateData(FALSE);
}

void CPageRegSettingDlg::OnMacSet() {
  if (Take()) Requests().SetText(REGISTER_MAC, HexValue(m_MacOffset1), m_MacValue);
}

// RegisterDumpRange turns the two texts into start and end with the given parser; when it returns
// false nothing is dumped.
void CPageRegSettingDlg::OnMacDump() {
  DWORD start = 0, end = 0;
  if (Take() && RegisterDumpRange(m_MacOffset1, m_MacOffset2, &HexValue, "Offset 2 can't be less than Offset 1",
                                  &start, &end))
    Requests().Dump(REGISTER_MAC, start, end);
}

void CPageRegSettingDlg::OnBbpQuery() {
  if (Take() && Requests().QueryText(REGISTER_BBP, m_BbpId1, m_BbpValue)) UpdateData(FALSE);
}

void CPageRegSettingDlg::OnBbpSet() {
  if (Take()) Requests().SetText(REGISTER_BBP, m_BbpId1, m_BbpValue);
}

void CPageRegSettingDlg::OnBbpDump() {
  if (!Take()) return;
  DWORD end = m_BbpId1;
  // An empty ID 2 dumps the single register ID 1. With ID 1 at 16, an ID 2 of 20 gives the range
  // 16 to 20, while 12 brings the message and no dump.
  if (!m_BbpId2.IsEmpty()) {
    end = DecValue(m_BbpId2);
    if (end < m_BbpId1) {
      AfxMessageBox("ID 2 can't be less than ID 1", MB_OK);
      return;
    }
  }
  Requests().Dump(REGISTER_BBP, m_BbpId1, end);
}

void CPageRegSettingDlg::OnRfQuery() {
  if (Take() && Requests().QueryText(REGISTER_RF, DecValue(m_RfId1), m_RfValue)) UpdateData(FALSE);
}

void CPageRegSettingDlg::OnRfSet() {
  if (Take()) Requests().SetText(REGISTER_RF, DecValue(m_RfId1), m_RfValue);
}

void CPageRegSettingDlg::OnRfDump() {
  DWORD start = 0, end = 0;
  if (!Take() || !RegisterDumpRange(m_RfId1, m_RfId2, &DecValue, "ID 2 can't be less than ID 1", &start, &end))
    return;
  Requests().Dump(REGISTER_RF, start, end);
}

void CPageRegSettingDlg::OnEepromQuery() {
  if (Take() && Requests().QueryText(REGISTER_EEPROM, HexValue(m_EepromOffset1), m_EepromValue)) UpdateData(FALSE);
}

void CPageRegSettingDlg::OnEepromSet() {
  if (Take()) Requests().SetText(REGISTER_EEPROM, HexValue(m_EepromOffset1), m_EepromValue);
}

void CPageRegSettingDlg::OnEepromDump() {
  DWORD start = 0, end = 0;
  if (Take() && RegisterDumpRange(m_EepromOffset1, m_EepromOffset2, &HexValue,
                                  "Offset 2 can't be less than Offset 1", &start, &end))
    Requests().Dump(REGISTER_EEPROM, start, end);
}

void CPageRegSettingDlg::OnBbpTuningSet() { Take(); }

void CPageRegSettingDlg::OnRfTuningSet() {
  if (!Take()) return;
  // Converted only after Take succeeded, so a refused word leaves all four stored values as they
  // were.
  for (int i = 0; i < 4; ++i) m_RfTuning.R[i] = HexValue(m_RfTuningText[i]);
  m_RfTuning.Enabled = m_RfTuningFlag;
}

}  // namespace corvina
