/*
 * Starts and ends the program: BelvaneMain registers the resources before it builds the
 * application, InitInstance stays inside the modal window until that closes, and ExitInstance
 * releases what was taken. The registry client is also reachable through g_pRegistryClient, which
 * is cleared before the client is deleted.
 */
#include "softap/BelvaneApp.h"

#include <strings.h>

#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "softap/resources/BelvaneResources.h"

namespace belvane {

BOOL CBelvaneApp::InitInstance() {
  AfxEnableControlContainer();

  // Shared with the station utility: only one of the two runs at a time.
  m_hMutex = CreateMutexA(nullptr, FALSE, "Bricor");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (m_hMutex) CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    PostMessageA(FindWindowA(nullptr, "Korvel Wireless UI"), WM_COMMAND, ID_AP_TRAY_OPEN, 0);
    return FALSE;
  }

  m_pRegistryClient = CreateRegistryClient();
  g_pRegistryClient = m_pRegistryClient;

  CHideDlg dlg(nullptr);
  if (m_lpCmdLine && strcasecmp(m_lpCmdLine, "-s") == 0) dlg.m_bOpenSheetAtStart = FALSE;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  if (dlg.m_hWnd) dlg.DestroyWindow();
  m_pMainWnd = nullptr;
  // DoModal has already served as the message loop; FALSE keeps the framework from starting
  // another.
  return FALSE;
}

CBelvaneApp::~CBelvaneApp() {
  if (g_pRegistryClient == m_pRegistryClient) g_pRegistryClient = nullptr;
  delete m_pRegistryClient;
  m_pRegistryClient = nullptr;
}

int CBelvaneApp::ExitInstance() {
  if (m_hMutex) {
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
  }
  if (g_pRegistryClient == m_pRegistryClient) g_pRegistryClient = nullptr;
  if (m_pRegistryClient) m_pRegistryClient->Close();
  delete m_pRegistryClient;
  // The destructor runs after this and deletes the same member, so it must be null by then.
  m_pRegistryClient = nullptr;
  return CWinApp::ExitInstance();
}

int BelvaneMain(const std::string& commandLine) {
  RegisterBelvaneResources();
  CBelvaneApp app;
  return AfxRunApp(app, commandLine.c_str(), BelvaneInstance());
}

}  // namespace belvane
