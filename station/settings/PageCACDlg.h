// The CCX admission-control engineering page: every field of one traffic
// specification request, sent to the driver and read back. The main window
// does not create it; the CCX configuration page sends the same record with
// only the command and the dialog token.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

#pragma pack(push, 1)
struct _CAC_TSPEC_DATA {
  WORD SettingMode;  // 0 ADDTS (TSPEC only), 1 ADDTS (directly), 2 DELTS, 3 RESET
  WORD DialogToken;
  BYTE Tid;
  BYTE Direction;  // 0 uplink, 1 downlink, 3 both
  BYTE AccessPolicy;
  BYTE UserPriority;
  WORD Psb;
  WORD NominalMsduSize;  // bit 15: the size is fixed
  WORD InactivityInterval;
  WORD Reserved1;
  DWORD MeanDataRate;
  DWORD MinimumPhyRate;
  WORD SurplusBandwidthAllowance;
  WORD TclasProcessing;
  BYTE Reserved2[128];
};
#pragma pack(pop)
static_assert(sizeof(_CAC_TSPEC_DATA) == 156);

class CPageCACDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 310 };
  enum Control : int {
    IDC_SETTING_MODE = 1391,
    IDC_DIALOG_TOKEN = 1357,
    IDC_TID = 1358,
    IDC_DIRECTION = 1392,
    IDC_ACCESS_POLICY = 1393,
    IDC_USER_PRIORITY = 1360,
    IDC_PSB = 1394,
    IDC_MSDU_SIZE = 1361,
    IDC_FIXED_SIZE = 1397,
    IDC_INACTIVITY = 1362,
    IDC_MEAN_RATE = 1363,
    IDC_MIN_PHY_RATE = 1364,
    IDC_ALLOWANCE = 1365,
    IDC_TCLAS = 1395,
    IDC_QUERY = 1137,
    IDC_SET = 1136,
  };

  explicit CPageCACDlg(CWnd* parent = nullptr);
  ~CPageCACDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // A "0x"/"0X" text as hexadecimal, else its leading decimal digits; cut
  // to the 16 bits of the allowance field (0 to 65535).
  static int ParseAllowance(const CString& text);

  afx_msg void OnSet();
  afx_msg void OnQuery();

  int m_SettingMode = 0;
  int m_DialogToken = 1;
  int m_Tid = 0;
  int m_Direction = 0;
  int m_AccessPolicy = 0;
  int m_UserPriority = 0;
  int m_Psb = 0;
  int m_MsduSize = 1;
  int m_bFixedSize = 0;
  int m_Inactivity = 0;
  int m_MeanRate = 1;
  int m_MinPhyRate = 1;
  CString m_Allowance;
  int m_Tclas = 0;

  CComboBoxSuper m_Lists[5];
  CSmartEdit m_Edits[8];
  CButtonST m_FixedCheck;
  CSeparator m_Separator;
  CShadeButtonST m_QueryButton;
  CShadeButtonST m_SetButton;
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
