// CWinApp, the application object, and the program runner.
//
// Each simulated process has its own application object: AfxRunApp binds
// the object to the calling process for the run, and AfxGetApp answers the
// object of the calling thread's process (outside any run, the one object
// constructed when there is exactly one).
#pragma once

#include <string>
#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/Wnd.h"

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitApplication() { return TRUE; }
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance();
  // The message loop of the program's main thread: runs until WM_QUIT, then
  // returns ExitInstance's result.
  virtual int Run();
  virtual BOOL OnIdle(LONG) { return FALSE; }
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual void WinHelp(DWORD_PTR data, UINT command = 0x0001);
  virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT idPrompt);

  // Help requests are recorded (helpRequests) and go nowhere else.
  afx_msg void OnHelp();
  afx_msg void OnHelpIndex() { OnHelp(); }
  afx_msg void OnHelpFinder() { OnHelp(); }
  afx_msg void OnContextHelp() { OnHelp(); }

  void Enable3dControls() {}
  void Enable3dControlsStatic() {}
  void SetDialogBkColor(COLORREF = RGB(192, 192, 192), COLORREF = RGB(0, 0, 0)) {}
  void SetRegistryKey(LPCSTR key) { m_registryKey = key; }
  HICON LoadIcon(UINT id) const;
  HICON LoadIcon(LPCSTR name) const;
  HICON LoadStandardIcon(LPCSTR name) const;
  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadStandardCursor(LPCSTR name) const;
  CWnd* GetMainWnd() const { return m_pMainWnd; }

  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszHelpFilePath = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  int m_nExitCode = 0;

  // What the help entry points were asked for, oldest first (data, command).
  struct HelpRequest {
    DWORD_PTR data;
    UINT command;
  };
  std::vector<HelpRequest> helpRequests;

  // Internal: storage of the texts the pointers above refer to.
  std::string cmdLine_, appName_, exeName_, helpPath_;
  CString m_registryKey;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
LPCSTR AfxGetAppName();
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK, UINT helpId = UINT(-1));
BOOL AfxEnableControlContainer();
BOOL AfxInitRichEdit();
void AfxPostQuitMessage(int exitCode);
inline BOOL AfxOleInit() { return TRUE; }

// The program's entry: binds `app` to the calling simulated process, then
// InitInstance, then Run when InitInstance returned TRUE; the result of
// ExitInstance (or of Run, which ends with it) is the program's exit code.
// `instance` is the program's module (its resources); `cmdLine` the
// arguments after the program name.
int AfxRunApp(CWinApp& app, LPCSTR cmdLine, HINSTANCE instance = nullptr);
