/*
 * Describes the WPS page and the WPS profile panel as tables of controls and registers both as
 * dialog templates. Each row gives a control's id, window class, text and style, and ends with its
 * left, top, width and height. The registration runs once and comes after the main window's own,
 * because both use the same dialog ids and the later entry is the one that has to remain.
 */
#include "station/resources/WpsDialogs.h"

#include <mutex>

#include "station/resources/MainDialogs.h"
#include "station/resources/PageTemplates.h"

namespace corvina {

namespace {

using namespace page_templates;

// Dialog 263: the WPS page.
const DLGITEMTEMPLATEDATA kWpsPageItems[] = {
    {1247, "Static", "WPS AP List", kLabel, 0, 5, 1, 330, 10},
    {3255, "SysListView32", "", kVirtualList, 0, 5, 12, 330, 50},
    {1248, "Static", "WPS Profile List", kLabel, 0, 5, 64, 330, 10},
    {5258, "SysListView32", "", kVirtualList, 0, 5, 75, 330, 30},
    {3256, "Button", "Rescan", kPush, 0, 340, 12, 58, 13},
    {3261, "Button", "Information", kPush, 0, 402, 12, 58, 13},
    {1244, "Button", "Pin Code", kGroup, 0, 340, 27, 120, 27},
    {1243, "Edit", "", kEdit | ES_NUMBER, 0, 345, 38, 60, 12},
    {3258, "Button", "Renew", kPush, 0, 408, 37, 48, 13},
    {1328, "Button", "Config Mode", kGroup, 0, 464, 27, 62, 27},
    {1363, "ComboBox", "", kDropList, 0, 467, 38, 56, 60},
    {3257, "Button", "&PIN", kPush, 0, 340, 58, 58, 13},
    {3262, "Button", "P&BC", kPush, 0, 402, 58, 58, 13},
    {1265, "Button", "Detail", kPush, 0, 340, 75, 58, 13},
    {3266, "Button", "Connect", kPush, 0, 402, 75, 58, 13},
    {4267, "Button", "Rotate", kPush, 0, 464, 75, 58, 13},
    {4268, "Button", "Disconnect", kPush, 0, 340, 90, 58, 13},
    {4270, "Button", "Import Profile", kPush, 0, 402, 90, 58, 13},
    {4269, "Button", "Delete", kPush, 0, 464, 90, 58, 13},
    {3271, "Button", "", kCheck, 0, 5, 109, 10, 10},
    {1245, "Static", "WPS associate IE", kLabel, 0, 16, 110, 75, 10},
    {4272, "Button", "", kCheck, 0, 95, 109, 10, 10},
    {1246, "Static", "WPS probe IE", kLabel, 0, 106, 110, 75, 10},
    {1349, "Button", "", kCheck, 0, 185, 109, 10, 10},
    {1350, "Static", "Auto", kLabel, 0, 196, 110, 40, 10},
    {1344, "Static", "Wireless Mode", kLabel, 0, 240, 110, 45, 10},
    {1343, "ComboBox", "", kDropList, 0, 286, 108, 50, 60},
    {5264, "msctls_progress32", "", kShown | WS_BORDER, 0, 340, 106, 182, 9},
    {4260, "Static", "", kLabel, 0, 340, 118, 182, 10},
};

// Dialog 247: the WPS profile panel.
const DLGITEMTEMPLATEDATA kWpsProfileItems[] = {
    {1130, "Static", "SSID", kLabel, 0, 10, 8, 80, 10},
    {1131, "Edit", "", kEdit, 0, 95, 6, 160, 12},
    {1132, "Static", "BSSID", kLabel, 0, 10, 22, 80, 10},
    {1218, "Static", "", kLabel, 0, 95, 22, 160, 10},
    {1206, "Static", "Authentication Type", kLabel, 0, 10, 36, 80, 10},
    {1216, "Static", "", kLabel, 0, 95, 36, 160, 10},
    {1366, "ComboBox", "", kDropList, 0, 95, 34, 160, 60},
    {1207, "Static", "Encryption Type", kLabel, 0, 10, 50, 80, 10},
    {1217, "Static", "", kLabel, 0, 95, 50, 160, 10},
    {1365, "ComboBox", "", kDropList, 0, 95, 48, 160, 60},
    {1248, "Static", "Key Length", kLabel, 0, 270, 8, 80, 10},
    {4015, "Static", "", kLabel, 0, 355, 8, 60, 10},
    {1367, "ComboBox", "", kDropList, 0, 355, 6, 60, 60},
    {1250, "Static", "Key Index", kLabel, 0, 270, 22, 80, 10},
    {3112, "Static", "", kLabel, 0, 355, 22, 60, 10},
    {1364, "ComboBox", "", kDropList, 0, 355, 20, 60, 60},
    {1249, "Static", "Key Material", kLabel, 0, 10, 64, 80, 10},
    {3269, "Edit", "", kEdit, 0, 95, 62, 330, 12},
    {3241, "Button", "", kCheck, 0, 95, 80, 10, 10},
    {1251, "Static", "Show Password", kLabel, 0, 107, 80, 100, 10},
    {3242, "Button", "", kCheck, 0, 210, 80, 10, 10},
    {1252, "Static", "ASCII", kLabel, 0, 222, 80, 100, 10},
    {1144, "Button", "OK", kPush, 0, 380, 128, 60, 14},
    {1145, "Button", "Cancel", kPush, 0, 450, 128, 60, 14},
};

// The size is in the same units as the rows. The lowest line of text starts at 118 and is 10 high,
// so it ends at 128 of the 130 available. A combo box's height of 60 includes its dropped list, so
// it may reach past the lower edge.
const DLGTEMPLATEDATA kWpsPage = Page(529, 130, kWpsPageItems);
// Authentication type, encryption type, key length and key index each have a text and a combo box
// in the same place, such as 1216 and 1366. They cover each other when both are visible, and
// moving one means moving the other. Id 1248 also appears on the WPS page with another meaning,
// which works because a control id has to be unique only within its own dialog.
const DLGTEMPLATEDATA kWpsProfile = Page(529, 150, kWpsProfileItems);

}  // namespace

// May be called repeatedly and from several threads: one caller does the work and the others wait
// for it, so both templates are registered when any call returns. If the work ends in an
// exception, the flag stays unset and the next call tries again.
void RegisterWpsDialogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    // After the main window's registrations, which hold empty page areas
    // under the same ids.
    RegisterMainWindowResources();
    // The null module makes the template available to every module, so it is found whichever one
    // creates the page.
    RegisterDialogTemplate(nullptr, IDD_WPS_PAGE, &kWpsPage);
    RegisterDialogTemplate(nullptr, IDD_WPS_PROFILE, &kWpsProfile);
  });
}

}  // namespace corvina
