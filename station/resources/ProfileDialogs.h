// The dialog templates and menus of the profile pages, the profile editor
// with its tabs and sub-pages, the security editor and the single-sign-on
// page.
#pragma once

#include "platform/Win32.h"

namespace corvina {

// Menus of the profile editor's tabs.
constexpr WORD IDM_NETWORK_TYPE = 276;
constexpr WORD IDM_TX_POWER = 277;
constexpr WORD IDM_PREAMBLE = 278;
constexpr WORD IDM_AUTH_WAPI = 274;
constexpr WORD IDM_AUTH = 34000;
constexpr WORD IDM_CIPHER_WAPI = 313;
constexpr WORD IDM_CIPHER = 1234;
constexpr WORD IDM_KEY1_FORMAT = 232;  // 233, 234, 235 for keys 2 to 4
constexpr WORD IDM_PSK_FORMAT = 269;
constexpr WORD IDM_PEAP_TUNNEL = 240;
constexpr WORD IDM_TTLS_TUNNEL = 241;
constexpr WORD IDM_EAP_METHOD = 273;

// Registers them for every module (called with the main window's
// templates; registering again is harmless).
void RegisterProfileDialogs();

}  // namespace corvina
