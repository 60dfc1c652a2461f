#include "station/shell/CorvinaApp.h"

#include <cstring>

#include "station/resources/Resources.h"
#include "station/shell/HideDlg.h"

namespace corvina {

namespace {

// Copies text into out when all of it fits with its zero; false (out left
// as it was) otherwise, so a path is never silently shortened.
bool CopyWhole(char* out, size_t outSize, const char* text) {
  size_t n = std::strlen(text);
  if (n + 1 > outSize) return false;
  std::memcpy(out, text, n + 1);
  return true;
}

bool AppendWhole(char* out, size_t outSize, const char* text) {
  size_t used = std::strlen(out);
  return used < outSize && CopyWhole(out + used, outSize - used, text);
}

const char kSettingFile[] = ".\\setting";

}  // namespace

BEGIN_MESSAGE_MAP(CCorvinaApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CCorvinaApp::InitInstance() {
  AfxEnableControlContainer();

  // Shared with the soft-AP utility: only one of the two runs at a time.
  m_hMutex = CreateMutexA(nullptr, FALSE, "Bricor");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (m_hMutex) CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    // The running copy's hidden window opens its main window on this.
    PostMessageA(FindWindowA(nullptr, "Corvina"), WM_COMMAND, ID_TRAY_LAUNCH, 0);
    return FALSE;
  }

  char exe[256] = {};
  DWORD n = GetModuleFileNameA(nullptr, exe, sizeof(exe));
  if (n > 0 && n < sizeof(exe)) {
    if (char* slash = std::strrchr(exe, '\\')) slash[1] = '\0';
    m_ExecutableFolder = exe;
  }

  InitSettingsFolder();

  CHideDlg dlg(nullptr);
  if (m_lpCmdLine && (std::strcmp(m_lpCmdLine, "-s") == 0 || std::strcmp(m_lpCmdLine, "-S") == 0))
    dlg.m_bShowMainAtStart = 0;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  if (dlg.m_hWnd) dlg.DestroyWindow();
  m_pMainWnd = nullptr;
  return FALSE;
}

int CCorvinaApp::ExitInstance() {
  if (m_hMutex) ReleaseMutex(m_hMutex);
  return CWinApp::ExitInstance();
}

void CCorvinaApp::InitSettingsFolder() {
  char folder[kFolderBufferSize] = {};
  ReadSettingsFolder(folder, sizeof(folder));
  m_SettingsFolder = folder;
}

void CCorvinaApp::ReadSettingsFolder(char* out, size_t outSize) {
  if (!out || outSize == 0) return;
  out[0] = '\0';
  UINT type = GetPrivateProfileIntA("config", "type", 3, kSettingFile);
  switch (type) {
    case 1: {
      m_FolderMode = 0;
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, "Volatile Environment", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
      char value[129] = {};
      DWORD size = 128;
      DWORD valueType = 0;
      LSTATUS rc = RegQueryValueExA(key, "LOCALAPPDATA", nullptr, &valueType, reinterpret_cast<BYTE*>(value), &size);
      RegCloseKey(key);
      if (rc != ERROR_SUCCESS || (valueType != REG_SZ && valueType != REG_EXPAND_SZ)) return;
      value[size < sizeof(value) ? size : sizeof(value) - 1] = '\0';  // stored texts may lack their zero
      if (!CopyWhole(out, outSize, value) || !AppendWhole(out, outSize, "\\")) out[0] = '\0';
      return;
    }
    case 2: {
      m_FolderMode = 1;
      // A folder of up to 127 characters is taken unchanged; a longer one
      // would be cut into some other path, so the executable folder
      // (the value's default) stands in for it.
      char dir[MAX_PATH] = {};
      DWORD n = GetPrivateProfileStringA("config", "dir", m_ExecutableFolder, dir, sizeof(dir), kSettingFile);
      if (n >= 128 || !CopyWhole(out, outSize, dir)) {
        if (!CopyWhole(out, outSize, m_ExecutableFolder)) out[0] = '\0';
      }
      return;
    }
    case 3: {
      m_FolderMode = 1;
      char common[MAX_PATH] = {};
      auto fallBack = [&] {
        if (!CopyWhole(out, outSize, m_ExecutableFolder)) out[0] = '\0';
      };
      if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common)) ||
          !CopyWhole(out, outSize, common) || !AppendWhole(out, outSize, "\\Korvel")) {
        fallBack();
        return;
      }
      SECURITY_ATTRIBUTES security = {};
      if (!CreateFolderSecurity(&security)) {
        fallBack();
        return;
      }
      // A folder that cannot be made gives the executable folder, which
      // still gets the separator: the doubled one names the same folder.
      if (!IsDirectory(out) && !CreateDirectoryA(out, &security)) fallBack();
      if (!AppendWhole(out, outSize, "\\")) fallBack();
      return;
    }
    default:
      return;
  }
}

BOOL CCorvinaApp::CreateFolderSecurity(SECURITY_ATTRIBUTES* attributes) {
  if (!attributes) return FALSE;
  attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
  attributes->bInheritHandle = FALSE;
  attributes->lpSecurityDescriptor = nullptr;
  return TRUE;
}

BOOL CCorvinaApp::IsDirectory(const CString& path) {
  WIN32_FIND_DATAA data = {};
  HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(find);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

CCorvinaApp* GetCorvinaApp() { return dynamic_cast<CCorvinaApp*>(AfxGetApp()); }

HINSTANCE CorvinaInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x0C0A0000)); }

int CorvinaMain(const std::string& commandLine) {
  RegisterStationResources(CorvinaInstance());
  CCorvinaApp app;
  return AfxRunApp(app, commandLine.c_str(), CorvinaInstance());
}

}  // namespace corvina
