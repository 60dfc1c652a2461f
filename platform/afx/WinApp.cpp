/*
 * Ties application objects to simulated processes and runs their message loops. AfxRunApp
 * registers the object for the current process, fills in its instance, command line and names, and
 * then drives InitApplication, InitInstance, Run and ExitInstance. One mutex-guarded registry
 * holds the objects, the running ones by process and the resource handles, and the Afx helpers
 * look the application up there at each call. That mutex is not recursive, so AfxGetApp must not
 * be called while it is held.
 */
#include "platform/afx/WinApp.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/sim/Process.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace {

struct Apps {
  std::mutex mutex;
  std::vector<CWinApp*> constructed;
  std::map<sim::Process*, CWinApp*> running;
  std::map<sim::Process*, HINSTANCE> resources;
};

Apps& A() {
  // Not freed, so an application object of static storage can still use the registry from its
  // destructor at program exit.
  static Apps* a = new Apps;
  return *a;
}

}  // namespace

CWinApp::CWinApp(LPCSTR appName) {
  if (appName) {
    appName_ = appName;
    // Points into the object's own string; code that reassigns appName_ must set the pointer
    // again, as AfxRunApp does.
    m_pszAppName = appName_.c_str();
  }
  std::lock_guard<std::mutex> lock(A().mutex);
  A().constructed.push_back(this);
}

CWinApp::~CWinApp() {
  std::lock_guard<std::mutex> lock(A().mutex);
  auto& c = A().constructed;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
  // Drops bindings left by a run still in progress, so AfxGetApp cannot hand out a destroyed
  // object.
  for (auto it = A().running.begin(); it != A().running.end();)
    it = it->second == this ? A().running.erase(it) : std::next(it);
}

CWinApp* AfxGetApp() {
  Apps& a = A();
  std::lock_guard<std::mutex> lock(a.mutex);
  if (sim::Process* p = sim::CurrentProcess()) {
    auto it = a.running.find(p);
    if (it != a.running.end()) return it->second;
  }
  return a.constructed.size() == 1 ? a.constructed.front() : nullptr;
}

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle() {
  {
    // The inner scope releases the mutex before AfxGetInstanceHandle locks it again through
    // AfxGetApp.
    std::lock_guard<std::mutex> lock(A().mutex);
    auto it = A().resources.find(sim::CurrentProcess());
    if (it != A().resources.end()) return it->second;
  }
  return AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE instance) {
  std::lock_guard<std::mutex> lock(A().mutex);
  A().resources[sim::CurrentProcess()] = instance;
}

LPCSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? app->m_pszAppName : "";
}

int CWinApp::ExitInstance() { return m_nExitCode; }

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

int CWinApp::Run() {
  MSG msg;
  for (;;) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // Stored before ExitInstance, whose default version returns it: PostQuitMessage(3) makes the
      // run end with 3.
      m_nExitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (got == -1) continue;
    // A message claimed here, by a window or by the application, is not dispatched.
    if (!AfxPreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return ExitInstance();
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) { helpRequests.push_back(HelpRequest{data, command}); }

void CWinApp::OnHelp() { WinHelp(0, 0x000B /* HELP_FINDER */); }

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT) {
  HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  if (owner && !IsWindowVisible(owner)) owner = nullptr;  // a hidden owner would hide the box's parent chain
  return MessageBoxA(owner, prompt, m_pszAppName ? m_pszAppName : "", type);
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)); }
HICON CWinApp::LoadIcon(LPCSTR name) const { return ::LoadIconA(AfxGetResourceHandle(), name); }
HICON CWinApp::LoadStandardIcon(LPCSTR name) const { return ::LoadIconA(nullptr, name); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const { return ::LoadCursorA(nullptr, name); }

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId) {
  // Goes through the virtual DoMessageBox, so an application class can replace the box for the
  // whole program.
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpId);
  return MessageBoxA(nullptr, text, "", type);
}

int AfxMessageBox(UINT idPrompt, UINT type, UINT helpId) {
  CString text;
  text.LoadString(idPrompt);
  // The default help id of -1 is replaced by the prompt's own string id.
  return AfxMessageBox(text, type, helpId == UINT(-1) ? idPrompt : helpId);
}

BOOL AfxEnableControlContainer() {
  AfxEnsureControlClasses();
  return TRUE;
}

BOOL AfxInitRichEdit() { return TRUE; }

void AfxPostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

int AfxRunApp(CWinApp& app, LPCSTR cmdLine, HINSTANCE instance) {
  sim::Process* p = sim::CurrentProcess();
  {
    std::lock_guard<std::mutex> lock(A().mutex);
    A().running[p] = &app;
  }
  // Unbinds the object however the run ends (the process may be ended
  // from inside it).
  struct Unbind {
    sim::Process* p;
    CWinApp* app;
    ~Unbind() {
      std::lock_guard<std::mutex> lock(A().mutex);
      auto it = A().running.find(p);
      // Compares the object too, because the entry may be gone already or belong to another
      // object.
      if (it != A().running.end() && it->second == app) A().running.erase(it);
      A().resources.erase(p);
    }
  } unbind{p, &app};
  // Copied because m_lpCmdLine is a writable pointer that must stay valid for the run.
  app.cmdLine_ = cmdLine ? cmdLine : "";
  app.m_lpCmdLine = app.cmdLine_.data();
  app.m_hInstance = instance;
  if (p) {
    // A name given to the constructor wins over the process name.
    if (!app.m_pszAppName) {
      app.appName_ = p->name;
      app.m_pszAppName = app.appName_.c_str();
    }
    app.exeName_ = p->name;
    app.m_pszExeName = app.exeName_.c_str();
    std::string exe = p->exePath;
    size_t dot = exe.rfind('.');
    // Swaps the extension: "TOOL.EXE" gives "TOOL.HLP", and a path without a dot just gets ".HLP"
    // added.
    app.helpPath_ = (dot == std::string::npos ? exe : exe.substr(0, dot)) + ".HLP";
    app.m_pszHelpFilePath = app.helpPath_.c_str();
  }
  AfxEnsureControlClasses();
  int code = 0;
  // If either step fails, Run is skipped, but a main window already made is destroyed and
  // ExitInstance still supplies the exit code.
  if (!app.InitApplication() || !app.InitInstance()) {
    if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
    code = app.ExitInstance();
  } else {
    code = app.Run();
  }
  return code;
}
