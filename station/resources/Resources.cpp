/*
 * Keeps the hidden window's and message box's dialog templates, the icons and two tray menus as
 * constant tables, and registers each by id under the caller's module. The tables are static, so
 * the addresses handed over stay valid as long as the program runs.
 */
#include "station/resources/Resources.h"

namespace corvina {

namespace {

// Never shown: the hidden monitor window only needs a window to own the
// tray icon, the timers and the modal loop.
const DLGTEMPLATEDATA kHideDialog = {
    WS_POPUP | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 9, 8, "", "MS Sans Serif", 8, nullptr, 0,
};

// "#298" is the Win32 form for a resource named by number, so this icon depends on 298
// (IDI_MESSAGE) being registered too. Control 3216 has no text until the caller sets it.
const DLGITEMTEMPLATEDATA kMessageBoxItems[] = {
    {IDOK, "Button", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 130, 39, 50, 14},
    {3216, "Static", "", WS_VISIBLE | SS_LEFT, 0, 45, 11, 129, 23},
    {static_cast<WORD>(-1), "Static", "#298", WS_VISIBLE | SS_ICON, 0, 5, 11, 20, 20},
};
// The closing 3 counts kMessageBoxItems by hand and must change with that table.
const DLGTEMPLATEDATA kMessageBoxDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
    0,
    0,
    0,
    193,
    58,
    "Brisa 802.11N Wireless Utility",
    "Microsoft Sans Serif",
    8,
    kMessageBoxItems,
    3,
};

const IMAGERESOURCEDATA kIcons[] = {
    {32, 32, "corvina", nullptr},           {16, 16, "tray-good", nullptr},     {16, 16, "tray-lost", nullptr},
    {16, 16, "tray-normal", nullptr},       {16, 16, "tray-weak", nullptr},     {16, 16, "tray-not-present", nullptr},
    {16, 16, "tray-wep-key-error", nullptr}, {32, 32, "message", nullptr},
};
// Paired with kIcons by index: entry 4, "tray-weak", is registered under IDI_TRAY_WEAK. Insert or
// move entries in both tables together.
const WORD kIconIds[] = {IDR_MAINFRAME,  IDI_TRAY_GOOD,     IDI_TRAY_LOST,      IDI_TRAY_NORMAL,
                         IDI_TRAY_WEAK, IDI_TRAY_NOTEXIST, IDI_TRAY_WEP_ERROR, IDI_MESSAGE};
// Compares lengths only; two swapped entries would still compile.
static_assert(sizeof(kIcons) / sizeof(kIcons[0]) == sizeof(kIconIds) / sizeof(kIconIds[0]));

// Item texts are replaced from the language table when the menu opens.
const MENUITEMDATA kTrayWithApItems[] = {
    {MF_STRING, 32771, "Launch Config Utilities"},
    {MF_STRING, 32773, "Switch to AP Mode"},
    {MF_STRING, 32772, "Exit"},
};
const MENUITEMDATA kTrayWithApPopup[] = {{MF_POPUP, 0, "Tray", kTrayWithApItems, 3}};
const MENUTEMPLATEDATA kTrayWithApMenu = {kTrayWithApPopup, 1};

// Command ids match those in kTrayWithApItems, so 32772 means Exit in both menus.
const MENUITEMDATA kTrayItems[] = {
    {MF_STRING, 32771, "Launch Config Utilities"},
    {MF_STRING, 32772, "Exit"},
};
const MENUITEMDATA kTrayPopup[] = {{MF_POPUP, 0, "Tray", kTrayItems, 2}};
const MENUTEMPLATEDATA kTrayMenu = {kTrayPopup, 1};

}  // namespace

void RegisterStationResources(HINSTANCE module) {
  RegisterDialogTemplate(module, IDD_HIDE, &kHideDialog);
  RegisterDialogTemplate(module, IDD_MESSAGEBOX, &kMessageBoxDialog);
  for (size_t i = 0; i < sizeof(kIconIds) / sizeof(kIconIds[0]); ++i)
    RegisterIconResource(module, kIconIds[i], &kIcons[i]);
  RegisterMenuTemplate(module, IDM_TRAY_WITH_AP, &kTrayWithApMenu);
  RegisterMenuTemplate(module, IDM_TRAY, &kTrayMenu);
}

}  // namespace corvina
