// The station utility's one visible window: an upper row of tab buttons over
// the upper pages, and a lower area that shows one of thirteen panels.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/resources/StripBitmaps.h"
#include "station/shell/ResizeDlg.h"
#include "station/shell/TabDialog.h"

namespace corvina {

class CPageProfileDlg;
class CPageSiteSurveyDlg;
class CPageAdvanceDlg;
class CPageStatisticsDlg;
class CPageWMMDlg;
class CPageWPSDlg;
class CPage80211nSettingDlg;
class CPageAboutDlg;
class CPageSSODlg;
class CPageCCXConfigDlg;

constexpr UINT IDD_MAIN = 102;

// Controls of dialog 102.
enum MainControl : int {
  IDC_LOWER_FRAME = 1330,
  IDC_UPPER_FRAME = 1331,
  IDC_BTN_MORE = 1329,
  IDC_BTN_MINIMIZE = 1332,
  IDC_SLOT_LEFT = 1340,
  IDC_SLOT_RIGHT = 1341,
  IDC_SLOT_FIRST = 1342,
  IDC_SLOT_REMAIN = 1349,
};

// Tab strip buttons.
enum MainTab : int {
  IDC_TAB_SCROLL_LEFT = 6256,
  IDC_TAB_PROFILE = 1124,
  IDC_TAB_SITESURVEY = 1125,
  IDC_TAB_ADVANCE = 1126,
  IDC_TAB_STATISTICS = 1127,
  IDC_TAB_WMM = 1278,
  IDC_TAB_WPS = 1279,
  IDC_TAB_SSO = 1370,
  IDC_TAB_CCX_CONFIG = 1409,
  IDC_TAB_RADIO = 6248,
  IDC_TAB_ABOUT = 6252,
  IDC_TAB_HELP = 6253,
  IDC_TAB_80211N = 6251,
  IDC_TAB_SCROLL_RIGHT = 6257,
  IDC_TAB_FILLER = 6249,
};

constexpr int kPanelCount = 13;
enum MainPanel : int {
  PANEL_LINK_STATUS = 0,
  PANEL_HIDDEN_SSID,
  PANEL_PROFILE_EDITOR,
  PANEL_SECURITY_EDITOR,
  PANEL_AP_DETAIL,
  PANEL_AUTHEN_STATUS,
  PANEL_WPS_PROFILE,
  PANEL_INVALID_IDPW,
  PANEL_PEAP_SETTING,
  PANEL_ADD_BLOCK_ACK,
  PANEL_DELETE_BLOCK_ACK,
  PANEL_IMPORT_PROFILE,
  PANEL_EXPORT_PROFILE,
};

constexpr const char* kHelpFileName = "KVCONFIGENG.CHM";

class CCorvinaDlg : public CResizeDlg {
 public:
  explicit CCorvinaDlg(CWnd* parent = nullptr);
  ~CCorvinaDlg() override;
  CCorvinaDlg(const CCorvinaDlg&) = delete;
  CCorvinaDlg& operator=(const CCorvinaDlg&) = delete;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

  void CreatePanels();
  void CreateTabPages();
  void LayoutTabs();
  void ResetTabScroll();
  void EnableTabsByState();

  afx_msg void OnScrollLeft();
  afx_msg void OnScrollRight();
  afx_msg void OnRadio();
  // The radio button's picture and text for g_bRadioOn.
  void ShowRadioState();
  afx_msg void OnBtnMore();
  afx_msg void OnHelp();
  afx_msg void OnMinimize();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  // The close box, Escape, Enter and the minimise button: the window goes,
  // and the monitor's next poll lets its object go. Enter would otherwise
  // end the window as a modal dialog ends, leaving it hidden.
  void OnCancel() override;
  void OnOK() override;

  // The strip button of a tab (by control id), or null.
  CShadeButtonST* TabButton(int id) const;
  // Shows panel `index` (0..12) and hides the others; any other index hides
  // them all. The index is remembered as the current panel.
  void ShowPanel(int index);
  CResizeDlg* Panel(int index) const { return index >= 0 && index < kPanelCount ? m_pPanels[index] : nullptr; }

  CTabDialog* m_pTabDlg = nullptr;
  CPageProfileDlg* m_pProfilePage = nullptr;
  CPageSiteSurveyDlg* m_pSiteSurveyPage = nullptr;
  CPageAdvanceDlg* m_pAdvancePage = nullptr;
  CPageStatisticsDlg* m_pStatisticsPage = nullptr;
  CPageWMMDlg* m_pWmmPage = nullptr;
  CPageWPSDlg* m_pWpsPage = nullptr;
  CPage80211nSettingDlg* m_p80211nPage = nullptr;
  CPageAboutDlg* m_pAboutPage = nullptr;
  CPageSSODlg* m_pSsoPage = nullptr;
  CPageCCXConfigDlg* m_pCcxConfigPage = nullptr;
  CResizeDlg* m_pPanels[kPanelCount] = {};

  CShadeButtonST* m_pScrollLeft = nullptr;
  CShadeButtonST* m_pScrollRight = nullptr;
  CShadeButtonST* m_pRadioButton = nullptr;
  CShadeButtonST* m_pHelpButton = nullptr;
  CShadeButtonST* m_pFiller[2] = {};
  CShadeButtonST* m_pTabButtons[10] = {};  // in page order of the strip
  CShadeButtonST m_BtnMore;
  CShadeButtonST m_BtnMinimize;
  CFont m_TabFont;
  CFont m_SmallButtonFont;  // the More/Less and minimise buttons' text
  int m_CurrentPanel = 0;

  DECLARE_MESSAGE_MAP()

 private:
  CShadeButtonST* NewStripButton(int id, const CString& text, UINT bitmap, const RECT& slot);
  RECT ChildRect(int id) const;
};

// The one-line notice shown while a WAPI connection is made. It derives
// from the framework's dialog directly, so it keeps its template's font on
// every screen. Nothing in the utility opens it yet.
class CWAPIConnMsgDlg : public CDialog {
 public:
  enum { IDD = 3251 };
  enum Control : int { IDC_CONN_TEXT = 3216 };
  explicit CWAPIConnMsgDlg(CWnd* parent = nullptr);
  ~CWAPIConnMsgDlg() override = default;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_Text;

  DECLARE_MESSAGE_MAP()
};

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct CorvinaDlgGlobals {
  static constexpr char kProgram[] = "Corvina";
  // Set while the main window is being destroyed.
  int g_bMainDlgClosing_ = 0;
};
AFX_PROCESS_GLOBAL(CorvinaDlgGlobals, g_bMainDlgClosing)
#define g_bMainDlgClosing g_bMainDlgClosing_()

// CHideDlg::ShowMainPage on the hidden window, when there is one.
void ShowMainPanel(int index);

// Re-place a control at its own rectangle, show it and, when given, set its
// text. Every page's init uses them with language-table texts.
void ShowControl(CWnd* dialog, int controlId, LPCSTR text);
void ShowControlText(CWnd* dialog, int controlId, const CString& text);
// Their steps: re-place and show; re-place, show and set the text.
void PlaceControl(CWnd* dialog, int controlId);
void PlaceControlText(CWnd* dialog, int controlId, LPCSTR text);

// A page's registry access through the hidden window's forwarders
// (CHideDlg::RegOpenKey, CHideDlg::RegSetValue); ERROR_INVALID_HANDLE while
// there is no hidden window.
LSTATUS RegOpenKeyViaShell(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key);
LSTATUS RegSetValueViaShell(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size,
                            LPCSTR keyPath, HKEY root, BOOL encrypt);

// Single sign-on is installed and this user may see it.
BOOL IsSsoInstalled();

}  // namespace corvina
