/*
 * Answers the active console session query from the simulated machine's session object.
 */
#include "platform/win32/wts.h"

#include "platform/sim/ConsoleSession.h"

DWORD WTSGetActiveConsoleSessionId() { return sim::TheMachine().Get<sim::ConsoleSession>().Active(); }
