// The soft-AP utility's application object: one of the two utilities at a
// time (the shared mutex), the registry client, and the hidden monitor
// window run modally as the program's main loop.
#pragma once

#include <string>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/RegistryProxy.h"

namespace belvane {

class CBelvaneApp : public CWinApp {
 public:
  CBelvaneApp() : CWinApp("Belvane") {}
  // A program ended from outside skips ExitInstance; its client still goes.
  ~CBelvaneApp() override;
  BOOL InitInstance() override;
  int ExitInstance() override;

  HANDLE m_hMutex = nullptr;
  corvina::CRegistryProxy* m_pRegistryClient = nullptr;
};

// The program's entry on the simulated machine.
int BelvaneMain(const std::string& commandLine);

}  // namespace belvane
