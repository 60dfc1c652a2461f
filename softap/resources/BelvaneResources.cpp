#include "softap/resources/BelvaneResources.h"

namespace belvane {

namespace {

// Never shown: the hidden monitor window owns the tray icon, the timers and
// the modal loop.
const DLGTEMPLATEDATA kHideDialog = {
    WS_POPUP | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 9, 9, "Korvel Wireless UI", "MS Sans Serif", 8, nullptr, 0,
};

const DLGITEMTEMPLATEDATA kSelCardItems[] = {
    {6094, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 226, 80},
    {static_cast<WORD>(-1), "Static", "Device Description : ", SS_LEFT | WS_VISIBLE, 0, 7, 26, 120, 8},
    {6095, "Edit", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 0, 7, 36, 226, 14},
    {static_cast<WORD>(-1), "Static", "Hardware ID : ", SS_LEFT | WS_VISIBLE, 0, 7, 54, 120, 8},
    {6097, "Edit", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 0, 7, 64, 226, 14},
    {static_cast<WORD>(-1), "Static", "Location Infoamation : ", SS_LEFT | WS_VISIBLE, 0, 7, 82, 120, 8},
    {1098, "Edit", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 0, 7, 92, 226, 14},
    {static_cast<WORD>(-1), "Static", "Manufactory : ", SS_LEFT | WS_VISIBLE, 0, 7, 110, 120, 8},
    {1099, "Edit", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 0, 7, 120, 226, 14},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 95, 142, 50, 14},
};
const DLGTEMPLATEDATA kSelCardDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
    0, 0, 0, 240, 163, "Select wireless lan card", "MS Sans Serif", 8, kSelCardItems,
    static_cast<int>(sizeof kSelCardItems / sizeof kSelCardItems[0]),
};

const DLGITEMTEMPLATEDATA kIcsSelectItems[] = {
    {static_cast<WORD>(-1), "Static", "Wan Adapter Name : ", SS_LEFT | WS_VISIBLE, 0, 10, 10, 100, 8},
    {1220, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 10, 21, 220, 80},
    {static_cast<WORD>(-1), "Static", "Lan Adapter Name : ", SS_LEFT | WS_VISIBLE, 0, 10, 42, 100, 8},
    {1221, "Edit", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 0, 10, 53, 220, 14},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 95, 78, 50, 14},
};
const DLGTEMPLATEDATA kIcsSelectDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
    0, 0, 0, 240, 100, "ICS Select Wan Adapter", "MS Sans Serif", 8, kIcsSelectItems,
    static_cast<int>(sizeof kIcsSelectItems / sizeof kIcsSelectItems[0]),
};

const DLGITEMTEMPLATEDATA kIcsProceedingItems[] = {
    {1220, "Static", "Internet Connection Sharing(ICS) is proceeding...", SS_CENTER | WS_VISIBLE, 0, 10, 14, 180, 10},
};
const DLGTEMPLATEDATA kIcsProceedingDialog = {
    WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 200, 38, "ICS Proceeding", "MS Sans Serif", 8,
    kIcsProceedingItems, 1,
};

// The pages' own controls come with their behaviour; each template gives
// the page its size and a first caption that the sheet replaces with the
// language text.
#define KV_PAGE_TEMPLATE(var, caption)                                                                      \
  const DLGTEMPLATEDATA var = {WS_CHILD | WS_CAPTION | DS_SETFONT, 0, 0, 0, 280, 200, caption, "MS Sans Serif", \
                               8,        nullptr,                  0}
KV_PAGE_TEMPLATE(kBlockAckPage, "11n Setting");
KV_PAGE_TEMPLATE(kAboutPage, "About");
KV_PAGE_TEMPLATE(kConfigPage, "Config");
KV_PAGE_TEMPLATE(kAccessControlPage, "Access Control");
KV_PAGE_TEMPLATE(kWdsPage, "WDS");
KV_PAGE_TEMPLATE(kMacTablePage, "Mac Table");
KV_PAGE_TEMPLATE(kEventLogPage, "Event Log");
KV_PAGE_TEMPLATE(kStatisticsPage, "Statistics");
KV_PAGE_TEMPLATE(kRegSetPage, "Setting Register");
KV_PAGE_TEMPLATE(kLinkStatusPage, "Link Status");
#undef KV_PAGE_TEMPLATE

const IMAGERESOURCEDATA kIcons[] = {
    {32, 32, "belvane", nullptr},       {16, 16, "ap-good", nullptr}, {16, 16, "ap-lost", nullptr},
    {16, 16, "ap-not-present", nullptr}, {16, 16, "ap-normal", nullptr}, {16, 16, "ap-weak", nullptr},
};
const WORD kIconIds[] = {IDR_MAINFRAME, IDI_AP_GOOD, IDI_AP_LOST, IDI_AP_NOTEXIST, IDI_AP_NORMAL, IDI_AP_WEAK};
static_assert(sizeof(kIcons) / sizeof(kIcons[0]) == sizeof(kIconIds) / sizeof(kIconIds[0]));

// Item texts are replaced from the language table when the menu opens.
const MENUITEMDATA kTrayWithStationItems[] = {
    {MF_STRING, ID_AP_TRAY_OPEN, "Launch Config Utilities"},
    {MF_STRING, ID_TRAY_STATION, "Switch to Station Mode"},
    {MF_STRING, ID_AP_TRAY_EXIT, "Exit"},
};
const MENUITEMDATA kTrayWithStationPopup[] = {{MF_POPUP, 0, "Tray", kTrayWithStationItems, 3}};
const MENUTEMPLATEDATA kTrayWithStationMenu = {kTrayWithStationPopup, 1};

const MENUITEMDATA kTrayItems[] = {
    {MF_STRING, ID_AP_TRAY_OPEN, "Launch Config Utilities"},
    {MF_STRING, ID_AP_TRAY_EXIT, "Exit"},
};
const MENUITEMDATA kTrayPopup[] = {{MF_POPUP, 0, "Tray", kTrayItems, 2}};
const MENUTEMPLATEDATA kTrayMenu = {kTrayPopup, 1};

// Its address is the handle: unique in the machine, owned by no other program.
const char kResourceAnchor = 0;

}  // namespace

HINSTANCE BelvaneInstance() { return reinterpret_cast<HINSTANCE>(const_cast<char*>(&kResourceAnchor)); }

void RegisterBelvaneResources() {
  HINSTANCE module = BelvaneInstance();
  RegisterDialogTemplate(module, IDD_HIDE, &kHideDialog);
  RegisterDialogTemplate(module, IDD_SELCARD, &kSelCardDialog);
  RegisterDialogTemplate(module, IDD_ICS_SELECT, &kIcsSelectDialog);
  RegisterDialogTemplate(module, IDD_ICS_PROCEEDING, &kIcsProceedingDialog);
  RegisterDialogTemplate(module, IDD_PAGE_BLOCK_ACK, &kBlockAckPage);
  RegisterDialogTemplate(module, IDD_PAGE_ABOUT, &kAboutPage);
  RegisterDialogTemplate(module, IDD_PAGE_CONFIG, &kConfigPage);
  RegisterDialogTemplate(module, IDD_PAGE_ACCESS_CONTROL, &kAccessControlPage);
  RegisterDialogTemplate(module, IDD_PAGE_WDS, &kWdsPage);
  RegisterDialogTemplate(module, IDD_PAGE_MAC_TABLE, &kMacTablePage);
  RegisterDialogTemplate(module, IDD_PAGE_EVENT_LOG, &kEventLogPage);
  RegisterDialogTemplate(module, IDD_PAGE_STATISTICS, &kStatisticsPage);
  RegisterDialogTemplate(module, IDD_PAGE_REGSET, &kRegSetPage);
  RegisterDialogTemplate(module, IDD_PAGE_LINK_STATUS, &kLinkStatusPage);
  for (size_t i = 0; i < sizeof(kIconIds) / sizeof(kIconIds[0]); ++i)
    RegisterIconResource(module, kIconIds[i], &kIcons[i]);
  RegisterMenuTemplate(module, IDM_AP_TRAY_WITH_STATION, &kTrayWithStationMenu);
  RegisterMenuTemplate(module, IDM_AP_TRAY, &kTrayMenu);
}

}  // namespace belvane
