#include "platform/win32/wts.h"

DWORD WTSGetActiveConsoleSessionId() { return 1; }
