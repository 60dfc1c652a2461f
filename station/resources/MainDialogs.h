// The dialog templates of the main window, its tab strip, pages and panels,
// and of the adapter chooser.
#pragma once

#include "platform/Win32.h"

namespace corvina {

constexpr WORD IDD_MAIN_WINDOW = 102;
constexpr WORD IDD_TAB_STRIP = 147;
constexpr WORD IDD_INVALID_IDPW = 2242;
constexpr WORD IDD_SEL_CARD = 163;
constexpr WORD IDD_WAPI_CONN_MSG = 3251;

// Registers them for every module of the program (once per OS process; the
// templates are static data).
void RegisterMainWindowResources();

}  // namespace corvina
