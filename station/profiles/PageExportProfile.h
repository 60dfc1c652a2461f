// Lower panel 12: exporting a profile as a .prof file into a chosen folder
// (see PageImportProfile.h).
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/settings/FolderBrowser.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

// The profile to export is not chosen here: a caller names it through SetProfileName before OK is
// pressed.
class CPageExportProfile : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 3248 };
  explicit CPageExportProfile(CWnd* parent = nullptr);
  ~CPageExportProfile() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void SetProfileName(const CString& name) { m_ProfileName = name; }

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnBrowse();
  afx_msg void OnOkClicked();
  afx_msg void OnCancelClicked();

  CString m_ProfileName;
  CString m_Directory;
  CString m_FileName;
  CFolderBrowser m_Browser;
  // In the order Browse, OK, Cancel, which the id and caption arrays in the .cpp share.
  CShadeButtonST m_Buttons[3];
  // The buttons use this font without owning it, so it has to outlast their use of it.
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
