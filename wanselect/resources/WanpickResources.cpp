/*
 * Holds the selector and wait dialogs as static tables and registers both under a private module
 * handle. RunWanpick registers them before it starts the application with the same handle, so the
 * templates are in place when the first dialog is created.
 */
#include "wanselect/resources/WanpickResources.h"

namespace wanpick {

namespace {

// The combo box must stay without CBS_SORT: the selector takes an entry's position as the index of
// its connection name. Its height of 80 covers the opened list, not just the closed field.
const DLGITEMTEMPLATEDATA kSelectItems[] = {
    {IDC_WAN_LABEL, "Static", "WAN Adapter Name:", SS_LEFT | WS_VISIBLE, 0, 10, 10, 80, 8},
    {IDC_WAN_COMBO, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 10, 21, 220, 80},
    {IDC_LAN_LABEL, "Static", "LAN Adapter Name:", SS_LEFT | WS_VISIBLE, 0, 10, 42, 80, 8},
    {IDC_LAN_EDIT, "Edit", "", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 10, 53, 220,
     14},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 66, 78, 50, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 124, 78, 50, 14},
};

const DLGTEMPLATEDATA kSelectDialog = {
    DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    240,
    100,
    "ICS Select WAN Adatpter",
    "MS Sans Serif",
    8,
    kSelectItems,
    static_cast<int>(sizeof kSelectItems / sizeof kSelectItems[0]),
};

const DLGITEMTEMPLATEDATA kWaitItems[] = {
    {IDC_WAIT_TEXT, "Static", "", SS_CENTER | WS_VISIBLE, 0, 10, 14, 160, 10},
};

// A bare bordered box: it only says what the program waits for.
const DLGTEMPLATEDATA kWaitDialog = {
    DS_SETFONT | WS_POPUP | WS_BORDER,
    0,
    0,
    0,
    180,
    38,
    "",
    "MS Sans Serif",
    8,
    kWaitItems,
    static_cast<int>(sizeof kWaitItems / sizeof kWaitItems[0]),
};

// Its address is the handle: unique in the machine, owned by no other program.
const char kResourceAnchor = 0;

}  // namespace

HINSTANCE ResourceInstance() {
  return reinterpret_cast<HINSTANCE>(const_cast<char*>(&kResourceAnchor));
}

// A dialog added to this program needs its own line here.
void RegisterResources() {
  RegisterDialogTemplate(ResourceInstance(), IDD_WANSELECT_DIALOG, &kSelectDialog);
  RegisterDialogTemplate(ResourceInstance(), IDD_ICS_WAIT, &kWaitDialog);
}

}  // namespace wanpick
