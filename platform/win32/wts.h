// Terminal-services session queries (wtsapi32 / kernel32 shapes).
//
// What the stand-in guarantees:
// - The machine has one console session, id 1, the interactive user's; it
//   never changes.
#pragma once

#include "platform/win32/types.h"

DWORD WTSGetActiveConsoleSessionId();
