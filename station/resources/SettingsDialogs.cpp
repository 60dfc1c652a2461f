/*
 * Describes the settings pages, the two block-ack panels and the B/G protection menu as constant
 * data, and registers them by id once per process. Shared style constants feed the item tables,
 * Page wraps each table in a template of common style and font, and RegisterSettingsDialogs passes
 * the templates' addresses on. Row order within a table matters, because Windows takes tab order
 * and radio groups from it. The tables are static, so the pointers between them and those given
 * out remain valid until the program ends.
 */
#include "station/resources/SettingsDialogs.h"

#include <mutex>

namespace corvina {

namespace {

// WS_VISIBLE is left out on purpose of layout: a page created from this style stays hidden until
// its owner shows it. DS_CONTROL lets the Tab key move into and out of the page's controls when it
// sits inside another dialog.
constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT | DS_CONTROL;
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kLabel = kShown | SS_LEFT;
// SS_LEFT is zero, so this differs from kLabel only by the missing WS_VISIBLE. The control is
// still created and can be found by id, given text and shown later.
constexpr DWORD kHiddenLabel = SS_LEFT;
constexpr DWORD kPush = kShown | WS_TABSTOP | BS_PUSHBUTTON;
// The box toggles itself when clicked. The rows using this style have empty text and are 10 by 10
// units, with the caption in a separate static, so a click on the caption does not reach the box.
constexpr DWORD kCheck = kShown | WS_TABSTOP | BS_AUTOCHECKBOX;
// Checking one such button clears the others of its group, so rows with this style must follow
// their kFirstRadio row with no WS_GROUP control in between.
constexpr DWORD kRadio = kShown | WS_TABSTOP | BS_AUTORADIOBUTTON;
// WS_GROUP opens a new radio group, which runs until the next control with WS_GROUP. On the
// advanced page 3282 opens the HT mode group, 1283, 3283 and 1288 belong to it, and label 3269
// ends it; without the flag on 3269 and 3273, choosing a bandwidth would clear the HT mode.
constexpr DWORD kFirstRadio = kRadio | WS_GROUP;
// The user can pick an entry but not type one. For this style the height in a row covers the
// opened list, which is why values of 60 or 80 appear beside labels only 10 high; a small height
// would leave no room for the entries.
constexpr DWORD kDropList = kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// ES_AUTOHSCROLL lets the text grow past the box's width; without it, typing would stop at the
// right edge.
constexpr DWORD kEdit = kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kGroupBox = kShown | BS_GROUPBOX;
// With LVS_OWNERDATA the control keeps no row texts: the page sets the item count and answers
// LVN_GETDISPINFO for each cell drawn, so the count must follow the page's own data.
// LVS_SHOWSELALWAYS keeps the chosen row marked after focus moves to a button that acts on it.
constexpr DWORD kVirtualList = kShown | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA |
                               LVS_SHOWSELALWAYS;
// Lacks LVS_OWNERDATA, so rows are inserted into the control and stored there, unlike
// kVirtualList. Code written for one kind of list does not carry over to the other.
constexpr DWORD kPeerList = kShown | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                            LVS_NOCOLUMNHEADER;
// Becomes 65535 in a WORD, the usual Win32 mark for a control that is never looked up. The About
// page's frame uses it.
constexpr WORD kNoId = static_cast<WORD>(-1);

// Taking the table by reference lets the compiler deduce N, so the item count follows when rows
// are added or removed. A plain pointer would not match the parameter. The template keeps only a
// pointer to the items, so pass tables of static lifetime, never a local array.
template <size_t N>
constexpr DLGTEMPLATEDATA Page(short cx, short cy, const DLGITEMTEMPLATEDATA (&items)[N]) {
  // Position is left at zero and the title empty; cx and cy are in dialog units, which scale with
  // the font named here. Changing the face or size therefore resizes every page and its controls
  // together.
  return DLGTEMPLATEDATA{kPageStyle, 0, 0, 0, cx, cy, "", "Trebuchet MS", 8, items, static_cast<int>(N)};
}

// Dialog 145: advanced settings. The TX-rate row, the PHY-rate label and the
// extension-channel row stay hidden; the page shows the 802.11n group.
const DLGITEMTEMPLATEDATA kAdvanceItems[] = {
    {1212, "Static", "Wireless Mode", kLabel, 0, 5, 5, 80, 10},
    {1107, "ComboBox", "", kDropList, 0, 90, 3, 150, 60},
    {1208, "Static", "B/G Protection", kLabel, 0, 5, 19, 80, 10},
    {1207, "Button", "Auto", kPush, 0, 90, 17, 60, 12},
    {1054, "Static", "Tx Rate", kHiddenLabel, 0, 5, 33, 80, 10},
    {1044, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 90, 31, 60, 80},
    {1109, "Button", "", kCheck | WS_GROUP, 0, 5, 47, 10, 10},
    {1200, "Static", "Enable TX Burst", kLabel, 0, 18, 47, 200, 10},
    {1119, "Button", "", kCheck | WS_GROUP, 0, 5, 59, 10, 10},
    {1201, "Static", "Enable TCP Window Size", kLabel, 0, 18, 59, 200, 10},
    {1117, "Button", "", kCheck | WS_GROUP, 0, 5, 71, 10, 10},
    {1202, "Static", "Fast Roaming at", kLabel, 0, 18, 71, 100, 10},
    {1106, "Edit", "", kEdit, 0, 120, 69, 30, 12},
    {1219, "Static", "dBm", kLabel, 0, 154, 71, 30, 10},
    {1312, "Button", "", kCheck | WS_GROUP, 0, 5, 83, 10, 10},
    {1313, "Static", "Show Authentication Status Dialog", kLabel, 0, 18, 83, 200, 10},
    {1227, "Static", "Country Region Code", kLabel | WS_GROUP, 0, 250, 3, 274, 10},
    {1239, "Static", "11 B/G", kLabel, 0, 250, 17, 60, 10},
    {1000, "ComboBox", "", kDropList, 0, 315, 15, 209, 80},
    {1240, "Static", "11 A", kLabel, 0, 250, 31, 60, 10},
    {1001, "ComboBox", "", kDropList, 0, 315, 29, 209, 80},
    {1262, "Static", "HT Physical Mode", kLabel, 0, 250, 46, 274, 10},
    {3281, "Static", "HT Mode >>", kLabel, 0, 250, 58, 50, 10},
    {3282, "Button", "", kFirstRadio, 0, 305, 58, 10, 10},
    {1263, "Static", "MM", kLabel, 0, 317, 58, 20, 10},
    {1283, "Button", "", kRadio, 0, 340, 58, 10, 10},
    {1264, "Static", "GF", kLabel, 0, 352, 58, 20, 10},
    {3283, "Button", "", kRadio, 0, 375, 58, 10, 10},
    {1274, "Static", "11b", kLabel, 0, 387, 58, 20, 10},
    {1288, "Button", "", kRadio, 0, 410, 58, 10, 10},
    {1275, "Static", "11g", kLabel, 0, 422, 58, 20, 10},
    {3269, "Static", "BW >>", kLabel | WS_GROUP, 0, 250, 70, 50, 10},
    {3273, "Button", "", kFirstRadio, 0, 305, 70, 10, 10},
    {1265, "Static", "20", kLabel, 0, 317, 70, 20, 10},
    {3274, "Button", "", kRadio, 0, 340, 70, 10, 10},
    {1266, "Static", "Auto", kLabel, 0, 352, 70, 20, 10},
    {3270, "Static", "GI >>", kLabel | WS_GROUP, 0, 250, 82, 50, 10},
    {4275, "Button", "", kFirstRadio, 0, 305, 82, 10, 10},
    {1267, "Static", "long", kLabel, 0, 317, 82, 20, 10},
    {4276, "Button", "", kRadio, 0, 340, 82, 10, 10},
    {1268, "Static", "Auto", kLabel, 0, 352, 82, 20, 10},
    {3271, "Static", "STBC >>", kLabel | WS_GROUP, 0, 250, 94, 50, 10},
    {3277, "Button", "", kFirstRadio, 0, 305, 94, 10, 10},
    {1269, "Static", "None", kLabel, 0, 317, 94, 20, 10},
    {1278, "Button", "", kRadio, 0, 340, 94, 10, 10},
    {1270, "Static", "Auto", kLabel, 0, 352, 94, 20, 10},
    {3272, "Static", "MCS >>", kLabel | WS_GROUP, 0, 250, 106, 50, 10},
    {1279, "ComboBox", "", kDropList, 0, 305, 104, 50, 80},
    {1280, "Static", "Tx Rate: Not Available", kHiddenLabel, 0, 365, 106, 150, 10},
    {1284, "Static", "Ext Channel >>", kHiddenLabel | WS_GROUP, 0, 400, 70, 60, 10},
    {1285, "Button", "", (kFirstRadio & ~WS_VISIBLE), 0, 460, 70, 10, 10},
    {1271, "Static", "None", kHiddenLabel, 0, 472, 70, 20, 10},
    {1286, "Button", "", (kRadio & ~WS_VISIBLE), 0, 460, 82, 10, 10},
    {1272, "Static", "Above", kHiddenLabel, 0, 472, 82, 20, 10},
    {1287, "Button", "", (kRadio & ~WS_VISIBLE), 0, 460, 94, 10, 10},
    {1273, "Static", "Below", kHiddenLabel, 0, 472, 94, 20, 10},
    {1136, "Button", "Apply", kPush | WS_GROUP, 0, 454, 114, 70, 14},
};

// Dialog 136: About. The firmware row is not visible in the template.
const DLGITEMTEMPLATEDATA kAboutItems[] = {
    {kNoId, "Button", "", kGroupBox, 0, 5, 2, 519, 24},
    {1085, "Static", "", kLabel, 0, 12, 11, 505, 10},
    {1173, "Static", "Utility Version", kLabel, 0, 12, 32, 100, 10},
    {1053, "Static", "", kLabel, 0, 115, 32, 120, 10},
    {1174, "Static", "Date", kLabel, 0, 250, 32, 60, 10},
    {1056, "Static", "", kLabel, 0, 315, 32, 100, 10},
    {1175, "Static", "Driver Version", kLabel, 0, 12, 46, 100, 10},
    {1052, "Static", "", kLabel, 0, 115, 46, 120, 10},
    {1176, "Static", "Date", kLabel, 0, 250, 46, 60, 10},
    {1055, "Static", "", kLabel, 0, 315, 46, 100, 10},
    {1177, "Static", "EEPROM Version", kLabel, 0, 12, 60, 100, 10},
    {1057, "Static", "", kLabel, 0, 115, 60, 120, 10},
    {3180, "Static", "Firmware Version", kHiddenLabel, 0, 250, 60, 60, 10},
    {1058, "Static", "", kHiddenLabel, 0, 315, 60, 100, 10},
    {1178, "Static", "Phy_Address", kLabel, 0, 12, 74, 100, 10},
    {3059, "Static", "", kLabel, 0, 115, 74, 120, 10},
    {3063, "Button", "www.korvel.example", kPush, 0, 404, 110, 120, 14},
};

// Dialog 262: QoS (WMM, power save, direct links).
const DLGITEMTEMPLATEDATA kWmmItems[] = {
    {1235, "Button", "WMM Setup Status", kGroupBox, 0, 5, 2, 519, 24},
    {1237, "Static", "WMM >>", kLabel, 0, 12, 12, 40, 10},
    {1238, "Static", "", kLabel, 0, 54, 12, 60, 10},
    {1239, "Static", "Power Save >>", kLabel, 0, 120, 12, 60, 10},
    {1240, "Static", "", kLabel, 0, 182, 12, 150, 10},
    {1241, "Static", "Direct Link >>", kLabel, 0, 340, 12, 60, 10},
    {1242, "Static", "", kLabel, 0, 402, 12, 100, 10},
    {1264, "Button", "", kCheck | WS_GROUP, 0, 5, 32, 10, 10},
    {1224, "Static", "WMM Enable", kLabel, 0, 18, 32, 100, 10},
    {1277, "Button", "", kCheck | WS_GROUP, 0, 5, 46, 10, 10},
    {1225, "Static", "WMM - Power Save Enable", kLabel, 0, 18, 46, 120, 10},
    {1227, "Button", "", kCheck | WS_GROUP, 0, 18, 60, 10, 10},
    {1228, "Static", "AC_BK", kLabel, 0, 30, 60, 30, 10},
    {1229, "Button", "", kCheck | WS_GROUP, 0, 64, 60, 10, 10},
    {1230, "Static", "AC_BE", kLabel, 0, 76, 60, 30, 10},
    {1231, "Button", "", kCheck | WS_GROUP, 0, 110, 60, 10, 10},
    {1232, "Static", "AC_VI", kLabel, 0, 122, 60, 30, 10},
    {1233, "Button", "", kCheck | WS_GROUP, 0, 156, 60, 10, 10},
    {1234, "Static", "AC_VO", kLabel, 0, 168, 60, 30, 10},
    {1250, "Button", "", kCheck | WS_GROUP, 0, 5, 74, 10, 10},
    {1226, "Static", "Direct Link Setup Enable", kLabel, 0, 18, 74, 120, 10},
    {1252, "Static", "MAC Address", kLabel, 0, 5, 90, 60, 10},
    {1253, "Edit", "", kEdit, 0, 68, 88, 16, 12},
    {1258, "Edit", "", kEdit, 0, 88, 88, 16, 12},
    {1260, "Edit", "", kEdit, 0, 108, 88, 16, 12},
    {1261, "Edit", "", kEdit, 0, 128, 88, 16, 12},
    {1262, "Edit", "", kEdit, 0, 148, 88, 16, 12},
    {1263, "Edit", "", kEdit, 0, 168, 88, 16, 12},
    {1254, "Static", "Timeout Value", kLabel, 0, 5, 104, 60, 10},
    {1255, "Edit", "", kEdit | ES_NUMBER, 0, 68, 102, 40, 12},
    {1269, "Static", "sec", kLabel, 0, 112, 104, 20, 10},
    {1256, "Button", "Apply", kPush, 0, 200, 86, 60, 14},
    {1268, "Button", "Tear Down", kPush, 0, 200, 102, 60, 14},
    {1267, "SysListView32", "", kVirtualList, 0, 270, 30, 254, 90},
};

// Dialog 3243: 802.11n settings and the block-ack sessions.
const DLGITEMTEMPLATEDATA k80211nSettingItems[] = {
    {5242, "Button", "", kFirstRadio, 0, 5, 5, 10, 10},
    {1291, "Static", "Manual", kLabel, 0, 17, 5, 40, 10},
    {5243, "Button", "", kRadio, 0, 60, 5, 10, 10},
    {1292, "Static", "Auto", kLabel, 0, 72, 5, 40, 10},
    {4260, "Button", "", kCheck | WS_GROUP, 0, 5, 19, 10, 10},
    {1301, "Static", "MPDU Aggregation", kLabel, 0, 17, 19, 80, 10},
    {1282, "Static", "MPDU density", kLabel, 0, 5, 33, 60, 10},
    {1281, "ComboBox", "", kDropList, 0, 68, 31, 40, 80},
    {3258, "Button", "", kCheck | WS_GROUP, 0, 5, 47, 10, 10},
    {3254, "Static", "A-MSDU", kLabel, 0, 17, 47, 40, 10},
    {3262, "Button", "", kFirstRadio, 0, 60, 47, 10, 10},
    {1302, "Static", "Max: 3839", kLabel, 0, 72, 47, 40, 10},
    {3265, "Button", "", (kRadio & ~WS_VISIBLE), 0, 115, 47, 10, 10},
    {1303, "Static", "Max: 7935", kHiddenLabel, 0, 127, 47, 40, 10},
    {1255, "Static", "Spatial Multiplexing Power Save", kLabel | WS_GROUP, 0, 5, 61, 150, 10},
    {4267, "Button", "", kFirstRadio, 0, 5, 73, 10, 10},
    {1304, "Static", "SM enable", kLabel, 0, 17, 73, 45, 10},
    {4266, "Button", "", kRadio, 0, 65, 73, 10, 10},
    {1305, "Static", "Static SMPS", kLabel, 0, 77, 73, 45, 10},
    {3268, "Button", "", kRadio, 0, 125, 73, 10, 10},
    {1306, "Static", "Dynamic SMPS", kLabel, 0, 137, 73, 50, 10},
    {4259, "Button", "Apply", kPush | WS_GROUP, 0, 5, 110, 70, 14},
    {1295, "Static", "Originator", kLabel, 0, 195, 2, 160, 10},
    {1297, "Static", "MAC Address", kLabel, 0, 195, 12, 60, 10},
    {1296, "Static", "TID / window size", kLabel, 0, 260, 12, 95, 10},
    {3257, "SysListView32", "", kVirtualList | LVS_NOCOLUMNHEADER, 0, 195, 22, 160, 86},
    {1133, "Button", "+", kPush, 0, 195, 110, 25, 14},
    {1135, "Button", "-", kPush, 0, 222, 110, 25, 14},
    {3248, "Button", "-All", WS_TABSTOP | BS_PUSHBUTTON, 0, 249, 110, 30, 14},
    {1298, "Static", "Recipient", kLabel, 0, 362, 2, 162, 10},
    {1299, "Static", "MAC Address", kLabel, 0, 362, 12, 60, 10},
    {1300, "Static", "TID / window size", kLabel, 0, 427, 12, 97, 10},
    {3256, "SysListView32", "", kVirtualList | LVS_NOCOLUMNHEADER, 0, 362, 22, 162, 86},
    {3275, "Button", "+", WS_TABSTOP | BS_PUSHBUTTON, 0, 362, 110, 25, 14},
    {3276, "Button", "-", kPush, 0, 389, 110, 25, 14},
    {1277, "Button", "-All", WS_TABSTOP | BS_PUSHBUTTON, 0, 416, 110, 30, 14},
};

// Dialogs 3242 and 3245: the add and delete block-ack panels.
const DLGITEMTEMPLATEDATA kAddBlockAckItems[] = {
    {1309, "Static", "TID", kLabel, 0, 10, 8, 80, 10},
    {1310, "ComboBox", "", kDropList, 0, 95, 6, 50, 80},
    {3266, "Static", "Window Size", kLabel, 0, 10, 24, 80, 10},
    {4243, "Edit", "", kEdit, 0, 95, 22, 50, 12},
    {1311, "Static", "Available BSSID", kLabel, 0, 170, 8, 120, 10},
    {4242, "SysListView32", "", kPeerList, 0, 170, 20, 200, 100},
    {1144, "Button", "OK", kPush, 0, 380, 128, 60, 14},
    {1145, "Button", "Cancel", kPush, 0, 450, 128, 60, 14},
};
// The six controls shared with kAddBlockAckItems keep the same ids and positions; only the window
// size row, 3266 and 4243, is absent. A change to a shared row belongs in both tables.
const DLGITEMTEMPLATEDATA kDeleteBlockAckItems[] = {
    {1309, "Static", "TID", kLabel, 0, 10, 8, 80, 10},
    {1310, "ComboBox", "", kDropList, 0, 95, 6, 50, 80},
    {1311, "Static", "Available BSSID", kLabel, 0, 170, 8, 120, 10},
    {4242, "SysListView32", "", kPeerList, 0, 170, 20, 200, 100},
    {1144, "Button", "OK", kPush, 0, 380, 128, 60, 14},
    {1145, "Button", "Cancel", kPush, 0, 450, 128, 60, 14},
};

// Dialog 131: the register engineering page (its texts are set by the page).
const DLGITEMTEMPLATEDATA kRegSettingItems[] = {
    {1371, "Button", "MAC", kGroupBox, 0, 2, 0, 262, 30},
    {1376, "Static", "", kLabel, 0, 6, 8, 50, 10},
    {1378, "Static", "", kLabel, 0, 58, 8, 30, 10},
    {1337, "Edit", "", kEdit, 0, 58, 17, 36, 11},
    {1383, "Static", "", kLabel, 0, 96, 8, 30, 10},
    {1339, "Edit", "", kEdit, 0, 96, 17, 36, 11},
    {1379, "Static", "", kLabel, 0, 134, 8, 30, 10},
    {1328, "Edit", "", kEdit, 0, 134, 17, 36, 11},
    {1331, "Button", "", kPush, 0, 174, 16, 28, 12},
    {1334, "Button", "", kPush, 0, 204, 16, 28, 12},
    {1333, "Button", "", kPush, 0, 234, 16, 28, 12},
    {1372, "Button", "Baseband", kGroupBox, 0, 2, 31, 262, 30},
    {1380, "Static", "", kLabel, 0, 6, 39, 50, 10},
    {1381, "Static", "", kLabel, 0, 58, 39, 30, 10},
    {1338, "Edit", "", kEdit, 0, 58, 48, 36, 11},
    {1384, "Static", "", kLabel, 0, 96, 39, 30, 10},
    {1345, "Edit", "", kEdit, 0, 96, 48, 36, 11},
    {1382, "Static", "", kLabel, 0, 134, 39, 30, 10},
    {1329, "Edit", "", kEdit, 0, 134, 48, 36, 11},
    {1332, "Button", "", kPush, 0, 174, 47, 28, 12},
    {1335, "Button", "", kPush, 0, 204, 47, 28, 12},
    {1344, "Button", "", kPush, 0, 234, 47, 28, 12},
    {1361, "Button", "", kCheck | WS_GROUP, 0, 6, 64, 10, 10},
    {1389, "Static", "", kLabel, 0, 18, 64, 80, 10},
    {1340, "Button", "", kPush, 0, 100, 62, 70, 12},
    {1373, "Button", "RF", kGroupBox, 0, 266, 0, 261, 61},
    {1356, "Static", "", kLabel, 0, 270, 8, 50, 10},
    {1357, "Static", "", kLabel, 0, 270, 20, 12, 10},
    {1343, "Edit", "", kEdit, 0, 284, 19, 36, 11},
    {1359, "Static", "", kLabel, 0, 324, 20, 12, 10},
    {1347, "Edit", "", kEdit, 0, 338, 19, 36, 11},
    {1358, "Static", "", kLabel, 0, 378, 20, 12, 10},
    {1348, "Edit", "", kEdit, 0, 392, 19, 36, 11},
    {1360, "Static", "", kLabel, 0, 432, 20, 12, 10},
    {1349, "Edit", "", kEdit, 0, 446, 19, 36, 11},
    {1354, "Button", "", kCheck | WS_GROUP, 0, 270, 36, 10, 10},
    {1390, "Static", "", kLabel, 0, 282, 36, 80, 10},
    {1336, "Button", "", kPush, 0, 446, 34, 36, 12},
    {1377, "Button", "RF", kGroupBox, 0, 2, 62, 262, 30},
    {1392, "Static", "RF Register:", kLabel, 0, 6, 70, 50, 10},
    {1393, "Static", "", kLabel, 0, 58, 70, 30, 10},
    {1350, "Edit", "", kEdit, 0, 58, 79, 36, 11},
    {1395, "Static", "", kLabel, 0, 96, 70, 30, 10},
    {1365, "Edit", "", kEdit, 0, 96, 79, 36, 11},
    {1394, "Static", "", kLabel, 0, 134, 70, 30, 10},
    {1351, "Edit", "", kEdit, 0, 134, 79, 36, 11},
    {1355, "Button", "", kPush, 0, 174, 78, 28, 12},
    {1363, "Button", "", kPush, 0, 204, 78, 28, 12},
    {1364, "Button", "", kPush, 0, 234, 78, 28, 12},
    {1375, "Button", "EEPROM", kGroupBox, 0, 2, 93, 262, 30},
    {1386, "Static", "", kLabel, 0, 6, 101, 50, 10},
    {1387, "Static", "", kLabel, 0, 58, 101, 30, 10},
    {1341, "Edit", "", kEdit, 0, 58, 110, 36, 11},
    {1391, "Static", "", kLabel, 0, 96, 101, 30, 10},
    {1346, "Edit", "", kEdit, 0, 96, 110, 36, 11},
    {1388, "Static", "", kLabel, 0, 134, 101, 30, 10},
    {1342, "Edit", "", kEdit, 0, 134, 110, 36, 11},
    {1352, "Button", "", kPush, 0, 174, 109, 28, 12},
    {1353, "Button", "", kPush, 0, 204, 109, 28, 12},
    {1362, "Button", "", kPush, 0, 234, 109, 28, 12},
};

// The lowest control, Apply, ends at 114 + 14 = 128 of 130 units. The MCS list starts at 104 and
// is 80 high, which passes the edge only because that height is its opened size. The
// extension-channel radios mask out WS_VISIBLE but keep WS_GROUP on the first one, so they still
// exclude each other if shown. WS_GROUP on Apply ends their group.
const DLGTEMPLATEDATA kAdvance = Page(529, 130, kAdvanceItems);
// Value fields are empty statics beside their captions and show nothing until filled in by id. The
// firmware caption 3180 and its value 1058 are separate controls, so showing that row takes both.
const DLGTEMPLATEDATA kAbout = Page(529, 130, kAboutItems);
// The MAC address is split over six edits, 1253, 1258 and 1260 to 1263, and 1254 is the timeout
// caption, so the boxes cannot be reached by counting up from the first. Ids are unique only
// within a page: 1227 is the AC_BK check box here but the country caption on the advanced page, so
// look controls up through the right page window. ES_NUMBER on the timeout limits typing to digits
// and sets no range.
const DLGTEMPLATEDATA kWmm = Page(529, 130, kWmmItems);
// Three radio groups share this page: Manual or Auto, the A-MSDU size, and the power save mode.
// Ids do not follow the order on screen; the power save choices read 4267, 4266, 3268, so map each
// id by itself. The 7935 choice, both "-All" buttons and the recipient's "+" are created without
// WS_VISIBLE and appear only if code shows them.
const DLGTEMPLATEDATA k80211nSetting = Page(529, 130, k80211nSettingItems);
// Taller than the 130-unit pages because OK and Cancel end at 128 + 14 = 142.
const DLGTEMPLATEDATA kAddBlockAck = Page(529, 150, kAddBlockAckItems);
const DLGTEMPLATEDATA kDeleteBlockAck = Page(529, 150, kDeleteBlockAckItems);
// The four left-hand frames are 30 high and start at 0, 31, 62 and 93, so the last ends at 123.
// Inside each, the edits stand at x 58, 96 and 134 and the buttons at 174, 204 and 234; a shifted
// row has to move as a whole. These frames carry real ids, unlike the one on the About page, so
// their titles can be changed at run time.
const DLGTEMPLATEDATA kRegSetting = Page(529, 130, kRegSettingItems);

// Menu order and id order differ: AUTO is 32888, ON 32887 and OFF 32889. Translate a chosen
// command by its id, not by its position or its distance from the first id.
const MENUITEMDATA kBgProtectionItems[] = {
    {MF_STRING, 32888, "AUTO"}, {MF_STRING, 32887, "ON"}, {MF_STRING, 32889, "OFF"}};
// The 3 is counted by hand, since no helper like Page deduces it for menus; update it when an
// entry is added or removed. The entries sit one level down, in the first submenu.
const MENUITEMDATA kBgProtectionPopup[] = {{MF_POPUP, 0, "Menu", kBgProtectionItems, 3}};
const MENUTEMPLATEDATA kBgProtectionMenu = {kBgProtectionPopup, 1};

}  // namespace

// Takes no module and registers with a null one, whereas RegisterStationResources passes on its
// caller's. It may be called repeatedly and from several threads: one caller does the work and the
// others wait until it has finished.
void RegisterSettingsDialogs() {
  // The flag lives as long as the process and nothing resets it, so calls after a successful one
  // register nothing. Should the lambda throw, the flag stays unset and the next call runs the
  // whole list again.
  static std::once_flag once;
  std::call_once(once, [] {
    // A new page needs its item table, a Page template and a line here; without the line its id is
    // never registered by this function.
    RegisterDialogTemplate(nullptr, IDD_PAGE_ADVANCE, &kAdvance);
    RegisterDialogTemplate(nullptr, IDD_PAGE_ABOUT, &kAbout);
    RegisterDialogTemplate(nullptr, IDD_PAGE_WMM, &kWmm);
    RegisterDialogTemplate(nullptr, IDD_PAGE_80211N_SETTING, &k80211nSetting);
    RegisterDialogTemplate(nullptr, IDD_ADD_BLOCK_ACK, &kAddBlockAck);
    RegisterDialogTemplate(nullptr, IDD_DELETE_BLOCK_ACK, &kDeleteBlockAck);
    RegisterDialogTemplate(nullptr, IDD_PAGE_REG_SETTING, &kRegSetting);
    RegisterMenuTemplate(nullptr, IDR_BG_PROTECTION_MENU, &kBgProtectionMenu);
  });
}

}  // namespace corvina
