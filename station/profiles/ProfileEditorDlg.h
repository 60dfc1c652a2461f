// The profile editor (lower panel 2): a tab set of System Config,
// Authentication/Encryption, 802.1X and WAPI. OK checks the tabs and writes
// the profile into the profile store under the name on the System Config
// tab; Cancel only returns to the link status panel.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/profiles/EapSettings.h"
#include "station/profiles/RegistryForwarders.h"
#include "station/profiles/RegistryProfile.h"
#include "station/profiles/SecurityTabs.h"
#include "station/shell/ResizeDlg.h"
#include "station/shell/TabDialog.h"

namespace corvina {

class CPageSystemConfigDlg;
class CPageAuthEncryDlg;
class CPage8021XDlg;
class CPageWAPIDlg;

constexpr int IDC_EDITOR_OK = 1144;
constexpr int IDC_EDITOR_CANCEL = 1145;

class CProfileEditorDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true>, public CRegistryForwarders {
 public:
  enum { IDD = 179 };
  explicit CProfileEditorDlg(CWnd* parent = nullptr);
  ~CProfileEditorDlg() override;
  CProfileEditorDlg(const CProfileEditorDlg&) = delete;
  CProfileEditorDlg& operator=(const CProfileEditorDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;

  BOOL CreateTabs();
  void ResetTransfer();
  // Reads the profile named on the System Config tab into the tabs and the
  // transfer members; 1.
  int ReadProfile();
  // The WAPI tab's certificates: emptied for a new profile, installed from
  // the paths ReadProfile took for an edited one.
  void ClearWapiCertificates();
  void LoadWapiCertificates();
  // Copies the 802.1X tab's values into the transfer members.
  void Take8021XValues();
  // Writes the profile; 1, or 0 when the profile store refused a write.
  int WriteProfile();
  // The older registry form of the profile: the subkey named as the System
  // Config tab's profile under <class key>\Profile\Station. The writer
  // stores the same keys as WriteProfile and reports 0 when the key cannot
  // be created or a value is refused; the reader fills the tabs as
  // ReadProfile does, 0 when there is no such profile. The lookup: 0 found,
  // 1 not found, 2 when the profiles' key cannot be opened.
  int WriteRegistryProfile();
  int ReadRegistryProfile();
  static int FindRegistryProfile(const CString& name);
  // For an EAP-FAST profile, lets the method's own dialog edit the
  // configuration stored with the profile (the main window waits for it).
  void StartEapFastEdit();
  // Whether the tabs' choice uses 802.1X (judged by the network type of the
  // System Config tab).
  bool Uses8021X() const;

  afx_msg void OnOkClicked();
  afx_msg void OnCancelClicked();
  afx_msg void OnShowWindow(BOOL show, UINT status);

  CTabDialog* m_pTabDlg = nullptr;
  CPageSystemConfigDlg* m_pSystemConfig = nullptr;
  CPageAuthEncryDlg* m_pAuthEncry = nullptr;
  CPage8021XDlg* m_p8021X = nullptr;
  CPageWAPIDlg* m_pWapi = nullptr;
  CShadeButtonST* m_pTabButtons[4] = {};
  CShadeButtonST m_OkButton;
  CShadeButtonST m_CancelButton;
  CFont m_Font;
  CSecurityTabs m_Tabs;
  int m_bNewProfile = 1;
  // The name of the profile that Edit opened (empty for a new one).
  CString m_EditedName;

  // Transfer members.
  int m_Use8021X = 0;
  _EAP_SETTINGS_DATA m_Eap;
  int m_ServerCertLen = 0;
  BYTE m_ServerCert[kCertIdMax] = {};
  int m_ClientCertLen = 0;
  BYTE m_ClientCert[kCertIdMax] = {};
  int m_UseSmartCard = 0;
  CString m_LeapUser, m_LeapPassword, m_LeapDomain;
  int m_LeapCipher = 0;
  CString m_UserCertPath, m_ASCertPath;

 private:
  // The profile's keys in the order the store keeps them; false when any
  // write was refused.
  bool WriteProfileKeys(const ProfileKeyWriter& write);
  void ReadProfileKeys(const ProfileKeyReader& get);

  DECLARE_MESSAGE_MAP()
};

// The stored AuthMode and CipherMode of the tabs' choice indexes, and back
// (-1 for a stored value that has no choice).
int StoredAuthMode(int authIndex);
int StoredCipherMode(int cipherIndex);
int AuthIndexOfStored(int authMode);
int CipherIndexOfStored(int cipherMode);
// True for an ad hoc profile whose security is neither Open with None or
// WEP nor WPA2-PSK with AES.
bool IsAdhocSecurityUnsupported(int networkType, int authIndex, int cipherIndex);

}  // namespace corvina
