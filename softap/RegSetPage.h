// The Setting Register page: single MAC, baseband, RF and EEPROM registers
// read and written through the driver, register ranges dumped into text
// files, the driver's automatic R17 tuning and test MIC errors. The sheet
// builds it with its pages but shows it nowhere; it is complete for a sheet
// that adds it.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/ApControls.h"
#include "station/settings/RegisterDump.h"

namespace belvane {

class CRegSetPage : public CPropertyPage {
 public:
  enum {
    IDC_MAC_OFFSET1 = 1096, IDC_MAC_OFFSET2 = 1098, IDC_MAC_VALUE = 1087,
    IDC_BBP_ID1 = 1097, IDC_BBP_ID2 = 1105, IDC_BBP_VALUE = 1088,
    IDC_RF_ID1 = 1111, IDC_RF_ID2 = 1115, IDC_RF_VALUE = 1112,
    IDC_EEPROM_OFFSET1 = 6107, IDC_EEPROM_OFFSET2 = 6111, IDC_EEPROM_VALUE = 6108,
    IDC_R17_STEP = 6099, IDC_R17_UPPER = 1103, IDC_R17_LOWER = 1101, IDC_R17_MAX = 1102,
    IDC_MIC_SECONDS = 1104, IDC_OLD_RF_VALUE = 1089,
    IDC_MAC_QUERY = 1090, IDC_MAC_SET = 1093, IDC_MAC_DUMP = 1099,
    IDC_BBP_QUERY = 1091, IDC_BBP_SET = 1094, IDC_BBP_DUMP = 1106,
    IDC_RF_QUERY = 1113, IDC_RF_SET = 1114, IDC_RF_DUMP = 1116,
    IDC_EEPROM_QUERY = 6109, IDC_EEPROM_SET = 6110, IDC_EEPROM_DUMP = 6112,
    IDC_R17_QUERY = 1092, IDC_R17_SET = 6098, IDC_OLD_RF_SET = 1095, IDC_MIC = 1100,
  };

  CRegSetPage();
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
  afx_msg void OnR17Query();
  afx_msg void OnR17Set();
  afx_msg void OnOldRfSet();
  afx_msg void OnMicError();
  afx_msg void OnTimer(UINT_PTR id);

  CString m_MacOffset1 = "00000000", m_MacOffset2 = "00000000", m_MacValue = "00000000";
  UINT m_BbpId1 = 0;
  CString m_BbpId2 = "0", m_BbpValue = "00";
  CString m_RfId1 = "00000000", m_RfId2 = "00000000", m_RfValue = "00";
  CString m_EepromOffset1 = "00000000", m_EepromOffset2 = "00000000", m_EepromValue = "00000000";
  UINT m_R17Step = 0, m_R17Upper = 0, m_R17Lower = 0;
  CString m_R17Max = "00";
  UINT m_MicSeconds = 10;
  CString m_OldRfValue = "00000000";
  CSmartEdit m_HexEdits[9];

 private:
  // Takes the edits into the members; false (and nothing is sent) when a
  // check refused a value.
  bool Take();
  BOOL QueryRegister(DWORD kind, DWORD offset, DWORD* value);
  void SetRegister(DWORD kind, DWORD offset, DWORD value);
  // The page's queries and sets as the shared register handlers take them.
  corvina::CRegisterRequests Requests();
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
