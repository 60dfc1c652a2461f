/*
 * Describes the profile pages, the two editors with their nested tabs, the import, export and
 * prompt panels, and the popup menus of the tabs' choices. TEMPLATE turns an item array into a
 * dialog template and POPUP an item list into a menu; the tables kDialogs and kMenus tie both to
 * their ids, and RegisterProfileDialogs registers them. The layouts nest: hidden statics in an
 * outer template mark where tab buttons and inner pages go, so the sizes of inner and outer
 * templates depend on one another. Captions given here are starting texts.
 */
#include "station/resources/ProfileDialogs.h"

namespace corvina {

namespace {

constexpr DWORD kPage = WS_CHILD | DS_SETFONT | DS_CONTROL;
constexpr DWORD kVis = WS_VISIBLE;
// Without SS_NOTIFY a label reports no clicks. Where a check box or radio button has an empty text
// and its caption in such a label, clicking the words does not change the button.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kRight = WS_VISIBLE | SS_RIGHT;
constexpr DWORD kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// No WS_TABSTOP, because the arrow keys move within a radio group. A group starts at a row with
// WS_GROUP and runs to the next such row, and an automatic radio button clears the others in its
// group. Inserting a WS_GROUP row in between would let two choices be checked at once.
constexpr DWORD kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kPassword = kEdit | ES_PASSWORD;
// The height given for a drop-down includes its opened list. A value of 80 therefore does not mean
// an 80-unit control, and a height cut to that of the closed box can leave no room for the list.
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// Unlike kDropList, this one lets the user type a text that is not in the list.
constexpr DWORD kDropDown = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
// A hidden static still has a window and a rectangle, so code can find it by id and place another
// window there. Moving a placeholder moves what is put over it.
constexpr DWORD kHidden = SS_LEFT;  // placeholders: no WS_VISIBLE
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;

// Pass the array itself: sizeof on a pointer would give a wrong count without an error. The
// definition ends without a semicolon, which the place of use supplies.
#define TEMPLATE(name, cx, cy, items) \
  const DLGTEMPLATEDATA name = {kPage, 0, 0, 0, cx, cy, "", "Trebuchet MS", 8, items, \
                                static_cast<int>(sizeof(items) / sizeof(items[0]))}

// 143: the profile list page.
const DLGITEMTEMPLATEDATA kProfileListItems[] = {
    {1127, "Static", "Profile List", kLabel, 0, 5, 2, 295, 10},
    {1024, "SysListView32", "",
     kVis | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 5, 13, 295,
     92},
    {1133, "Button", "Add", kPush, 0, 5, 110, 46, 14},
    {1134, "Button", "Edit", kPush, 0, 54, 110, 46, 14},
    {1135, "Button", "Delete", kPush, 0, 103, 110, 46, 14},
    {1136, "Button", "Apply", kPush, 0, 152, 110, 46, 14},
    {1147, "Button", "Import", kPush, 0, 201, 110, 46, 14},
    {1148, "Button", "Export", kPush, 0, 250, 110, 46, 14},
    {1128, "Static", "Profile Name", kLabel, 0, 305, 4, 80, 10},
    {1129, "Static", "", kLabel, 0, 388, 4, 138, 10},
    {1130, "Static", "SSID", kLabel, 0, 305, 15, 80, 10},
    {1131, "Static", "", kLabel, 0, 388, 15, 138, 10},
    {1036, "Static", "Network Type", kLabel, 0, 305, 26, 80, 10},
    {1037, "Static", "", kLabel, 0, 388, 26, 138, 10},
    {1074, "Static", "Authentication", kLabel, 0, 305, 37, 80, 10},
    {1076, "Static", "", kLabel, 0, 388, 37, 138, 10},
    {1075, "Static", "Encryption", kLabel, 0, 305, 48, 80, 10},
    {1077, "Static", "", kLabel, 0, 388, 48, 138, 10},
    {1139, "Static", "Use 802.1x", kLabel, 0, 305, 59, 80, 10},
    {1140, "Static", "", kLabel, 0, 388, 59, 138, 10},
    {1030, "Static", "Channel", kLabel, 0, 305, 70, 80, 10},
    {1031, "Static", "", kLabel, 0, 388, 70, 138, 10},
    {1137, "Static", "Power Save Mode", kLabel, 0, 305, 81, 80, 10},
    {1138, "Static", "", kLabel, 0, 388, 81, 138, 10},
    {1141, "Static", "Tx Power", kLabel, 0, 305, 92, 80, 10},
    {1142, "Static", "", kLabel, 0, 388, 92, 138, 10},
    {1143, "Static", "RTS Threshold", kLabel, 0, 305, 103, 80, 10},
    {1144, "Static", "", kLabel, 0, 388, 103, 138, 10},
    {1145, "Static", "Fragment Threshold", kLabel, 0, 305, 114, 80, 10},
    {1146, "Static", "", kLabel, 0, 388, 114, 138, 10},
};
// The list has LVS_OWNERDATA, so it stores no rows; it is given a row count and asks its parent
// for texts as it draws. SysListView32 is a common-controls class and must be registered before
// the page is created, or creation fails. The details at the right step by 11 units, from 4 to
// 114, and the last row ends at 124, level with the buttons.
TEMPLATE(kProfileList, 529, 130, kProfileListItems);

// 179: the profile editor; 1330 to 1333 mark the tab buttons, 1329 the page
// area.
const DLGITEMTEMPLATEDATA kEditorItems[] = {
    {1330, "Static", "", kHidden, 0, 14, 5, 78, 12},
    {1331, "Static", "", kHidden, 0, 92, 5, 78, 12},
    {1332, "Static", "", kHidden, 0, 170, 5, 78, 12},
    {1333, "Static", "", kHidden, 0, 248, 5, 78, 12},
    {1329, "Static", "I'm TAB size.", kHidden, 0, 14, 17, 502, 115},
    {1144, "Button", "OK", kPush, 0, 195, 134, 66, 13},
    {1145, "Button", "Cancel", kPush, 0, 267, 134, 66, 13},
};
// The four slots join up, 14, 92, 170 and 248, each 78 wide, and end at 5 + 12 = 17, where the
// page area starts. That area is 502 x 115, the size of the tab templates below. It ends at 132,
// two units above OK and Cancel.
TEMPLATE(kEditor, 529, 150, kEditorItems);

// 181: the security editor panel.
const DLGITEMTEMPLATEDATA kSecurityEditorItems[] = {
    {1331, "Static", "", kHidden, 0, 14, 5, 78, 12},
    {1332, "Static", "", kHidden, 0, 92, 5, 78, 12},
    {1333, "Static", "", kHidden, 0, 170, 5, 78, 12},
    {1329, "Static", "", kHidden, 0, 14, 17, 502, 117},
    {1144, "Button", "OK", kPush, 0, 195, 134, 66, 13},
    {1145, "Button", "Cancel", kPush, 0, 267, 134, 66, 13},
};
// One slot fewer than the profile editor: 1330 is absent and 1331 moves to the left edge, so a
// slot id does not imply a position. The area ends at 17 + 117 = 134, exactly where the buttons
// begin, so any more height would run into them.
TEMPLATE(kSecurityEditor, 529, 150, kSecurityEditorItems);

// 244: System Config tab.
const DLGITEMTEMPLATEDATA kSystemConfigItems[] = {
    {1128, "Static", "Profile Name", kLabel, 0, 8, 6, 70, 10},
    {1151, "Edit", "", kEdit, 0, 80, 4, 130, 12},
    {1130, "Static", "SSID", kLabel, 0, 8, 22, 70, 10},
    {1241, "ComboBox", "", kDropDown, 0, 80, 20, 130, 80},
    {1137, "Static", "Power Save Mode", kLabel, 0, 8, 38, 70, 10},
    {1152, "Button", "", kRadio | WS_GROUP, 0, 80, 38, 10, 10},
    {1325, "Static", "CAM", kLabel, 0, 92, 38, 40, 10},
    {1153, "Button", "", kRadio, 0, 140, 38, 10, 10},
    {1326, "Static", "PSM", kLabel, 0, 152, 38, 40, 10},
    {1036, "Static", "Network Type", kLabel, 0, 8, 54, 70, 10},
    {1154, "Button", "Infrastructure", kPush, 0, 80, 52, 90, 13},
    {1141, "Static", "Tx Power", kLabel, 0, 8, 70, 70, 10},
    {1142, "Button", "Auto", kPush, 0, 80, 68, 90, 13},
    {1156, "Static", "Preamble", kLabel, 0, 8, 86, 70, 10},
    {1143, "Button", "Auto", kPush, 0, 80, 84, 90, 13},
    {1030, "Static", "Channel", kLabel, 0, 8, 102, 70, 10},
    {1168, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 80, 100, 60, 80},
    {1157, "Button", "", kCheck, 0, 230, 6, 10, 10},
    {1323, "Static", "RTS Threshold", kLabel, 0, 242, 6, 90, 10},
    {1163, "Static", "0", kLabel, 0, 230, 22, 20, 10},
    {1159, "msctls_trackbar32", "", kVis | WS_TABSTOP | TBS_HORZ, 0, 250, 20, 150, 14},
    {1164, "Static", "2347", kLabel, 0, 402, 22, 25, 10},
    {1161, "Edit", "2347", kEdit, 0, 430, 20, 40, 12},
    {1158, "Button", "", kCheck, 0, 230, 42, 10, 10},
    {1324, "Static", "Fragment Threshold", kLabel, 0, 242, 42, 90, 10},
    {1165, "Static", "256", kLabel, 0, 230, 58, 20, 10},
    {1160, "msctls_trackbar32", "", kVis | WS_TABSTOP | TBS_HORZ, 0, 250, 56, 150, 14},
    {1166, "Static", "2346", kLabel, 0, 402, 58, 25, 10},
    {1162, "Edit", "2346", kEdit, 0, 430, 56, 40, 12},
    {1167, "Button", "", kCheck, 0, 230, 80, 10, 10},
    {1327, "Static", "Diagnostic", kLabel, 0, 242, 80, 120, 10},
    {1169, "Edit", "", WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED, 0, 370, 78, 100, 12},
};
// The channel list 1168 and the edit 1169 start hidden, the latter disabled too, though their
// neighbours are visible. A template cannot carry a slider's range, and a new trackbar runs from 0
// to 100, so code has to set the ranges the labels announce, 0 to 2347 and 256 to 2346. The id
// 1163 is the label "0" here and also IDC_TAB_SYSCONFIG, a button on the tab dialog; search in the
// right parent.
TEMPLATE(kSystemConfig, 502, 115, kSystemConfigItems);

// 182: Authentication and encryption tab.
const DLGITEMTEMPLATEDATA kAuthEncryItems[] = {
    {1074, "Static", "Authentication Type", kLabel, 0, 8, 6, 75, 10},
    {1076, "Button", "Open", kPush, 0, 85, 4, 80, 13},
    {1075, "Static", "Encryption", kLabel, 0, 175, 6, 55, 10},
    {1077, "Button", "None", kPush, 0, 232, 4, 80, 13},
    {1078, "Button", "", kCheck, 0, 325, 6, 10, 10},
    {1316, "Static", "Use 802.1x", kLabel, 0, 337, 6, 60, 10},
    {1080, "Static", "WPA Preshared Key", kLabel, 0, 8, 24, 75, 10},
    {1082, "Edit", "", kPassword, 0, 85, 22, 227, 12},
    {1068, "Button", "ASCII", kPush, 0, 318, 21, 50, 13},
    {1081, "Static", "Wep Key", kLabel, 0, 8, 40, 460, 10},
    {1083, "Button", "", kRadio | WS_GROUP, 0, 8, 54, 10, 10},
    {1317, "Static", "Key #1", kLabel, 0, 20, 54, 40, 10},
    {1079, "Button", "Hexadecimal", kPush, 0, 62, 52, 60, 13},
    {1090, "Edit", "", kPassword, 0, 126, 52, 186, 12},
    {1084, "Button", "", kRadio, 0, 8, 70, 10, 10},
    {1318, "Static", "Key #2", kLabel, 0, 20, 70, 40, 10},
    {1087, "Button", "Hexadecimal", kPush, 0, 62, 68, 60, 13},
    {1091, "Edit", "", kPassword, 0, 126, 68, 186, 12},
    {1085, "Button", "", kRadio, 0, 8, 86, 10, 10},
    {1319, "Static", "Key #3", kLabel, 0, 20, 86, 40, 10},
    {1088, "Button", "Hexadecimal", kPush, 0, 62, 84, 60, 13},
    {1092, "Edit", "", kPassword, 0, 126, 84, 186, 12},
    {1086, "Button", "", kRadio, 0, 8, 102, 10, 10},
    {1320, "Static", "Key #4", kLabel, 0, 20, 102, 40, 10},
    {1089, "Button", "Hexadecimal", kPush, 0, 62, 100, 60, 13},
    {1093, "Edit", "", kPassword, 0, 126, 100, 186, 12},
    {3241, "Button", "", kCheck, 0, 325, 24, 10, 10},
    {1251, "Static", "Show Password", kLabel, 0, 337, 24, 80, 10},
    {1157, "Static", "Identity", kLabel, 0, 8, 24, 75, 10},
    {1130, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 85, 22, 150, 12},
    {1158, "Static", "Password", kLabel, 0, 8, 40, 75, 10},
    {1131, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 0, 85, 38, 150, 12},
    {3159, "Static", "Domain Name", kLabel, 0, 8, 56, 75, 10},
    {3143, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 85, 54, 150, 12},
    {3219, "Button", "", BS_AUTORADIOBUTTON | WS_GROUP, 0, 250, 40, 10, 10},
    {1256, "Static", "WEP", SS_LEFT, 0, 262, 40, 60, 10},
    {3067, "Button", "", BS_AUTORADIOBUTTON, 0, 250, 56, 10, 10},
    {1257, "Static", "WPA-TKIP", SS_LEFT, 0, 262, 56, 60, 10},
    {3220, "Button", "", BS_AUTORADIOBUTTON, 0, 250, 72, 10, 10},
    {1258, "Static", "WPA2-AES", SS_LEFT, 0, 262, 72, 60, 10},
};
// Two sets of controls share the lower left: the key fields and the Identity, Password and Domain
// Name rows, with 1080 and 1157 both at 8, 24. Which set is seen has to be settled at run time. In
// the key rows, radio buttons and edits can be reached by index (key 3 is 1083 + 2 = 1085 and 1090
// + 2 = 1092), but the format buttons are 1079, 1087, 1088 and 1089, so key 1 breaks the run. The
// cipher radio buttons form a second group, starting at 3219.
TEMPLATE(kAuthEncry, 502, 115, kAuthEncryItems);

// 183: 802.1X tab; 1337, 1333, 1334, 1335 mark the sub-tab slots, 1332 the
// sub-page tab dialog and 1329 its page area.
const DLGITEMTEMPLATEDATA k8021XItems[] = {
    {1095, "Static", "EAP Method", kLabel, 0, 8, 4, 62, 10},
    {1094, "Button", "PEAP", kPush, 0, 70, 2, 90, 13},
    {1096, "Static", "Tunnel Authentication", kLabel, 0, 170, 4, 80, 10},
    {1098, "Button", "EAP-MSCHAP v2", kPush, 0, 252, 2, 110, 13},
    {1143, "Button", "", kCheck, 0, 372, 4, 10, 10},
    {1327, "Static", "Session Resumption", kLabel, 0, 384, 4, 100, 10},
    {1332, "Static", "", kHidden, 0, 0, 17, 502, 98},
    {1337, "Static", "", kHidden, 0, 8, 17, 90, 12},
    {1333, "Static", "", kHidden, 0, 98, 17, 90, 12},
    {1334, "Static", "", kHidden, 0, 188, 17, 90, 12},
    {1335, "Static", "", kHidden, 0, 278, 17, 90, 12},
    {1339, "Static", "", kHidden, 0, 368, 17, 90, 12},
    {1329, "Static", "", kHidden, 0, 8, 29, 486, 84},
};
// The leftmost slot is 1337, not 1333, so slot order is not id order; 1339 marks a fifth place at
// the right. Slots end at 17 + 12 = 29, where the 486 x 84 sub-page area begins. In the editors
// 1332 is a tab slot, but here it bounds the whole sub-tab dialog.
TEMPLATE(k8021X, 502, 115, k8021XItems);

// 236: credentials sub-page.
const DLGITEMTEMPLATEDATA kNamePasswordItems[] = {
    {1106, "Static", "ID \\ PASSWORD", kLabel, 0, 4, 2, 220, 10},
    {1146, "Static", "Identity", kLabel, 0, 8, 14, 60, 10},
    {1102, "Edit", "", kEdit, 0, 70, 12, 140, 12},
    {1099, "Static", "Password", kLabel, 0, 8, 28, 60, 10},
    {1104, "Edit", "", kPassword, 0, 70, 26, 140, 12},
    {3159, "Static", "Domain Name", WS_VISIBLE | SS_LEFT | WS_DISABLED, 0, 8, 42, 60, 10},
    {4265, "Edit", "", kEdit | WS_DISABLED, 0, 70, 40, 140, 12},
    {1147, "Static", "Tunnel ID \\ Password", kLabel, 0, 230, 2, 220, 10},
    {1100, "Static", "Tunnel ID", kLabel, 0, 232, 14, 64, 10},
    {1103, "Edit", "", kEdit, 0, 296, 12, 140, 12},
    {1101, "Static", "Tunnel Password", kLabel, 0, 232, 28, 64, 10},
    {1105, "Edit", "", kPassword, 0, 296, 26, 140, 12},
    {3241, "Button", "", kCheck, 0, 234, 44, 10, 10},
    {1251, "Static", "Show Password", kLabel, 0, 246, 44, 80, 10},
    {1148, "Static", "Password Mode", kLabel, 0, 8, 58, 70, 10},
    {1149, "Button", "Soft Token", kRadio | WS_GROUP, 0, 8, 70, 80, 10},
    {1150, "Button", "Static Password", kRadio, 0, 95, 70, 80, 10},
    {1151, "Button", "Windows Logon", kRadio, 0, 182, 70, 80, 10},
    {1152, "Button", "Prompt User", kRadio, 0, 269, 70, 80, 10},
};
// The domain label and edit start disabled and need enabling together. The tunnel and domain
// fields have the same ids as in the credential prompt of MainDialogs.cpp. ES_PASSWORD counts when
// the edit is created; to reveal or mask the text later, code has to change the password character
// with EM_SETPASSWORDCHAR.
TEMPLATE(kNamePassword, 486, 84, kNamePasswordItems);

// 275: EAP-FAST sub-page (never shown; it holds four values).
const DLGITEMTEMPLATEDATA kEapFastItems[] = {
    {3141, "Button", "", kCheck, 0, 8, 6, 10, 10},
    {1291, "Static", "Allow unauthenticated provision mode", kLabel, 0, 20, 6, 200, 10},
    {3138, "Button", "", kCheck, 0, 8, 20, 10, 10},
    {1292, "Static", "Use protected authentication credential", kLabel, 0, 20, 20, 200, 10},
    {1342, "Button", "EAP-MSCHAP v2", kPush, 0, 230, 4, 100, 13},
    {1293, "Static", "", kLabel, 0, 20, 36, 300, 10},
    {3139, "Button", "Import", kPush, 0, 330, 34, 50, 13},
    {3140, "Button", "Remove", kPush, 0, 384, 34, 50, 13},
};
// Staying hidden does not make its rows removable: code that looks up a deleted control by id gets
// a null window.
TEMPLATE(kEapFast, 486, 84, kEapFastItems);

// 237: client certificate sub-page.
const DLGITEMTEMPLATEDATA kClientCertItems[] = {
    {1141, "Button", "", kCheck, 0, 8, 4, 10, 10},
    {1318, "Static", "Use Client certificate", kLabel, 0, 20, 4, 150, 10},
    {1115, "ComboBox", "", kDropList, 0, 8, 16, 300, 80},
    {1107, "Static", "Issued to :", kRight, 0, 8, 32, 60, 10},
    {1120, "Static", "", kLabel, 0, 72, 32, 240, 10},
    {1108, "Static", "Issued by :", kRight, 0, 8, 43, 60, 10},
    {1121, "Static", "", kLabel, 0, 72, 43, 240, 10},
    {1109, "Static", "Expired on :", kRight, 0, 8, 54, 60, 10},
    {1122, "Static", "", kLabel, 0, 72, 54, 240, 10},
    {1110, "Static", "Friendly name :", kRight, 0, 8, 65, 60, 10},
    {1123, "Static", "", kLabel, 0, 72, 65, 240, 10},
    {1343, "Button", "", kRadio | WS_GROUP, 0, 320, 20, 10, 10},
    {1344, "Static", "Use certificate on this computer", kLabel, 0, 332, 20, 150, 10},
    {1346, "Button", "", kRadio, 0, 320, 34, 10, 10},
    {1345, "Static", "Use my smart card", kLabel, 0, 332, 34, 150, 10},
};
// Each value field has its label's id plus 13, as 1107 and 1120 or 1110 and 1123, and the WAPI
// certificate pages follow the same pairing. The radio buttons are 1343 and 1346, with their
// labels 1344 and 1345 between, so the choice cannot be computed as an offset from the first id.
TEMPLATE(kClientCert, 486, 84, kClientCertItems);

// 238: server certificate sub-page.
const DLGITEMTEMPLATEDATA kServerCertItems[] = {
    {1142, "Button", "", kCheck, 0, 8, 4, 10, 10},
    {1319, "Static", "Verify Server Certificate", kLabel, 0, 20, 4, 150, 10},
    {1112, "ComboBox", "", kDropList, 0, 8, 16, 300, 80},
    {1116, "Button", "", kCheck, 0, 320, 4, 10, 10},
    {1320, "Static", "Allow intermediate certificates", kLabel, 0, 332, 4, 150, 10},
    {1118, "Button", "", kRadio | WS_GROUP, 0, 320, 20, 10, 10},
    {1321, "Static", "Server name must match", kLabel, 0, 332, 20, 150, 10},
    {1119, "Button", "", kRadio, 0, 320, 34, 10, 10},
    {1322, "Static", "Domain name must end in specified name", kLabel, 0, 332, 34, 150, 10},
    {1117, "Static", "Server name :", kLabel, 0, 8, 34, 60, 10},
    {1111, "Edit", "", kEdit, 0, 72, 32, 236, 12},
};
// A template cannot check a button, so both name-matching choices, 1118 and 1119, start clear
// until code sets one.
TEMPLATE(kServerCert, 486, 84, kServerCertItems);

// 312: per-profile single-sign-on sub-page.
const DLGITEMTEMPLATEDATA kProfileSsoItems[] = {
    {1330, "Button", "", kCheck, 0, 8, 6, 10, 10},
    {1331, "Static", "Enable SSO", kLabel, 0, 20, 6, 150, 10},
    {1350, "Button", "", kCheck, 0, 8, 20, 10, 10},
    {1332, "Static", "Allow machine authentication", kLabel, 0, 20, 20, 150, 10},
    {1351, "Static", "Logon type", kLabel, 0, 8, 36, 200, 10},
    {1347, "Button", "Pre-logon", kRadio | WS_GROUP, 0, 8, 48, 90, 10},
    {1348, "Button", "Post-logon", kRadio, 0, 100, 48, 90, 10},
};
// Ids 1330 and 1331 have the same role as on the single-sign-on page 2300, but 1332 is a label
// here and a radio button there, and 1347 and 1348 are radio buttons here. Shared code must not
// assume one meaning.
TEMPLATE(kProfileSso, 486, 84, kProfileSsoItems);

// 3241: WAPI tab.
const DLGITEMTEMPLATEDATA kWapiItems[] = {
    {1347, "Static", "", kHidden, 0, 18, 9, 100, 14},
    {1348, "Static", "", kHidden, 0, 117, 9, 100, 14},
    {1332, "Static", "", kHidden, 0, 18, 8, 462, 104},
    {1329, "Static", "", kHidden, 0, 18, 24, 462, 80},
};
// With nothing but placeholders in it, the tab looks blank until its buttons and sub-pages are
// created over them. The area 1329 is 462 x 80, the size of both certificate templates below.
TEMPLATE(kWapi, 502, 115, kWapiItems);

// 3247 and 3250: the WAPI certificate sub-pages.
const DLGITEMTEMPLATEDATA kUserCertItems[] = {
    {1349, "Static", "Use user certificate", kLabel, 0, 59, 9, 100, 10},
    {1358, "Edit", "", kEdit | ES_READONLY, 0, 161, 7, 220, 12},
    {1356, "Button", "Browse", kPush, 0, 386, 6, 39, 15},
    {1107, "Static", "Issued to :", kRight, 0, 59, 28, 100, 10},
    {1120, "Static", "", kLabel, 0, 161, 28, 260, 10},
    {1108, "Static", "Issued by :", kRight, 0, 59, 42, 100, 10},
    {1121, "Static", "", kLabel, 0, 161, 42, 260, 10},
    {1109, "Static", "Expired on :", kRight, 0, 59, 56, 100, 10},
    {1122, "Static", "", kLabel, 0, 161, 56, 260, 10},
};
// The file edit is read-only: the user can select and copy its text but not type, so its contents
// come from code.
TEMPLATE(kUserCert, 462, 80, kUserCertItems);
// Same geometry as the user certificate, and the same ids for Browse and the certificate details.
// The label and edit of the first row differ, 1351 and 1359 instead of 1349 and 1358, so common
// code needs the edit's id as a parameter.
const DLGITEMTEMPLATEDATA kAsCertItems[] = {
    {1351, "Static", "Use AS certificate", kLabel, 0, 59, 9, 100, 10},
    {1359, "Edit", "", kEdit | ES_READONLY, 0, 161, 7, 220, 12},
    {1356, "Button", "Browse", kPush, 0, 386, 6, 39, 15},
    {1107, "Static", "Issued to :", kRight, 0, 59, 28, 100, 10},
    {1120, "Static", "", kLabel, 0, 161, 28, 260, 10},
    {1108, "Static", "Issued by :", kRight, 0, 59, 42, 100, 10},
    {1121, "Static", "", kLabel, 0, 161, 42, 260, 10},
    {1109, "Static", "Expired on :", kRight, 0, 59, 56, 100, 10},
    {1122, "Static", "", kLabel, 0, 161, 56, 260, 10},
};
TEMPLATE(kAsCert, 462, 80, kAsCertItems);

// 2300: single-sign-on page.
const DLGITEMTEMPLATEDATA kSsoItems[] = {
    {1330, "Button", "", kCheck, 0, 8, 6, 10, 10},
    {1331, "Static", "Enable SSO Feature", kLabel, 0, 20, 6, 200, 10},
    {1332, "Button", "", kRadio | WS_GROUP, 0, 8, 20, 10, 10},
    {1335, "Static", "Use the username and password in winlogon", kLabel, 0, 20, 20, 230, 10},
    {1333, "Button", "", kRadio, 0, 8, 32, 10, 10},
    {1336, "Static", "Use the username and password in profile", kLabel, 0, 20, 32, 230, 10},
    {1334, "Button", "", kRadio, 0, 8, 44, 10, 10},
    {1337, "Static", "Prompt the usename and password dialog", kLabel, 0, 20, 44, 230, 10},
    {1338, "Button", "Profile List ( Only support LEAP or EAP-FAST authentication )", kGroup, 0, 4, 58, 256, 62},
    {1339, "Static", "Select Profile :", kLabel, 0, 8, 74, 60, 10},
    {1340, "ComboBox", "", kDropList, 0, 70, 72, 150, 80},
    {1136, "Button", "APPLY", kPush, 0, 8, 100, 60, 14},
    {1341, "Button", "Information of selected profile", kGroup, 0, 266, 4, 258, 60},
    {1342, "Static", "Profile Name :", kLabel, 0, 274, 20, 70, 10},
    {1345, "Static", "", kLabel, 0, 346, 20, 170, 10},
    {1343, "Static", "SSID :", kLabel, 0, 274, 34, 70, 10},
    {1346, "Static", "", kLabel, 0, 346, 34, 170, 10},
    {1344, "Static", "Authentication :", kLabel, 0, 274, 48, 70, 10},
    {1347, "Static", "", kLabel, 0, 346, 48, 170, 10},
};
// The three radio buttons form one group, since 1332 has WS_GROUP and no later row does. The
// profile list opens past the page's lower edge, 72 + 80 = 152 against 130, which is harmless
// because the opened list is a window of its own.
TEMPLATE(kSso, 529, 130, kSsoItems);

// 3244 and 3248: the import and export panels.
const DLGITEMTEMPLATEDATA kImportItems[] = {
    {1349, "Static", "File Name", kLabel, 0, 20, 30, 80, 10},
    {1350, "Edit", "", kEdit, 0, 105, 28, 250, 12},
    {1146, "Button", "Browse", kPush, 0, 360, 27, 50, 14},
    {1144, "Button", "OK", kPush, 0, 195, 134, 66, 13},
    {1145, "Button", "Cancel", kPush, 0, 267, 134, 66, 13},
};
// OK and Cancel have the ids and places they have in both editors, 1144 at 195, 134 and 1145 at
// 267, 134, so helpers that look for these ids fit this panel too.
TEMPLATE(kImport, 529, 150, kImportItems);
const DLGITEMTEMPLATEDATA kExportItems[] = {
    {1347, "Static", "Directory", kLabel, 0, 20, 30, 80, 10},
    {1348, "Edit", "", kEdit, 0, 105, 28, 250, 12},
    {1146, "Button", "Browse", kPush, 0, 360, 27, 50, 14},
    {1071, "Static", "File Name", kLabel, 0, 20, 48, 80, 10},
    {1069, "Edit", "", kEdit, 0, 105, 46, 250, 12},
    {1144, "Button", "OK", kPush, 0, 195, 134, 66, 13},
    {1145, "Button", "Cancel", kPush, 0, 267, 134, 66, 13},
};
// Directory and file name are separate edits, 1348 and 1069, where the import panel has one edit,
// 1350. A full path has to be joined from the two.
TEMPLATE(kExport, 529, 150, kExportItems);

// 165: PEAP prompt panel.
const DLGITEMTEMPLATEDATA kPeapItems[] = {
    {3280, "Static", "", kLabel, 0, 20, 8, 400, 10},
    {3279, "Static", "Identity", kLabel, 0, 20, 30, 80, 10},
    {3135, "Edit", "", kEdit, 0, 105, 28, 160, 12},
    {1101, "Static", "Password", kLabel, 0, 20, 48, 80, 10},
    {1105, "Edit", "", kPassword, 0, 105, 46, 160, 12},
    {1144, "Button", "OK", kPush, 0, 195, 134, 66, 13},
};
// Has OK but no Cancel, so a lookup of 1145 finds nothing here. The password edit is 1105, an id
// the credential sub-page gives to its tunnel password.
TEMPLATE(kPeap, 529, 150, kPeapItems);

#undef TEMPLATE

// Menus; the captions are replaced from the language table.
#define POPUP(name, items)                                                                        \
  const MENUITEMDATA name##Popup[] = {{MF_POPUP, 0, "Menu", items,                                \
                                       static_cast<int>(sizeof(items) / sizeof(items[0]))}};    \
  const MENUTEMPLATEDATA name = {name##Popup, 1}

// Ids run against the menu order: Ad hoc comes first but has the higher one. Go by id, not by
// position.
const MENUITEMDATA kNetworkTypeItems[] = {{MF_STRING, 32878, "Ad hoc"}, {MF_STRING, 32877, "Infrastructure"}};
// Creates two objects, the popup entry and the menu around it. To show it, take the submenu at
// position 0.
POPUP(kNetworkTypeMenu, kNetworkTypeItems);
// 100% has the id 32891, outside the run of the others, so subtracting 32881 does not give the
// position: 75% is 32882, offset 1, yet stands third.
const MENUITEMDATA kTxPowerItems[] = {{MF_STRING, 32881, "Auto"}, {MF_STRING, 32891, "100%"},
                                      {MF_STRING, 32882, "75%"},  {MF_STRING, 32883, "50%"},
                                      {MF_STRING, 32884, "25%"},  {MF_STRING, 32885, "10%"},
                                      {MF_STRING, 32886, "Lowest"}};
POPUP(kTxPowerMenu, kTxPowerItems);
const MENUITEMDATA kPreambleItems[] = {{MF_STRING, 32879, "Auto"}, {MF_STRING, 32880, "Long"}};
POPUP(kPreambleMenu, kPreambleItems);
// The WAPI variant repeats the seven plain entries in the same order with the same ids and puts
// its two extra ones last. One handler can therefore serve both menus, and a change to a common
// entry has to be made in both lists.
const MENUITEMDATA kAuthWapiItems[] = {
    {MF_STRING, 32776, "Open"},     {MF_STRING, 32785, "Shared"},   {MF_STRING, 32803, "WPA"},
    {MF_STRING, 32804, "WPA-PSK"},  {MF_STRING, 32805, "WPA2"},     {MF_STRING, 32806, "WPA2-PSK"},
    {MF_STRING, 32895, "CCKM"},     {MF_STRING, 32890, "WAPI-PSK"}, {MF_STRING, 32904, "WAPI-CERT"}};
POPUP(kAuthWapiMenu, kAuthWapiItems);
const MENUITEMDATA kAuthItems[] = {{MF_STRING, 32776, "Open"},    {MF_STRING, 32785, "Shared"},
                                   {MF_STRING, 32803, "WPA"},     {MF_STRING, 32804, "WPA-PSK"},
                                   {MF_STRING, 32805, "WPA2"},    {MF_STRING, 32806, "WPA2-PSK"},
                                   {MF_STRING, 32895, "CCKM"}};
POPUP(kAuthMenu, kAuthItems);
// SMS4 is appended at the end, so the first six positions and ids agree with the plain cipher menu
// that follows.
const MENUITEMDATA kCipherWapiItems[] = {{MF_STRING, 32812, "None"},      {MF_STRING, 32813, "WEP"},
                                         {MF_STRING, 32814, "TKIP"},      {MF_STRING, 32815, "AES"},
                                         {MF_STRING, 32900, "TKIP (MFP)"}, {MF_STRING, 32901, "AES (MFP)"},
                                         {MF_STRING, 32894, "SMS4"}};
POPUP(kCipherWapiMenu, kCipherWapiItems);
const MENUITEMDATA kCipherItems[] = {{MF_STRING, 32812, "None"},       {MF_STRING, 32813, "WEP"},
                                     {MF_STRING, 32814, "TKIP"},       {MF_STRING, 32815, "AES"},
                                     {MF_STRING, 32900, "TKIP (MFP)"}, {MF_STRING, 32901, "AES (MFP)"}};
POPUP(kCipherMenu, kCipherItems);
// The key menus have consecutive pairs of ids: for key n, Hexadecimal is 32842 + 2 x (n - 1) and
// ASCII one more. Key 3 gives 32846 and 32847. Separate ids let a handler tell which key's format
// was changed.
const MENUITEMDATA kKey1Items[] = {{MF_STRING, 32842, "Hexadecimal"}, {MF_STRING, 32843, "ASCII"}};
POPUP(kKey1Menu, kKey1Items);
const MENUITEMDATA kKey2Items[] = {{MF_STRING, 32844, "Hexadecimal"}, {MF_STRING, 32845, "ASCII"}};
POPUP(kKey2Menu, kKey2Items);
const MENUITEMDATA kKey3Items[] = {{MF_STRING, 32846, "Hexadecimal"}, {MF_STRING, 32847, "ASCII"}};
POPUP(kKey3Menu, kKey3Items);
const MENUITEMDATA kKey4Items[] = {{MF_STRING, 32848, "Hexadecimal"}, {MF_STRING, 32849, "ASCII"}};
POPUP(kKey4Menu, kKey4Items);
// ASCII comes first here and has the higher id, the reverse of the WEP key menus, so their
// arithmetic does not carry over.
const MENUITEMDATA kPskItems[] = {{MF_STRING, 32913, "ASCII"}, {MF_STRING, 32912, "Hexadecimal"}};
POPUP(kPskMenu, kPskItems);
const MENUITEMDATA kPeapTunnelItems[] = {{MF_STRING, 32853, "EAP-MSCHAP v2"},
                                         {MF_STRING, 32854, "EAP-TLS / Smart Card"},
                                         {MF_STRING, 32855, "Generic Token Card"}};
POPUP(kPeapTunnelMenu, kPeapTunnelItems);
// Ids are neither in menu order nor without gaps: 32859 stands before 32857, and 32858 is not used
// here.
const MENUITEMDATA kTtlsTunnelItems[] = {{MF_STRING, 32856, "CHAP"},  {MF_STRING, 32859, "MS-CHAP"},
                                         {MF_STRING, 32857, "MS-CHAP-V2"}, {MF_STRING, 32860, "PAP"},
                                         {MF_STRING, 32861, "EAP-MD5"}};
POPUP(kTtlsTunnelMenu, kTtlsTunnelItems);
// LEAP has the id 32894, which is SMS4 in the WAPI cipher menu. The two commands must be handled
// by the window that opened the respective menu.
const MENUITEMDATA kEapMethodItems[] = {{MF_STRING, 32850, "PEAP"},
                                        {MF_STRING, 32851, "TLS / Smart Card"},
                                        {MF_STRING, 32887, "EAP-FAST"},
                                        {MF_STRING, 32894, "LEAP"}};
POPUP(kEapMethodMenu, kEapMethodItems);

#undef POPUP

// MainDialogs.cpp has a struct of this name too; the unnamed namespaces keep them apart.
struct Entry {
  WORD id;
  const DLGTEMPLATEDATA* tmpl;
};
// Seven of these ids, 143, 165, 179, 181, 2300, 3244 and 3248, are also in the main window's table
// with empty templates. These entries have to be registered after those to take effect.
const Entry kDialogs[] = {
    {143, &kProfileList}, {179, &kEditor},      {181, &kSecurityEditor}, {244, &kSystemConfig},
    {182, &kAuthEncry},   {183, &k8021X},       {236, &kNamePassword},   {275, &kEapFast},
    {237, &kClientCert},  {238, &kServerCert},  {312, &kProfileSso},     {3241, &kWapi},
    {3247, &kUserCert},   {3250, &kAsCert},     {2300, &kSso},           {3244, &kImport},
    {3248, &kExport},     {165, &kPeap},
};

struct MenuEntry {
  WORD id;
  const MENUTEMPLATEDATA* tmpl;
};
// Keys 1 to 4 use the menu ids 232 to 235, so key n has 231 + n. The WAPI and plain variants have
// separate ids, and the choice between them is made when the menu is loaded.
const MenuEntry kMenus[] = {
    {IDM_NETWORK_TYPE, &kNetworkTypeMenu}, {IDM_TX_POWER, &kTxPowerMenu},   {IDM_PREAMBLE, &kPreambleMenu},
    {IDM_AUTH_WAPI, &kAuthWapiMenu},       {IDM_AUTH, &kAuthMenu},          {IDM_CIPHER_WAPI, &kCipherWapiMenu},
    {IDM_CIPHER, &kCipherMenu},            {232, &kKey1Menu},               {233, &kKey2Menu},
    {234, &kKey3Menu},                     {235, &kKey4Menu},               {IDM_PSK_FORMAT, &kPskMenu},
    {IDM_PEAP_TUNNEL, &kPeapTunnelMenu},   {IDM_TTLS_TUNNEL, &kTtlsTunnelMenu}, {IDM_EAP_METHOD, &kEapMethodMenu},
};

}  // namespace

// Has no guard against repetition; RegisterMainWindowResources calls it under its own once-flag,
// after the empty pages. Call that function rather than this one, or the empty templates
// registered later would cover these.
void RegisterProfileDialogs() {
  for (const Entry& e : kDialogs) RegisterDialogTemplate(nullptr, e.id, e.tmpl);
  // Menus are registered through a separate call, so a menu and a dialog each need their own table
  // and cannot share one.
  for (const MenuEntry& e : kMenus) RegisterMenuTemplate(nullptr, e.id, e.tmpl);
}

}  // namespace corvina
