// The register engineering page: single MAC, baseband, RF registers and
// EEPROM words read and written through the driver, and ranges of them
// dumped into text files in the current folder. The main window does not
// build it; it is complete for a window that does.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/settings/RegisterDump.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

enum RegSettingControl : int {
  IDC_REG_MAC_OFFSET1 = 1337, IDC_REG_MAC_OFFSET2 = 1339, IDC_REG_MAC_VALUE = 1328,
  IDC_REG_BBP_ID1 = 1338, IDC_REG_BBP_ID2 = 1345, IDC_REG_BBP_VALUE = 1329,
  IDC_REG_BBP_TUNING = 1361,
  IDC_REG_RF_R1 = 1343, IDC_REG_RF_R2 = 1347, IDC_REG_RF_R3 = 1348, IDC_REG_RF_R4 = 1349,
  IDC_REG_RF_TUNING = 1354,
  IDC_REG_RF_ID1 = 1350, IDC_REG_RF_ID2 = 1365, IDC_REG_RF_VALUE = 1351,
  IDC_REG_EEPROM_OFFSET1 = 1341, IDC_REG_EEPROM_OFFSET2 = 1346, IDC_REG_EEPROM_VALUE = 1342,
  IDC_REG_MAC_QUERY = 1331, IDC_REG_MAC_SET = 1334, IDC_REG_MAC_DUMP = 1333,
  IDC_REG_BBP_QUERY = 1332, IDC_REG_BBP_SET = 1335, IDC_REG_BBP_DUMP = 1344,
  IDC_REG_BBP_TUNING_SET = 1340, IDC_REG_RF_TUNING_SET = 1336,
  IDC_REG_RF_QUERY = 1355, IDC_REG_RF_SET = 1363, IDC_REG_RF_DUMP = 1364,
  IDC_REG_EEPROM_QUERY = 1352, IDC_REG_EEPROM_SET = 1353, IDC_REG_EEPROM_DUMP = 1362,
};

// The four RF tuning words and the flag, kept by RF Set.
struct RF_TUNING {
  DWORD R[4];
  BOOL Enabled;
};

class CPageRegSettingDlg : public CStationPage<PAGE_EDGE_NONE, true> {
 public:
  enum { IDD = 131 };
  explicit CPageRegSettingDlg(CWnd* parent = nullptr);
  ~CPageRegSettingDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  afx_msg void OnMacQuery();
  afx_msg void OnMacSet();
  afx_msg void OnMacDump();
  afx_msg void OnBbpQuery();
  afx_msg void OnBbpSet();
  afx_msg void OnBbpDump();
  afx_msg void OnRfQuery();
  afx_msg void OnRfSet();
  afx_msg void OnRfDump();
  afx_msg void OnEepromQuery();
  afx_msg void OnEepromSet();
  afx_msg void OnEepromDump();
  afx_msg void OnBbpTuningSet();
  afx_msg void OnRfTuningSet();

  CString m_MacOffset1 = "00000000", m_MacOffset2 = "00000000", m_MacValue = "00000000";
  UINT m_BbpId1 = 0;
  CString m_BbpId2 = "0", m_BbpValue = "00";
  BOOL m_BbpTuning = 1;
  CString m_RfTuningText[4] = {"00000000", "00000000", "00000000", "00000000"};
  BOOL m_RfTuningFlag = 1;
  CString m_RfId1 = "00000000", m_RfId2 = "00000000", m_RfValue = "00";
  CString m_EepromOffset1 = "00000000", m_EepromOffset2 = "00000000", m_EepromValue = "0000";
  // The record of the queries: its value keeps the last answer.
  _REGISTER_ACCESS m_Request = {};
  RF_TUNING m_RfTuning = {};
  CSmartEdit m_Edits[14];
  CShadeButtonST m_Buttons[14];
  CFont m_Font;

 private:
  // Takes the edits into the members; false when a check refused a value,
  // and then nothing is sent.
  bool Take();
  // Queries one register into the record, waits for the register to settle
  // and returns the value the record holds.
  DWORD Query(DWORD kind, DWORD offset);
  void Set(DWORD kind, DWORD offset, DWORD value);
  // The page's queries and sets as the shared register handlers take them.
  CRegisterRequests Requests();
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
