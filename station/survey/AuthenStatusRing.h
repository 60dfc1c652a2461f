// The authentication status panel's ring of status texts.
#pragma once

#include "platform/afx/ProcessLocal.h"

namespace corvina {

constexpr int kAuthStatusSlots = 200;
constexpr int kAuthStatusTextSize = 256;

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct AuthenStatusRingGlobals {
  static constexpr char kProgram[] = "Corvina";
  char g_AuthStatusRing_[kAuthStatusSlots][kAuthStatusTextSize] = {};
};
AFX_PROCESS_GLOBAL(AuthenStatusRingGlobals, g_AuthStatusRing)
#define g_AuthStatusRing g_AuthStatusRing_()

void ClearAuthenStatusRing();

}  // namespace corvina
