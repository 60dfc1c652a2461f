/*
 * Lays out the CCX configuration page and the admission-control page as constant tables, together
 * with the MFP popup menu, and registers the three under their ids. The tables have no effect
 * until RegisterCcxDialogs runs. It first lets the main window register its own templates and then
 * adds these, because the main window's table has an entry under the configuration page's id too.
 * Code that creates either page or loads the menu has to call it beforehand.
 */
#include "station/resources/CcxDialogs.h"

#include <mutex>

#include "station/resources/MainDialogs.h"
#include "station/resources/PageTemplates.h"

namespace corvina {

namespace {

using namespace page_templates;

// Dialog 3246: the CCX configuration page.
const DLGITEMTEMPLATEDATA kCcxConfigItems[] = {
    {1112, "Button", "", kCheck, 0, 5, 4, 10, 10},
    {1408, "Static", "CCX 2.0", kLabel, 0, 17, 5, 150, 10},
    {1110, "Button", "", kCheck, 0, 5, 16, 10, 10},
    {1203, "Static", "LEAP turns on CCKM", kLabel, 0, 17, 17, 150, 10},
    {1114, "Button", "", kCheck, 0, 5, 28, 10, 10},
    {1204, "Static", "Radio measurements", kLabel, 0, 17, 29, 150, 10},
    {1115, "Button", "", kCheck, 0, 15, 40, 10, 10},
    {1224, "Static", "Non-serving channel measurements", kLabel, 0, 27, 41, 140, 10},
    {1220, "Edit", "", kEdit | ES_NUMBER, 0, 27, 53, 40, 12},
    {1225, "Static", "ms", kLabel, 0, 70, 55, 90, 10},
    {1118, "Button", "", kCheck, 0, 5, 68, 10, 10},
    {1206, "Static", "NetworkEAP", kLabel, 0, 17, 69, 150, 10},
    {1116, "Button", "", kCheck, 0, 5, 80, 10, 10},
    {1205, "Static", "Admission control", kLabel, 0, 17, 81, 150, 10},
    {1117, "Button", "", kCheck, 0, 5, 92, 10, 10},
    {1207, "Static", "Rotate profile", kLabel, 0, 17, 93, 150, 10},
    {1120, "Button", "", kCheck, 0, 5, 104, 10, 10},
    {1209, "Static", "RF roaming", kLabel, 0, 17, 105, 150, 10},
    {1111, "Button", "", kCheck, 0, 170, 4, 10, 10},
    {1211, "Static", "Voice rate", kLabel, 0, 182, 5, 60, 10},
    {1208, "Static", "MFP", kLabel, 0, 170, 17, 30, 10},
    {1137, "Button", "None", kPush, 0, 200, 15, 50, 12},
    {1136, "Button", "Apply", kPush, 0, 170, 112, 60, 14},
    {1344, "Static", "CAC", kLabel, 0, 255, 5, 40, 10},
    {1391, "ComboBox", "", kDropList, 0, 298, 3, 120, 60},
    {1138, "Button", "Apply", kPush, 0, 424, 3, 60, 13},
    {1210, "Static", "Profile diagnostics", kLabel, 0, 255, 22, 160, 10},
    {1147, "Button", "Connect", kPush, 0, 424, 20, 96, 13},
    {1352, "Static", "Profile", kLabel, 0, 255, 37, 40, 10},
    {1340, "ComboBox", "", kDropList, 0, 298, 35, 120, 60},
    {1150, "Button", "Start", kPush, 0, 424, 35, 96, 13},
    {1353, "Button", "Profile information", kGroup, 0, 255, 52, 265, 56},
    {1354, "Static", "Profile name", kLabel, 0, 262, 64, 80, 10},
    {1355, "Static", "", kLabel, 0, 345, 64, 170, 10},
    {1356, "Static", "SSID", kLabel, 0, 262, 78, 80, 10},
    {1357, "Static", "", kLabel, 0, 345, 78, 170, 10},
    {1358, "Static", "Diagnostic", kLabel, 0, 262, 92, 80, 10},
    {1359, "Static", "", kLabel, 0, 345, 92, 170, 10},
};

// Dialog 310: the admission-control page.
const DLGITEMTEMPLATEDATA kCacItems[] = {
    {1344, "Static", "Setting mode", kLabel, 0, 5, 5, 70, 10},
    {1391, "ComboBox", "", kDropList, 0, 80, 3, 120, 60},
    {1345, "Static", "TSPEC element", kLabel, 0, 5, 20, 519, 10},
    {1346, "Static", "Dialog token", kLabel, 0, 5, 34, 80, 10},
    {1357, "Edit", "", kEdit, 0, 88, 32, 60, 12},
    {1309, "Static", "TID", kLabel, 0, 5, 48, 80, 10},
    {1358, "Edit", "", kEdit, 0, 88, 46, 60, 12},
    {1347, "Static", "Direction", kLabel, 0, 5, 62, 80, 10},
    {1392, "ComboBox", "", kDropList, 0, 88, 60, 80, 60},
    {1348, "Static", "Access policy", kLabel, 0, 5, 76, 80, 10},
    {1393, "ComboBox", "", kDropList, 0, 88, 74, 80, 60},
    {1349, "Static", "User priority", kLabel, 0, 5, 90, 80, 10},
    {1360, "Edit", "", kEdit, 0, 88, 88, 60, 12},
    {1350, "Static", "PSB", kLabel, 0, 180, 34, 90, 10},
    {1394, "ComboBox", "", kDropList, 0, 272, 32, 80, 60},
    {1351, "Static", "Nominal MSDU size", kLabel, 0, 180, 48, 90, 10},
    {1361, "Edit", "", kEdit, 0, 272, 46, 60, 12},
    {1397, "Button", "", kCheck, 0, 336, 47, 10, 10},
    {1398, "Static", "Fixed", kLabel, 0, 348, 48, 40, 10},
    {1352, "Static", "Inactivity interval", kLabel, 0, 180, 62, 90, 10},
    {1362, "Edit", "", kEdit, 0, 272, 60, 60, 12},
    {1353, "Static", "Mean data rate", kLabel, 0, 180, 76, 90, 10},
    {1363, "Edit", "", kEdit, 0, 272, 74, 80, 12},
    {1354, "Static", "Minimum PHY rate", kLabel, 0, 180, 90, 90, 10},
    {1364, "Edit", "", kEdit, 0, 272, 88, 80, 12},
    {1355, "Static", "Surplus bandwidth allowance", kLabel, 0, 360, 62, 100, 10},
    {1365, "Edit", "", kEdit, 0, 462, 60, 60, 12},
    {1356, "Static", "TCLAS processing", kLabel, 0, 360, 76, 100, 10},
    {1395, "ComboBox", "", kDropList, 0, 462, 74, 60, 60},
    {1137, "Button", "Query", kPush, 0, 380, 110, 66, 14},
    {1136, "Button", "Apply", kPush, 0, 454, 110, 66, 14},
};

// Page takes the item count from the array's type, so a row added above is counted without another
// edit. The lowest control, Apply 1136, ends at 112 + 14 = 126 of 130 dialog units, and the
// right-hand column ends at 424 + 96 = 520 of 529.
const DLGTEMPLATEDATA kCcxConfig = Page(529, 130, kCcxConfigItems);
// Ids are unique within one page, not across the two: 1357 is an edit here and a label on the
// configuration page, so look a control up through its own page. A drop-down's height includes its
// opened list, which is why 1395 may reach 74 + 60 = 134 on a page 130 high.
const DLGTEMPLATEDATA kCac = Page(529, 130, kCacItems);

// 32895 is also the command of CCKM in the authentication menus of ProfileDialogs.cpp, so a
// handler needs to know which menu was open, not just the id.
const MENUITEMDATA kMfpItems[] = {
    {MF_STRING, 32895, "None"},
    {MF_STRING, 32896, "Optional"},
    {MF_STRING, 32897, "Required"},
};
// The count 3 is written by hand and must follow kMfpItems: a fourth item would stay out of the
// menu until the count is raised, and a count too large would read past the array.
const MENUITEMDATA kMfpPopup[] = {{MF_POPUP, 0, "MFP", kMfpItems, 3}};
// The single top-level entry is a popup because TrackPopupMenu shows a submenu, taken with
// GetSubMenu(menu, 0), and not the loaded menu itself.
const MENUTEMPLATEDATA kMfpMenu = {kMfpPopup, 1};

}  // namespace

void RegisterCcxDialogs() {
  static std::once_flag once;
  // Threads that arrive during the first call wait here, so the templates are in place when any
  // caller returns. The main window's registration runs under a flag of its own; it must not call
  // back into this function, or call_once would wait on itself.
  std::call_once(once, [] {
    // After the main window's registrations, which hold an empty page area
    // under the configuration page's id.
    RegisterMainWindowResources();
    // The main window's registration runs once at most, so a later call of it cannot put the empty
    // page back over this one.
    RegisterDialogTemplate(nullptr, IDD_CCX_CONFIG, &kCcxConfig);
    RegisterDialogTemplate(nullptr, IDD_CCX_CAC, &kCac);
    RegisterMenuTemplate(nullptr, IDM_CCX_MFP, &kMfpMenu);
  });
}

}  // namespace corvina
