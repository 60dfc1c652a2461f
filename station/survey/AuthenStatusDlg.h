// Lower panel 5: the authentication status, a list of time-stamped status
// lines under the adapter's name and the current profile's name. The CCX
// diagnostics add their progress lines before they show it.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct AuthenStatusDlgGlobals {
  static constexpr char kProgram[] = "Corvina";
  // Lines added since the panel was initialised.
  int g_AuthStatusLineCount_ = 0;
};
AFX_PROCESS_GLOBAL(AuthenStatusDlgGlobals, g_AuthStatusLineCount)
#define g_AuthStatusLineCount g_AuthStatusLineCount_()

// WM_APP+2 (wParam: a slot of the status ring) feeds the panel a line.
constexpr UINT UM_AUTH_STATUS_SLOT = WM_APP + 2;

struct AuthStatusLine {
  CString Time;
  CString Description;
};

class CAuthenStatusDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 2244 };
  enum Control : int {
    IDC_TITLE = 1253,
    IDC_CARD_NAME = 4283,
    IDC_PROFILE_NAME = 1005,
    IDC_LIST = 1280,
    IDC_CANCEL = 1145,
    IDC_OK = 1144,
  };
  static constexpr UINT_PTR kLabelTimer = 1;

  explicit CAuthenStatusDlg(CWnd* parent = nullptr);
  ~CAuthenStatusDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Appends one line stamped with the local time; always 1.
  int AddStatus(const char* text);
  // Empties the lines and reads the two labels again.
  void Refresh();

  afx_msg void OnCancelTest();
  afx_msg void OnOkButton();
  afx_msg LRESULT OnGetCell(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusSlot(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);

  CString m_CardName;
  CString m_ProfileName;
  std::vector<AuthStatusLine> m_Lines;
  CSeparator m_Title;
  CQuickList m_List;
  CShadeButtonST m_BtnCancel;
  CShadeButtonST m_BtnOk;
  CFont m_Font;

  DECLARE_MESSAGE_MAP()

 private:
  // Steps 3 to 6 of Refresh: the labels from the adapter's class key.
  void ReadLabels();
};

}  // namespace corvina
