// The WAN selector's application object: one run turns connection sharing
// on (with the LAN connection's name on the command line) or off
// ("ICS_DOWN"), then the program ends.
#pragma once

#include <string>

#include "platform/Afx.h"

namespace wanpick {

class CWanSelectApp : public CWinApp {
 public:
  CWanSelectApp() = default;
  // The whole run; always FALSE, so the program ends when it returns.
  BOOL InitInstance() override;

 private:
  void DisableSharing();
};

// The program's entry: the arguments after the program name.
int RunWanpick(const std::string& commandLine);

#define WANPICK_TEXT_NO_LIBRARY "This application has failed to start because Poolgate.dll was not found."

}  // namespace wanpick
