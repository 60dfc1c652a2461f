// The Profile tab page of the main window: the stored profiles in a virtual
// list with the active one marked, the details of the selected profile, and
// Add, Edit, Delete, Activate, Import and Export.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/ProfileStore.h"
#include "station/profiles/RegistryForwarders.h"
#include "station/profiles/RegistryProfile.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

// One row of the list, rebuilt by RefreshList.
struct _PROFILE_LIST_ITEM {
  int State = -1;  // -1 not active, 0 active and connected, 1 active not connected
  CString Name;
  CString SSID;
  int Secured = 0;
  int Infrastructure = 1;
  int Wapi = 0;
  int Channel = 0;
};

// Controls of dialog 143.
enum ProfileListControl : int {
  IDC_PROFILE_LIST = 1024,
  IDC_PROF_ADD = 1133,
  IDC_PROF_EDIT = 1134,
  IDC_PROF_DELETE = 1135,
  IDC_PROF_ACTIVATE = 1136,
  IDC_PROF_IMPORT = 1147,
  IDC_PROF_EXPORT = 1148,
};

// Writes the stored profile `name` into the .prof file `path`. An existing
// file is overwritten only after the user's OK in the framework's OK/Cancel
// box (askBeforeOverwrite), else reported and kept. FALSE when nothing was
// written.
BOOL ExportProfileTo(const CString& name, const CString& path, bool askBeforeOverwrite);
// The message for an ImportProfileFile result; null for a profile imported.
const CString* ImportFailureText(int result);

class CPageProfileDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true>, public CRegistryForwarders {
 public:
  enum { IDD = 143 };
  explicit CPageProfileDlg(CWnd* parent = nullptr);
  ~CPageProfileDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void RefreshList();
  void ShowDetails();
  // Activation of a row (ProfileActivation.cpp); returns 1, or 0 (the user
  // told, nothing changed) when the store refused the activation.
  int ActivateProfile(int row);
  // FALSE when the store refused the write (the configuration as it was).
  static BOOL ClearActiveConfig();
  // What ClearActiveConfig writes into the active configuration.
  static ProfileValues NeutralConfig();
  void NextDefaultProfileName(CString& name) const;
  // The active-row marker of timer 2.
  void MarkActiveRow();

  // The older registry form of the page (ProfileRegistryForms.cpp): the
  // profiles under <class key>\Profile\Station and the current one as the
  // class key's CurProfile. The detail refresh shows that profile's
  // details; activation names it current and connects with it (0 when
  // there is no such profile).
  void ShowRegistryDetails(const CString& name);
  int ActivateRegistryProfile(const CString& name);
  // The single-sign-on state values under the Winlogon subkey: 1 when the
  // value reads "1", else 0 (missing, another text, or no key).
  static int ReadSsoInstall();
  static int ReadSsoEnable();
  static int ReadSsoAuthenticationCancelled();
  // When single sign-on was set up with the removed profile `name`, its
  // settings no longer stand: the profile choice is emptied, the profile's
  // copied values are removed and the user is told to choose again.
  // True when that was done.
  static bool CleanUpSsoForRemovedProfile(const CString& name);

  afx_msg void OnAdd();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  afx_msg void OnActivate();
  afx_msg void OnImport();
  afx_msg void OnExport();
  afx_msg void OnListClick(NMHDR* hdr, LRESULT* result);
  afx_msg LRESULT OnGetCellInfo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEnableUi(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();

  CString m_CurrentProfileName;
  CString m_CurrentSsid;
  std::vector<_PROFILE_LIST_ITEM> m_Items;
  CString m_NetworkTypeNames[3];
  CString m_AuthNames[13];
  CString m_CipherNames[13];
  int m_bShowMarker = 1;
  int m_bUiDisabled = 0;
  // The detail texts.
  CString m_DetailName, m_DetailSsid, m_DetailNetworkType, m_DetailAuth, m_DetailEncryption, m_Detail8021X,
      m_DetailChannel, m_DetailPowerSave, m_DetailTxPower, m_DetailRts, m_DetailFrag;
  UINT_PTR m_TimerId = 0;
  CQuickList m_List;
  CSeparator m_Separator;
  CShadeButtonST m_Buttons[6];
  CImageList m_Images;
  CFont m_Font;

 private:
  // The row the list's operations act on: the selected one, else the only
  // one; -1 after telling the user that nothing is selected (when `tell`).
  int SelectedRow(bool tell);
  bool Allowed() const;
  // The name the activation compares with: the page's current profile for
  // an allowed user, g_UserCurProfile for any other.
  const CString& ActiveName() const;
  void EnableRowButtons(BOOL enable);
  void EmptyDetails();
  // The detail texts of the profile `name` as `get` reads its keys.
  void FillDetails(const CString& name, const ProfileKeyReader& get);
  void RedrawRows();

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
