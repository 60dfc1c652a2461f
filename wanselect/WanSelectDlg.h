// The selector dialog: lists the connections that can share their Internet
// access and asks the sharing library to share the chosen one with the LAN
// connection named on the command line.
#pragma once

#include "platform/Afx.h"
#include "wanselect/IcsConnectionInfo.h"
#include "wanselect/WanSelectGlobals.h"

namespace wanpick {

class CWanSelectDlg : public CDialog {
 public:
  explicit CWanSelectDlg(CWnd* parent = nullptr);

  // The private connection's name from the command line, cut to fit.
  void SetLanConnectionName(LPCSTR name);

  // Asks the library to share `publicName` with `privateName`; TRUE when it
  // did. The user hears of every failure.
  BOOL EnableSharing(LPCSTR publicName, LPCSTR privateName);
  // TRUE when the adapter behind the connection is a Bluetooth one.
  BOOL IsBluetoothAdapter(LPCSTR connectionName);

  CComboBox m_comboWan;
  CString m_strLanAdapter;
  char m_szLanName[WANPICK_NAME_SIZE] = {};
  // Slots of g_WanCandidateNames filled for the combo box.
  int m_nCandidates = 0;
  // Names that did not fit their slot: a cut name may be another
  // connection's, so it is never asked for.
  bool m_bCandidateCut[WANPICK_MAX_CANDIDATES] = {};
  bool m_bLanCut = false;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsUsable(const _ICS_CONNECTION_INFO& record);
};

// The texts the program shows.
#define WANPICK_TEXT_TOO_FEW "Can not enable ICS. Please make sure you have 2 or more network adapters."
#define WANPICK_TEXT_ALREADY_BOUND "ICS is already bound by another network device."
#define WANPICK_TEXT_ENABLING "Enabling ICS. Please wait..."
#define WANPICK_TEXT_DISABLING "Disabling ICS. Please wait..."
#define WANPICK_TEXT_ENABLE_FAILED "Failed to enable ICS."
#define WANPICK_TEXT_DISABLE_FAILED \
  "Failed to disable ICS! It could possibly adapter is not found. Please disable ICS manually."
#define WANPICK_CAPTION "ICS"

}  // namespace wanpick
