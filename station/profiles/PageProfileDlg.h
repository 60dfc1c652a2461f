// The Profile tab page of the main window: the stored profiles in a virtual
// list with the active one marked, the details of the selected profile, and
// Add, Edit, Delete, Activate, Import and Export.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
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

class CPageProfileDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 143 };
  explicit CPageProfileDlg(CWnd* parent = nullptr);
  ~CPageProfileDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void RefreshList();
  void ShowDetails();
  // Activation of a row (ProfileActivation.cpp); returns 1.
  int ActivateProfile(int row);
  static void ClearActiveConfig();
  void NextDefaultProfileName(CString& name) const;
  // The active-row marker of timer 2.
  void MarkActiveRow();

  // The registry forwarders of the page.
  LSTATUS RegOpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key);
  LSTATUS RegSetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size,
                      LPCSTR keyPath, HKEY root, BOOL encrypt);
  LSTATUS RegQueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size, BOOL decrypt);
  LSTATUS RegCreateKey(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                       LPSECURITY_ATTRIBUTES security, HKEY* key, DWORD* disposition);
  LSTATUS RegDeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath);
  LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey, LPCSTR keyPath);
  LSTATUS RegDeleteTree(HKEY key, LPCSTR subKey, LPCSTR keyPath);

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
  void RedrawRows();

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
