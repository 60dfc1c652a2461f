#include "wanselect/WanSelectApp.h"

#include <cstring>

#include "wanselect/IcsWaitDlg.h"
#include "wanselect/Poolgate.h"
#include "wanselect/WanSelectDlg.h"
#include "wanselect/resources/WanpickResources.h"

namespace wanpick {

namespace {

constexpr int kDisableConfirm = 6;
constexpr int kStatusFailed = 0;
constexpr int kStatusFailedOnSecondLook = 3;

}  // namespace

BOOL CWanSelectApp::InitInstance() {
  InitCommonControls();
  AfxEnableControlContainer();
  Enable3dControlsStatic();

  // The library is an import of the program: without it nothing runs.
  if (!BindPoolgate()) {
    MessageBoxA(nullptr, WANPICK_TEXT_NO_LIBRARY, m_pszAppName, MB_OK | MB_ICONSTOP);
    return FALSE;
  }

  CWanSelectDlg dlg;
  m_pMainWnd = &dlg;
  const char* commandLine = m_lpCmdLine ? m_lpCmdLine : "";
  if (std::strcmp(commandLine, "ICS_DOWN") == 0) {
    DisableSharing();
  } else {
    dlg.SetLanConnectionName(commandLine);
    dlg.DoModal();
  }
  // The dialog object goes with this frame.
  m_pMainWnd = nullptr;
  UnbindPoolgate();
  return FALSE;
}

void CWanSelectApp::DisableSharing() {
  CIcsWaitDlg wait;
  BOOL shown = wait.Create(IDD_ICS_WAIT);
  if (shown) wait.ShowMessage(WANPICK_TEXT_DISABLING);
  const PoolgateImports& pg = Poolgate();
  if (pg.DisableSharing() == kDisableConfirm) {
    // The second look is taken only when the first did not already say
    // that disabling failed.
    if (pg.GetSharingStatus() == kStatusFailed || pg.GetSharingStatus() == kStatusFailedOnSecondLook) {
      if (shown) wait.ShowWindow(SW_HIDE);
      MessageBoxA(nullptr, WANPICK_TEXT_DISABLE_FAILED, WANPICK_CAPTION, MB_OK);
    }
  }
  if (shown) wait.DestroyWindow();
}

int RunWanpick(const std::string& commandLine) {
  RegisterResources();
  CWanSelectApp app;
  return AfxRunApp(app, commandLine.c_str(), ResourceInstance());
}

}  // namespace wanpick
