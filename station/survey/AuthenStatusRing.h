// The authentication status panel's ring of status texts.
#pragma once

namespace corvina {

constexpr int kAuthStatusSlots = 200;
constexpr int kAuthStatusTextSize = 256;
extern char g_AuthStatusRing[kAuthStatusSlots][kAuthStatusTextSize];

void ClearAuthenStatusRing();

}  // namespace corvina
