// The pictures of the main window's buttons: each tab of the strip, the
// radio, help and scroll buttons, and the More/Less and minimise buttons.
// Magenta (kStripTransparent) is their see-through colour.
#pragma once

#include "platform/Win32.h"

namespace corvina {

constexpr WORD IDB_TAB_ADVANCE = 136;
constexpr WORD IDB_TAB_PROFILE = 137;
constexpr WORD IDB_TAB_STATISTICS = 141;
constexpr WORD IDB_TAB_WPS = 274;
constexpr WORD IDB_TAB_WMM = 280;
constexpr WORD IDB_TAB_80211N = 281;
constexpr WORD IDB_TAB_SITESURVEY = 282;
constexpr WORD IDB_TAB_ABOUT = 289;
constexpr WORD IDB_TAB_SSO = 305;
constexpr WORD IDB_TAB_CCX_CONFIG = 318;
constexpr WORD IDB_RADIO_ON = 272;
constexpr WORD IDB_RADIO_OFF = 273;
constexpr WORD IDB_HELP = 295;
constexpr WORD IDB_LESS = 300;
constexpr WORD IDB_MORE = 301;
constexpr WORD IDB_SCROLL_LEFT = 302;
constexpr WORD IDB_SCROLL_RIGHT = 303;
constexpr WORD IDB_MINIMIZE = 306;

constexpr COLORREF kStripTransparent = RGB(255, 0, 255);

// Registers them for every module of the program (once per OS process).
void RegisterStripBitmaps();

}  // namespace corvina
