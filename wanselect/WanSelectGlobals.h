// Program-wide buffers of the WAN selector.
#pragma once

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace wanpick {

#define WANPICK_NAME_SIZE 128
#define WANPICK_MAX_CANDIDATES 10

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct WanSelectGlobals {
  static constexpr char kProgram[] = "Wanpick";
  // The private connection as found in the library's list.
  char g_LanConnectionName_[WANPICK_NAME_SIZE] = {};
  // The offered public connections, in the order of the selector's combo box.
  char g_WanCandidateNames_[WANPICK_MAX_CANDIDATES][WANPICK_NAME_SIZE] = {};
};
AFX_PROCESS_GLOBAL(WanSelectGlobals, g_LanConnectionName)
AFX_PROCESS_GLOBAL(WanSelectGlobals, g_WanCandidateNames)
#define g_LanConnectionName g_LanConnectionName_()
#define g_WanCandidateNames g_WanCandidateNames_()

// Copies a connection name into one of the buffers above; a longer name is
// cut so that it still ends inside its slot.
void CopyConnectionName(char (&slot)[WANPICK_NAME_SIZE], const char* name);
void ClearConnectionNames();

}  // namespace wanpick
