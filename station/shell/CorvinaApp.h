// The station utility's application object: one running copy of either
// wireless utility, the folder of the profile files, and the hidden monitor
// window whose modal loop is the program's main loop.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

#ifndef ID_HELP
constexpr UINT ID_HELP = 57670;
#endif

class CCorvinaApp : public CWinApp {
 public:
  CCorvinaApp() = default;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // 0: the per-user folder (type 1, or an unknown type); 1: the shared or
  // configured folder (types 2 and 3).
  int GetFolderMode() const { return m_FolderMode; }
  const CString& GetSettingsFolder() const { return m_SettingsFolder; }
  const CString& GetExecutableFolder() const { return m_ExecutableFolder; }
  HANDLE GetMutex() const { return m_hMutex; }

  void InitSettingsFolder();
  // Writes the settings folder into out (outSize bytes, always terminated)
  // and sets the folder mode from ".\setting" in the current directory.
  void ReadSettingsFolder(char* out, size_t outSize);
  static BOOL IsDirectory(const CString& path);
  // The attributes the shared settings folder is made with: their own
  // length, not inheritable, and no descriptor, so the folder keeps the
  // rights its parent hands down. The folder holds the profile files and
  // their secrets; rights of its own would open it to guests and anonymous
  // users. FALSE (nothing written) for a null pointer.
  static BOOL CreateFolderSecurity(SECURITY_ATTRIBUTES* attributes);

  // The buffer the settings folder is resolved in: large enough for any
  // path SHGetFolderPath returns plus "\Korvel\".
  static constexpr size_t kFolderBufferSize = MAX_PATH;

  CString m_SettingsFolder;
  CString m_ExecutableFolder;
  HANDLE m_hMutex = nullptr;
  int m_FolderMode = 0;

  DECLARE_MESSAGE_MAP()
};

// The application object of the calling program, or null outside it.
CCorvinaApp* GetCorvinaApp();

// The module the station utility's resources (dialogs, icons, menus) are
// registered under.
HINSTANCE CorvinaInstance();

// The program's entry: runs a fresh application object for the calling
// simulated process through the framework's runner.
int CorvinaMain(const std::string& commandLine);

}  // namespace corvina
