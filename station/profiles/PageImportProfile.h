// Lower panels 11 and 12: importing one .prof file into the profile store,
// and exporting a profile as a .prof file into a chosen folder. The profile
// page's own Import and Export use the file dialogs instead; these panels
// behave as below when shown.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/settings/FolderBrowser.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageImportProfile : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 3244 };
  explicit CPageImportProfile(CWnd* parent = nullptr);
  ~CPageImportProfile() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnBrowse();
  afx_msg void OnOkClicked();
  afx_msg void OnCancelClicked();

  CString m_FileName;
  CSmartEdit m_FileEdit;
  CShadeButtonST m_Buttons[3];
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
