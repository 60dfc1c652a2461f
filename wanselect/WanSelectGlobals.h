// Program-wide buffers of the WAN selector.
#pragma once

#include "platform/Win32.h"

namespace wanpick {

#define WANPICK_NAME_SIZE 128
#define WANPICK_MAX_CANDIDATES 10

// The private connection as found in the library's list.
extern char g_LanConnectionName[WANPICK_NAME_SIZE];
// The offered public connections, in the order of the selector's combo box.
extern char g_WanCandidateNames[WANPICK_MAX_CANDIDATES][WANPICK_NAME_SIZE];

// Copies a connection name into one of the buffers above; a longer name is
// cut so that it still ends inside its slot.
void CopyConnectionName(char (&slot)[WANPICK_NAME_SIZE], const char* name);
void ClearConnectionNames();

}  // namespace wanpick
