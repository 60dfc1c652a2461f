/*
 * Keeps the program's dialogs, icons, bitmaps and tray menus as constant tables and registers them
 * under their resource ids. A table of controls is joined to a template that adds size, caption,
 * font and item count, and RegisterBelvaneResources passes the address of that template on, filed
 * under the handle from BelvaneInstance. This has to happen before a dialog, page or menu is
 * looked up by one of these ids. The tables have static storage, so the registered addresses hold
 * until the program ends. Control ids repeat between dialogs and mean something only inside their
 * own.
 */
#include "softap/resources/BelvaneResources.h"

namespace belvane {

namespace {

// Never shown: the hidden monitor window owns the tray icon, the timers and
// the modal loop.
const DLGTEMPLATEDATA kHideDialog = {
    WS_POPUP | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 9, 9, "Korvel Wireless UI", "MS Sans Serif", 8, nullptr, 0,
};

// A row starts with the control's id and window class and ends with x, y, width and height in
// dialog units. Labels that code does not need to find have the id -1, which becomes 65535 as a
// WORD. A combo box's height includes its opened list, so the 80 here does not push the label at y
// 26 down. From there on, label and read-only edit repeat every 28 units: 26, 54, 82, 110.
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
// The style DS_SETFONT makes the font name and the size 8 count. Dialog units are derived from
// that font, so another font would rescale the whole dialog and not just its text. The item count
// is computed from the table, so a new row needs no second change here. The OK button ends at y
// 156, which leaves the same margin of 7 below it as at the sides.
const DLGTEMPLATEDATA kSelCardDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
    0, 0, 0, 240, 163, "Select wireless lan card", "MS Sans Serif", 8, kSelCardItems,
    static_cast<int>(sizeof kSelCardItems / sizeof kSelCardItems[0]),
};

// The user picks in combo box 1220, while edit 1221 is read-only and just displays the other
// adapter. Both ids also occur as plain labels on the About page. That does no harm, because a
// control is looked up within one given dialog, but it means that an id alone does not tell which
// control is meant.
const DLGITEMTEMPLATEDATA kIcsSelectItems[] = {
    {static_cast<WORD>(-1), "Static", "Wan Adapter Name : ", SS_LEFT | WS_VISIBLE, 0, 10, 10, 100, 8},
    {1220, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 10, 21, 220, 80},
    {static_cast<WORD>(-1), "Static", "Lan Adapter Name : ", SS_LEFT | WS_VISIBLE, 0, 10, 42, 100, 8},
    {1221, "Edit", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 0, 10, 53, 220, 14},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 95, 78, 50, 14},
};
// DS_CENTER lets the system place the dialog, which is why its position is given as 0, 0.
// WS_SYSMENU adds a close box, and Windows reports its use as IDCANCEL. The caller can therefore
// get a result other than IDOK, even though the dialog has no Cancel button.
const DLGTEMPLATEDATA kIcsSelectDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
    0, 0, 0, 240, 100, "ICS Select Wan Adapter", "MS Sans Serif", 8, kIcsSelectItems,
    static_cast<int>(sizeof kIcsSelectItems / sizeof kIcsSelectItems[0]),
};

// The line has a real id instead of -1, so code can find it and change its text while the dialog
// is open. In the adapter selection dialog the same number belongs to a combo box.
const DLGITEMTEMPLATEDATA kIcsProceedingItems[] = {
    {1220, "Static", "Internet Connection Sharing(ICS) is proceeding...", SS_CENTER | WS_VISIBLE, 0, 10, 14, 180, 10},
};
// There is neither a system menu nor a button here, so the code that opens this dialog also has to
// close it. Without DS_CENTER the position 0, 0 counts from the owner window, unless code moves
// the dialog. The item count is a plain 1 and has to be raised by hand when a row is added.
const DLGTEMPLATEDATA kIcsProceedingDialog = {
    WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 200, 38, "ICS Proceeding", "MS Sans Serif", 8,
    kIcsProceedingItems, 1,
};

// The pages: each template gives the page its size, its controls and a
// first caption that the sheet replaces with the language text.
const DLGITEMTEMPLATEDATA kMacTableItems[] = {
    {1106, "SysListView32", "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, 0, 7, 7, 266, 186},
};
// A list in report style shows nothing until code has inserted its columns, so they have to be
// there before the first entry. The list ends at y 173 and the button starts at 178; both end at x
// 273, which leaves a margin of 7 on a page 280 wide. The & makes C the button's access key, and a
// replacement text needs its own.
const DLGITEMTEMPLATEDATA kEventLogItems[] = {
    {1107, "SysListView32", "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, 0, 7, 7, 266, 166},
    {1108, "Button", "&CLEAR", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 213, 178, 60, 14},
};
// The ids are those CStatisticPage uses: labels 1178 to 1189 get their language text in
// OnInitDialog, and the right-aligned fields at x 205 take the numbers. Rows are 12 units apart.
// The row at y 28 lacks WS_VISIBLE: its number is still written on every tick but stays unseen
// until label 1180 and field 1075 are shown. The equals signs of the two RTS rows are controls of
// their own, so that they can be blanked together with their labels when the settings leave a row
// out.
const DLGITEMTEMPLATEDATA kStatisticsItems[] = {
    {1178, "Button", "Transmit Statistics", WS_VISIBLE | BS_GROUPBOX, 0, 7, 4, 266, 92},
    {1179, "Static", "Frames Transmitted Successfully ", WS_VISIBLE | SS_LEFT, 0, 13, 16, 180, 9},
    {1074, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 16, 62, 9},
    {1180, "Static", "Frames Transmitted Successfully  Without Retry(obsolete)", SS_LEFT, 0, 13, 28, 180, 9},
    {1075, "Static", "", SS_RIGHT, 0, 205, 28, 62, 9},
    {1181, "Static", "Frames Transmitted Successfully After Retry(s)", WS_VISIBLE | SS_LEFT, 0, 13, 40, 180, 9},
    {1076, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 40, 62, 9},
    {1182, "Static", "Frames Fail To Receive ACK After All Retries", WS_VISIBLE | SS_LEFT, 0, 13, 52, 180, 9},
    {1083, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 52, 62, 9},
    {1183, "Static", "RTS Frames Successfully Receive CTS", WS_VISIBLE | SS_LEFT, 0, 13, 64, 180, 9},
    {1227, "Static", "=", WS_VISIBLE | SS_LEFT, 0, 195, 64, 8, 9},
    {1082, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 64, 62, 9},
    {1184, "Static", "RTS Frames Fail To Receive CTS", WS_VISIBLE | SS_LEFT, 0, 13, 76, 180, 9},
    {1228, "Static", "=", WS_VISIBLE | SS_LEFT, 0, 195, 76, 8, 9},
    {1081, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 76, 62, 9},
    {1185, "Button", "Receive Statistics", WS_VISIBLE | BS_GROUPBOX, 0, 7, 100, 266, 68},
    {1186, "Static", "Frames Received Successfully ", WS_VISIBLE | SS_LEFT, 0, 13, 112, 180, 9},
    {1080, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 112, 62, 9},
    {1187, "Static", "Frames Received With CRC Error", WS_VISIBLE | SS_LEFT, 0, 13, 124, 180, 9},
    {1079, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 124, 62, 9},
    {1188, "Static", "Frames Dropped Due To Out-of-Resource", WS_VISIBLE | SS_LEFT, 0, 13, 136, 180, 9},
    {1078, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 136, 62, 9},
    {1189, "Static", "Duplicate Frames Received", WS_VISIBLE | SS_LEFT, 0, 13, 148, 180, 9},
    {1077, "Static", "", WS_VISIBLE | SS_RIGHT, 0, 205, 148, 62, 9},
    {1084, "Button", "&RESET COUNTERS", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 193, 176, 80, 14},
};
// Edit 1166 and buttons 1164 and 1165 are created hidden at 0, 0, so code has to place them as
// well as show them before they can be used. LBS_NOTIFY is what makes the list box report double
// clicks to its parent; without it a double-click handler would stay silent. Ids 1135 to 1138,
// 1157, 1164 to 1166 and 1191 return in kWdsItems for the same kind of control, so the two tables
// should be kept in step.
const DLGITEMTEMPLATEDATA kAccessControlItems[] = {
    {1195, "Static", "Access Control Policy", WS_VISIBLE | SS_LEFT, 0, 7, 9, 90, 9},
    {1132, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 100, 7, 120, 60},
    {1191, "Static", "MAC Address", WS_VISIBLE | SS_LEFT, 0, 7, 27, 90, 9},
    {1135, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 100, 25, 90, 13},
    {1136, "Button", "ADD", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 25, 50, 13},
    {1196, "Static", "Access Control List", WS_VISIBLE | SS_LEFT, 0, 7, 45, 90, 9},
    {1139, "ListBox", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 7, 56, 183, 120},
    {1137, "Button", "DELETE", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 56, 70, 13},
    {1138, "Button", "REMOVE ALL", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 73, 70, 13},
    {1166, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 60, 12},
    {1164, "Button", "MODIFY", WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 36, 12},
    {1165, "Button", "CANCEL", WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 36, 12},
    {1157, "Button", "APPLY", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 213, 182, 60, 14},
};
// WS_GROUP on the Enable button starts the radio group. DDX_Radio in CWdsPage counts from there,
// Enable as 0 and Disable as 1, so swapping the two rows would reverse the stored policy. The list
// is 50 units high, where the access control list has 120, and the space gained holds two notes.
// These are empty here and filled in OnInitDialog; at 18 units each they have room for two lines
// of text.
const DLGITEMTEMPLATEDATA kWdsItems[] = {
    {1190, "Static", "WDS Policy", WS_VISIBLE | SS_LEFT, 0, 7, 9, 90, 9},
    {1171, "Button", "Enable", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 100, 8, 60, 10},
    {1172, "Button", "Disable", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 165, 8, 60, 10},
    {1191, "Static", "AP MAC Address", WS_VISIBLE | SS_LEFT, 0, 7, 27, 90, 9},
    {1135, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 100, 25, 90, 13},
    {1136, "Button", "ADD", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 25, 50, 13},
    {1192, "Static", "AP List", WS_VISIBLE | SS_LEFT, 0, 7, 45, 90, 9},
    {1173, "ListBox", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 7, 56, 183, 50},
    {1137, "Button", "DELETE", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 56, 70, 13},
    {1138, "Button", "REMOVE ALL", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 73, 70, 13},
    {1193, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 115, 266, 18},
    {1194, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 136, 266, 18},
    {1166, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 60, 12},
    {1164, "Button", "MODIFY", WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 36, 12},
    {1165, "Button", "CANCEL", WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 36, 12},
    {1157, "Button", "APPLY", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 213, 182, 60, 14},
};
// The four register rows share one grid: first edit at x 50, second at 94, value at 138, then
// Query, Set and Dump at 182, 214 and 244, with the rows 18 units apart. Below them, the R17
// labels and edits read together as one sentence. Edit 1089 and button 1095 are hidden, and the
// button is disabled too. The edit still has to exist, because DoDataExchange and OnInitDialog of
// CRegSetPage look for it, and a missing control would make the exchange fail.
const DLGITEMTEMPLATEDATA kRegSetItems[] = {
    {static_cast<WORD>(-1), "Static", "MAC", WS_VISIBLE | SS_LEFT, 0, 7, 8, 40, 9},
    {1096, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 6, 40, 12},
    {1098, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 94, 6, 40, 12},
    {1087, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 138, 6, 40, 12},
    {1090, "Button", "Query", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 182, 6, 30, 12},
    {1093, "Button", "Set", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 214, 6, 28, 12},
    {1099, "Button", "Dump", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 244, 6, 30, 12},
    {static_cast<WORD>(-1), "Static", "Baseband", WS_VISIBLE | SS_LEFT, 0, 7, 26, 40, 9},
    {1097, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 24, 40, 12},
    {1105, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 94, 24, 40, 12},
    {1088, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 138, 24, 40, 12},
    {1091, "Button", "Query", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 182, 24, 30, 12},
    {1094, "Button", "Set", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 214, 24, 28, 12},
    {1106, "Button", "Dump", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 244, 24, 30, 12},
    {static_cast<WORD>(-1), "Static", "RF", WS_VISIBLE | SS_LEFT, 0, 7, 44, 40, 9},
    {1111, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 42, 40, 12},
    {1115, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 94, 42, 40, 12},
    {1112, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 138, 42, 40, 12},
    {1113, "Button", "Query", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 182, 42, 30, 12},
    {1114, "Button", "Set", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 214, 42, 28, 12},
    {1116, "Button", "Dump", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 244, 42, 30, 12},
    {static_cast<WORD>(-1), "Static", "EEPROM", WS_VISIBLE | SS_LEFT, 0, 7, 62, 40, 9},
    {6107, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 60, 40, 12},
    {6111, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 94, 60, 40, 12},
    {6108, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 138, 60, 40, 12},
    {6109, "Button", "Query", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 182, 60, 30, 12},
    {6110, "Button", "Set", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 214, 60, 28, 12},
    {6112, "Button", "Dump", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 244, 60, 30, 12},
    {static_cast<WORD>(-1), "Static", "Inc/Dec R17 by ", WS_VISIBLE | SS_LEFT, 0, 7, 80, 50, 9},
    {6099, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 58, 78, 20, 12},
    {static_cast<WORD>(-1), "Static", ", if FALSE CCA >=", WS_VISIBLE | SS_LEFT, 0, 80, 80, 60, 9},
    {1103, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 142, 78, 20, 12},
    {static_cast<WORD>(-1), "Static", " / <=", WS_VISIBLE | SS_LEFT, 0, 164, 80, 20, 9},
    {1101, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 186, 78, 20, 12},
    {static_cast<WORD>(-1), "Static", "within 1 second. Max R17 value is 0x", WS_VISIBLE | SS_LEFT, 0, 7, 96, 130, 9},
    {1102, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 140, 94, 20, 12},
    {1092, "Button", "Query", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 182, 94, 30, 12},
    {6098, "Button", "Set", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 214, 94, 28, 12},
    {1104, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 112, 20, 12},
    {static_cast<WORD>(-1), "Static", "seconds", WS_VISIBLE | SS_LEFT, 0, 30, 114, 30, 9},
    {1100, "Button", "Generate Error Mic", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 70, 112, 80, 12},
    {1089, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 160, 112, 40, 12},
    {1095, "Button", "Set", WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 0, 204, 112, 28, 12},
};
// From y 54 on, rows follow every 13 units, with a label at x 7 and its value at x 120. The labels
// and values start out empty, so they show only what code puts there. The ids do not run in the
// order of the rows, so find a row's partner by its y: label 6173 belongs to value 1053, both at
// 54. The pair at y 119 is hidden, and the rows below do not move up to close the gap.
const DLGITEMTEMPLATEDATA kAboutItems[] = {
    {6172, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 7, 60, 30},
    {6063, "Button", "www.korvel-wireless.example", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 80, 12, 150, 14},
    {1085, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 40, 266, 9},
    {6173, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 54, 110, 9},
    {1053, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 54, 150, 9},
    {6174, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 67, 110, 9},
    {1056, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 67, 150, 9},
    {1175, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 80, 110, 9},
    {1052, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 80, 150, 9},
    {1176, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 93, 110, 9},
    {1055, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 93, 150, 9},
    {6178, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 106, 110, 9},
    {1054, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 106, 150, 9},
    {6179, "Static", "", SS_LEFT, 0, 7, 119, 110, 9},
    {1058, "Static", "", SS_LEFT, 0, 120, 119, 150, 9},
    {1221, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 132, 110, 9},
    {1057, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 132, 150, 9},
    {1219, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 145, 110, 9},
    {1220, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 145, 150, 9},
    {1223, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 158, 110, 9},
    {1225, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 158, 150, 9},
    {1224, "Static", "", WS_VISIBLE | SS_LEFT, 0, 7, 171, 110, 9},
    {1226, "Static", "", WS_VISIBLE | SS_LEFT, 0, 120, 171, 150, 9},
};
// WS_GROUP on 1242, 1262 and 6267 starts three separate sets of radio buttons. Automatic radio
// buttons clear the others of their own group, so without these marks a click in one set would
// clear the choice in another. The A-MSDU and SM Power Save boxes with their contents are hidden,
// as are buttons 1248, 1275 and 1277. APPLY is 1259 on this page, not the 1157 of the address and
// configuration pages.
const DLGITEMTEMPLATEDATA kBlockAckItems[] = {
    {1282, "Static", "MPDU Density", WS_VISIBLE | SS_LEFT, 0, 7, 9, 60, 9},
    {1260, "Button", "MPDU Aggregation", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 22, 90, 10},
    {1242, "Button", "Manual", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 100, 22, 45, 10},
    {1243, "Button", "Auto", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 150, 22, 45, 10},
    {1281, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 70, 7, 40, 80},
    {1254, "Button", "A-MSDU", BS_GROUPBOX, 0, 7, 36, 98, 26},
    {1258, "Button", "Enable", WS_TABSTOP | BS_AUTOCHECKBOX, 0, 12, 47, 40, 10},
    {1262, "Button", "Max: 3839", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 55, 47, 45, 10},
    {6265, "Button", "Max: 7935", BS_AUTORADIOBUTTON, 0, 100, 47, 35, 10},
    {1255, "Button", "SM Power Save", BS_GROUPBOX, 0, 108, 36, 165, 26},
    {6267, "Button", "SM enable", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 112, 47, 42, 10},
    {6216, "Button", "Static SMPS", BS_AUTORADIOBUTTON, 0, 155, 47, 47, 10},
    {6268, "Button", "Dynamic SMPS", BS_AUTORADIOBUTTON, 0, 203, 47, 57, 10},
    {1263, "Button", "Originator", WS_VISIBLE | BS_GROUPBOX, 0, 7, 64, 266, 58},
    {1257, "SysListView32", "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 0, 12, 74, 200, 44},
    {1136, "Button", "ADD", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 216, 74, 52, 12},
    {1137, "Button", "DELETE", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 216, 89, 52, 12},
    {1248, "Button", "DELETE ENTRY", WS_TABSTOP | BS_PUSHBUTTON, 0, 216, 104, 52, 12},
    {1264, "Button", "Recipient", WS_VISIBLE | BS_GROUPBOX, 0, 7, 124, 266, 56},
    {1256, "SysListView32", "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 0, 12, 134, 200, 42},
    {1275, "Button", "ADD", WS_TABSTOP | BS_PUSHBUTTON, 0, 216, 134, 52, 12},
    {1276, "Button", "DELETE", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 216, 149, 52, 12},
    {1277, "Button", "DELETE ENTRY", WS_TABSTOP | BS_PUSHBUTTON, 0, 216, 164, 52, 12},
    {1259, "Button", "APPLY", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 213, 184, 60, 13},
};
// Both block-ack dialogs are built from this one table. LVS_SHOWSELALWAYS keeps the chosen row
// marked while the focus is in the TID or window size field; without it the selection would seem
// to vanish. ES_NUMBER lets only digits be typed but sets no upper limit, so a range has to be
// checked by the code that reads the field. IDOK and IDCANCEL are the ids that Windows also sends
// for Enter and Esc.
const DLGITEMTEMPLATEDATA kAggregationItems[] = {
    {1265, "Static", "TID", WS_VISIBLE | SS_LEFT, 0, 7, 9, 50, 9},
    {6259, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 60, 7, 40, 80},
    {1266, "Static", "Window Size", WS_VISIBLE | SS_LEFT, 0, 110, 9, 50, 9},
    {6243, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 162, 7, 40, 12},
    {1267, "Static", "Available BSSID", WS_VISIBLE | SS_LEFT, 0, 7, 26, 100, 9},
    {6242, "SysListView32", "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 7, 37, 196, 70},
    {IDOK, "Button", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 90, 112, 50, 14},
    {IDCANCEL, "Button", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 150, 112, 50, 14},
};
// The width of 210 leaves 7 units on either side of the list, which runs from 7 to 203. The height
// of 132 leaves 6 below the buttons, which end at 126. Moving or enlarging a control in the shared
// table means adjusting this size as well as that of the delete dialog.
const DLGTEMPLATEDATA kAddBlockAckDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 210, 132,
    "Add MPDU Aggregation", "MS Sans Serif", 8, kAggregationItems,
    static_cast<int>(sizeof kAggregationItems / sizeof kAggregationItems[0]),
};
// Differs from the add dialog in its caption alone. A control added to the shared table, or an id
// changed there, shows up in both dialogs, so the code behind both has to be looked at.
const DLGTEMPLATEDATA kDeleteBlockAckDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 210, 132,
    "Delete MPDU Aggregation", "MS Sans Serif", 8, kAggregationItems,
    static_cast<int>(sizeof kAggregationItems / sizeof kAggregationItems[0]),
};
// The Config page: basic settings on the left, the country regions and the
// 802.11n choices on the right. Antennas, thresholds, TX burst, turbo rate,
// preamble, short slot, auto channel and the radio button exist for their
// values and stay hidden.
const DLGITEMTEMPLATEDATA kConfigItems[] = {
    {1197, "Static", "SSID", WS_VISIBLE | SS_LEFT, 0, 7, 9, 54, 9},
    {1062, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 62, 7, 74, 12},
    {1144, "Button", "USE MAC ADDRESS", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 62, 21, 74, 12},
    {1208, "Static", "Wireless Mode", WS_VISIBLE | SS_LEFT, 0, 7, 39, 54, 9},
    {1149, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 62, 37, 74, 80},
    {1199, "Static", "Channel", WS_VISIBLE | SS_LEFT, 0, 7, 55, 54, 9},
    {1032, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 62, 53, 50, 120},
    {6171, "Button", "Auto Channel Selection", WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 0, 90, 10},
    {1210, "Static", "TX Power", WS_VISIBLE | SS_LEFT, 0, 7, 71, 54, 9},
    {1030, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 62, 69, 74, 80},
    {1198, "Static", "TX Rate", WS_VISIBLE | SS_LEFT, 0, 7, 87, 54, 9},
    {1161, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 62, 85, 74, 120},
    {1209, "Static", "BG Protection", WS_VISIBLE | SS_LEFT, 0, 7, 103, 54, 9},
    {1150, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 62, 101, 74, 60},
    {1201, "Static", "Beacon (ms)", WS_VISIBLE | SS_LEFT, 0, 7, 119, 54, 9},
    {1153, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 62, 117, 40, 12},
    {1217, "Static", "Idle Time (s)", WS_VISIBLE | SS_LEFT, 0, 7, 135, 54, 9},
    {1216, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 62, 133, 40, 12},
    {1151, "Button", "No forwarding among wireless clients", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 150, 130, 10},
    {1152, "Button", "Hide SSID", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 163, 130, 10},
    {1200, "Static", "Preamble", SS_LEFT, 0, 7, 0, 54, 9},
    {1160, "ComboBox", "", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 62, 0, 78, 60},
    {1167, "Static", "TX Antenna", SS_LEFT, 0, 7, 0, 54, 9},
    {1147, "ComboBox", "", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 62, 0, 78, 60},
    {1168, "Static", "RX Antenna", SS_LEFT, 0, 7, 0, 54, 9},
    {1148, "ComboBox", "", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 62, 0, 78, 60},
    {1203, "Static", "Fragment Threshold", SS_LEFT, 0, 7, 0, 54, 9},
    {1159, "Edit", "", WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 62, 0, 40, 12},
    {1202, "Static", "RTS Threshold", SS_LEFT, 0, 7, 0, 54, 9},
    {1158, "Edit", "", WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 62, 0, 40, 12},
    {1154, "Button", "TX Burst", WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 0, 60, 10},
    {1169, "Button", "Turbo Rate", WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 0, 60, 10},
    {1170, "Button", "Short Slot", WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 0, 60, 10},
    {1222, "Button", "RADIO OFF", WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 0, 60, 14},
    {1223, "Static", "", SS_BITMAP, 0, 70, 0, 14, 14},
    {1211, "Button", "Country Region Code", WS_VISIBLE | BS_GROUPBOX, 0, 141, 3, 132, 44},
    {1212, "Static", "11 B/G", WS_VISIBLE | SS_LEFT, 0, 146, 16, 30, 9},
    {1155, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 178, 14, 90, 100},
    {1213, "Static", "11 A", WS_VISIBLE | SS_LEFT, 0, 146, 31, 30, 9},
    {1162, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 178, 29, 90, 100},
    {1218, "Button", "Allow BW 40 MHz", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 141, 51, 132, 10},
    {1268, "Button", "HT Physical Mode", WS_VISIBLE | BS_GROUPBOX, 0, 141, 64, 132, 110},
    {1270, "Static", "BW", WS_VISIBLE | SS_LEFT, 0, 146, 76, 30, 9},
    {1273, "Button", "20", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 178, 75, 30, 10},
    {1274, "Button", "20 / 40", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 210, 75, 50, 10},
    {1271, "Static", "GI", WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 146, 89, 30, 9},
    {6275, "Button", "Long", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 178, 88, 30, 10},
    {6276, "Button", "Auto", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 210, 88, 40, 10},
    {1278, "Static", "STBC", WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 146, 102, 30, 9},
    {6277, "Button", "None", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 178, 101, 30, 10},
    {6281, "Button", "Auto", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 210, 101, 40, 10},
    {6282, "Button", "MM", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 178, 114, 30, 10},
    {1283, "Button", "GF", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 210, 114, 40, 10},
    {1272, "Static", "MCS", WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 146, 129, 30, 9},
    {1279, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 178, 127, 50, 120},
    {1280, "Static", "", WS_VISIBLE | SS_LEFT, 0, 146, 143, 122, 9},
    {1284, "Static", "EXT CH", WS_VISIBLE | SS_LEFT, 0, 146, 158, 30, 9},
    {1288, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 178, 156, 50, 60},
    {1143, "Button", "SECURITY...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 182, 62, 14},
    {1156, "Button", "DEFAULT", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 77, 182, 60, 14},
    {1157, "Button", "APPLY", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 145, 182, 60, 14},
    {1225, "Button", "CANCEL", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 213, 182, 60, 14},
};

// The security dialog: the WEP rows hold each key's type, a hexadecimal
// edit and, on top of it, the ASCII edit; the RADIUS fields exist for their
// values and stay hidden.
const DLGITEMTEMPLATEDATA kAuthSecuItems[] = {
    {1204, "Static", "Authentication Type", WS_VISIBLE | SS_LEFT, 0, 7, 9, 82, 9},
    {6012, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 92, 7, 110, 80},
    {1205, "Static", "Encryption Type", WS_VISIBLE | SS_LEFT, 0, 7, 25, 82, 9},
    {1111, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 92, 23, 110, 80},
    {1206, "Static", "WPA Pre-shared Key", WS_VISIBLE | SS_LEFT, 0, 7, 41, 82, 9},
    {6053, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 0, 92, 39, 161, 12},
    {1207, "Static", "Group Rekey Interval", WS_VISIBLE | SS_LEFT, 0, 7, 57, 82, 9},
    {1113, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 92, 55, 40, 12},
    {1130, "Button", "10 seconds", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 136, 55, 66, 12},
    {1215, "Button", "Show Password", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 92, 71, 100, 10},
    {1131, "Button", "Wep Key", WS_VISIBLE | BS_GROUPBOX, 0, 7, 84, 246, 86},
    {6062, "Button", "Key#1", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 13, 96, 40, 10},
    {1110, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 55, 94, 45, 60},
    {1120, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD | ES_LOWERCASE, 0, 104, 94, 143, 12},
    {1124, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 0, 104, 94, 143, 12},
    {1063, "Button", "Key#2", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 13, 112, 40, 10},
    {1112, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 55, 110, 45, 60},
    {1121, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD | ES_LOWERCASE, 0, 104, 110, 143, 12},
    {1125, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 0, 104, 110, 143, 12},
    {1064, "Button", "Key#3", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 13, 128, 40, 10},
    {1114, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 55, 126, 45, 60},
    {1122, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD | ES_LOWERCASE, 0, 104, 126, 143, 12},
    {1126, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 0, 104, 126, 143, 12},
    {1065, "Button", "Key#4", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 13, 144, 40, 10},
    {1115, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 55, 142, 45, 60},
    {1123, "Edit", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD | ES_LOWERCASE, 0, 104, 142, 143, 12},
    {1127, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 0, 104, 142, 143, 12},
    {1214, "Static", "", WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 13, 157, 234, 9},
    {1116, "Button", "RADIUS Server", BS_GROUPBOX, 0, 7, 172, 150, 40},
    {1117, "SysIPAddress32", "", WS_TABSTOP, 0, 13, 182, 80, 12},
    {1118, "Edit", "", WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 97, 182, 40, 12},
    {1119, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 0, 13, 196, 124, 12},
    {IDOK, "Button", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 130, 176, 55, 14},
    {IDCANCEL, "Button", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 195, 176, 55, 14},
};
// The height of 196 fits the visible controls only. The hidden RADIUS box runs from y 172 to 212,
// past the bottom edge, and lies across the OK button, which starts at x 130, y 176. To show those
// fields, the dialog would have to grow and both buttons move down. The hidden ASCII key edits
// need no such change, as they cover their hexadecimal partners exactly.
const DLGTEMPLATEDATA kAuthSecuDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 260, 196,
    "Authentication and Security", "MS Sans Serif", 8, kAuthSecuItems,
    static_cast<int>(sizeof kAuthSecuItems / sizeof kAuthSecuItems[0]),
};

// The link status page: one row per value, a bar beside each signal.
const DLGITEMTEMPLATEDATA kLinkStatusItems[] = {
    {1291, "Static", "Status", WS_VISIBLE | SS_LEFT, 0, 7, 9, 60, 9},
    {1041, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 0, 70, 7, 203, 12},
    {1292, "Static", "Extra Info", WS_VISIBLE | SS_LEFT, 0, 7, 24, 60, 9},
    {1293, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 0, 70, 22, 203, 12},
    {1308, "Static", "Channel", WS_VISIBLE | SS_LEFT, 0, 7, 39, 60, 9},
    {1042, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 0, 70, 37, 203, 12},
    {1294, "Static", "Link Speed", WS_VISIBLE | SS_LEFT, 0, 7, 54, 60, 9},
    {1300, "Static", "Tx", WS_VISIBLE | SS_LEFT, 0, 70, 54, 14, 9},
    {1043, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY, 0, 86, 52, 40, 12},
    {1301, "Static", "Rx", WS_VISIBLE | SS_LEFT, 0, 135, 54, 14, 9},
    {1302, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY, 0, 151, 52, 40, 12},
    {1295, "Static", "Throughput", WS_VISIBLE | SS_LEFT, 0, 7, 69, 60, 9},
    {1299, "Static", "Tx", WS_VISIBLE | SS_LEFT, 0, 70, 69, 14, 9},
    {1008, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY, 0, 86, 67, 40, 12},
    {1298, "Static", "Rx", WS_VISIBLE | SS_LEFT, 0, 135, 69, 14, 9},
    {1009, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY, 0, 151, 67, 40, 12},
    {1296, "Static", "Link Quality", WS_VISIBLE | SS_LEFT, 0, 7, 86, 60, 9},
    {1306, "Static", "", WS_VISIBLE | SS_LEFT, 0, 70, 86, 40, 9},
    {1039, "Static", "", WS_VISIBLE | SS_LEFT, 0, 112, 86, 30, 9},
    {1010, "msctls_progress32", "", WS_VISIBLE | WS_BORDER, 0, 145, 85, 128, 10},
    {1297, "Static", "Signal Strength 1", WS_VISIBLE | SS_LEFT, 0, 7, 100, 60, 9},
    {1307, "Static", "", WS_VISIBLE | SS_LEFT, 0, 70, 100, 40, 9},
    {1040, "Static", "", WS_VISIBLE | SS_LEFT, 0, 112, 100, 30, 9},
    {1012, "msctls_progress32", "", WS_VISIBLE | WS_BORDER, 0, 145, 99, 128, 10},
    {1312, "Static", "Signal Strength 2", WS_VISIBLE | SS_LEFT, 0, 7, 114, 60, 9},
    {1315, "Static", "", WS_VISIBLE | SS_LEFT, 0, 70, 114, 40, 9},
    {1314, "Static", "", WS_VISIBLE | SS_LEFT, 0, 112, 114, 30, 9},
    {1289, "msctls_progress32", "", WS_VISIBLE | WS_BORDER, 0, 145, 113, 128, 10},
    {1313, "Static", "Signal Strength 3", WS_VISIBLE | SS_LEFT, 0, 7, 128, 60, 9},
    {1322, "Static", "", WS_VISIBLE | SS_LEFT, 0, 70, 128, 40, 9},
    {1321, "Static", "", WS_VISIBLE | SS_LEFT, 0, 112, 128, 30, 9},
    {1290, "msctls_progress32", "", WS_VISIBLE | WS_BORDER, 0, 145, 127, 128, 10},
    {1303, "Static", "Noise Level", WS_VISIBLE | SS_LEFT, 0, 7, 142, 60, 9},
    {1309, "Static", "", WS_VISIBLE | SS_LEFT, 0, 70, 142, 40, 9},
    {1304, "Static", "", WS_VISIBLE | SS_LEFT, 0, 112, 142, 30, 9},
    {1305, "msctls_progress32", "", WS_VISIBLE | WS_BORDER, 0, 145, 141, 128, 10},
    {1109, "Button", "dBm format", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 160, 80, 10},
    {1316, "Button", "HT", WS_VISIBLE | BS_GROUPBOX, 0, 100, 155, 173, 40},
    {1318, "Static", "BW: n/a", WS_VISIBLE | SS_LEFT, 0, 105, 166, 45, 9},
    {1317, "Static", "GI: n/a", WS_VISIBLE | SS_LEFT, 0, 152, 166, 45, 9},
    {1320, "Static", "MCS: n/a", WS_VISIBLE | SS_LEFT, 0, 199, 166, 50, 9},
    {1323, "Static", "SNR0:", WS_VISIBLE | SS_LEFT, 0, 105, 180, 60, 9},
    {1324, "Static", "SNR1:", WS_VISIBLE | SS_LEFT, 0, 170, 180, 60, 9},
    {1319, "Static", "STBC:", SS_LEFT, 0, 230, 180, 40, 9},
    {1310, "Button", "RECONNECT", WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 176, 60, 14},
    {1311, "Button", "REAUTHENTICATE", WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 176, 60, 14},
};

// Yields two values, the table and its number of rows, so that a page's count follows its table:
// kEventLogItems gives 2. It needs the array itself. Given a pointer, the division would work on
// the pointer's size and produce a wrong count without an error.
#define KV_ITEMS(items) items, static_cast<int>(sizeof items / sizeof items[0])
// The KV_ITEMS argument arrives expanded, and __VA_ARGS__ places its two values after the font
// size, as the last two fields of the template. WS_CHILD is needed because a page lives inside the
// sheet's window, and the caption gives the page its first tab text. The common size of 280 by 200
// is what the tables above are laid out for, with their right edges at x 273.
#define KV_PAGE_TEMPLATE(var, caption, ...)                                                             \
  const DLGTEMPLATEDATA var = {WS_CHILD | WS_CAPTION | DS_SETFONT, 0, 0, 0, 280, 200, caption, "MS Sans Serif", \
                               8,        __VA_ARGS__}
// A new page takes three steps: a table of controls, a line here, and a RegisterDialogTemplate
// call below with the id that the page's constructor uses. These lines must follow the tables,
// because sizeof needs the complete array.
KV_PAGE_TEMPLATE(kBlockAckPage, "11n Setting", KV_ITEMS(kBlockAckItems));
KV_PAGE_TEMPLATE(kAboutPage, "About", KV_ITEMS(kAboutItems));
// The hidden controls of this table sit at y 0 and would pile up at the top of the page if they
// were shown without being moved. The WS_GROUP marks on the right-hand side split the radio
// buttons into four independent pairs: bandwidth, guard interval, STBC, and MM against GF. The
// marks on the GI, STBC and MCS labels close the group before them.
KV_PAGE_TEMPLATE(kConfigPage, "Config", KV_ITEMS(kConfigItems));
KV_PAGE_TEMPLATE(kAccessControlPage, "Access Control", KV_ITEMS(kAccessControlItems));
KV_PAGE_TEMPLATE(kWdsPage, "WDS", KV_ITEMS(kWdsItems));
// The list is the page's only control and leaves 7 units free on all four sides: 7 to 273 across
// and 7 to 193 down. Its id 1106 is IDC_STATION_LIST in CMacTablePage; on the register page the
// same number is a Dump button.
KV_PAGE_TEMPLATE(kMacTablePage, "Mac Table", KV_ITEMS(kMacTableItems));
KV_PAGE_TEMPLATE(kEventLogPage, "Event Log", KV_ITEMS(kEventLogItems));
KV_PAGE_TEMPLATE(kStatisticsPage, "Statistics", KV_ITEMS(kStatisticsItems));
KV_PAGE_TEMPLATE(kRegSetPage, "Setting Register", KV_ITEMS(kRegSetItems));
// RECONNECT and REAUTHENTICATE are both hidden and lie on the same spot, 7, 176. Code may show one
// of them at a time; with both visible, one would cover the other.
KV_PAGE_TEMPLATE(kLinkStatusPage, "Link Status", KV_ITEMS(kLinkStatusItems));
#undef KV_PAGE_TEMPLATE
#undef KV_ITEMS

// The order counts: the loop in RegisterBelvaneResources joins picture and id by position, so
// index 1 registers ap-good as IDI_AP_GOOD. The first picture is 32 by 32, the five others are 16
// by 16, the usual size of a tray icon.
const IMAGERESOURCEDATA kIcons[] = {
    {32, 32, "belvane", nullptr},       {16, 16, "ap-good", nullptr}, {16, 16, "ap-lost", nullptr},
    {16, 16, "ap-not-present", nullptr}, {16, 16, "ap-normal", nullptr}, {16, 16, "ap-weak", nullptr},
};
// A new icon needs an entry here at the same index as its row in kIcons.
const WORD kIconIds[] = {IDR_MAINFRAME, IDI_AP_GOOD, IDI_AP_LOST, IDI_AP_NOTEXIST, IDI_AP_NORMAL, IDI_AP_WEAK};
// Catches an entry added to one table and not to the other. It can't notice two entries in a
// different order, which would register pictures under the wrong ids without any error.
static_assert(sizeof(kIcons) / sizeof(kIcons[0]) == sizeof(kIconIds) / sizeof(kIconIds[0]));

// The Config page's radio button pictures: radio on, radio off.
const IMAGERESOURCEDATA kRadioOnBitmap = {14, 14, "radio-on", nullptr};
// Has the same size as the radio-on picture. A static control of style SS_BITMAP takes on the size
// of its picture, so pictures of different sizes would make it grow or shrink with each switch.
const IMAGERESOURCEDATA kRadioOffBitmap = {14, 14, "radio-off", nullptr};

// Item texts are replaced from the language table when the menu opens.
const MENUITEMDATA kTrayWithStationItems[] = {
    {MF_STRING, ID_AP_TRAY_OPEN, "Launch Config Utilities"},
    {MF_STRING, ID_TRAY_STATION, "Switch to Station Mode"},
    {MF_STRING, ID_AP_TRAY_EXIT, "Exit"},
};
// Windows opens a shortcut menu from a popup, not from a menu bar, so the entries hang below a
// single top entry and are reached as submenu 0. The caption Tray is therefore not seen when that
// submenu is opened by itself. The 3 is the number of entries and has to be changed by hand
// together with the table above.
const MENUITEMDATA kTrayWithStationPopup[] = {{MF_POPUP, 0, "Tray", kTrayWithStationItems, 3}};
const MENUTEMPLATEDATA kTrayWithStationMenu = {kTrayWithStationPopup, 1};

// The same menu without the station entry. Open and Exit keep their command ids from the longer
// menu, so one handler for each serves both. Their positions differ, though: Exit is at index 2
// there and at index 1 here, so code that changes texts should go by command id.
const MENUITEMDATA kTrayItems[] = {
    {MF_STRING, ID_AP_TRAY_OPEN, "Launch Config Utilities"},
    {MF_STRING, ID_AP_TRAY_EXIT, "Exit"},
};
// The count is 2 here against 3 in the longer menu, and again has to match the table by hand.
const MENUITEMDATA kTrayPopup[] = {{MF_POPUP, 0, "Tray", kTrayItems, 2}};
const MENUTEMPLATEDATA kTrayMenu = {kTrayPopup, 1};

// Its address is the handle: unique in the machine, owned by no other program.
const char kResourceAnchor = 0;

}  // namespace

// The handle is only a key under which the tables are filed. No module lies at that address, so it
// must not be given to a Windows function that would read resources from it. The value stays the
// same throughout a run but can change from one run to the next, so it is not for storing. The
// const_cast merely satisfies the handle type; nothing is to be written through it.
HINSTANCE BelvaneInstance() { return reinterpret_cast<HINSTANCE>(const_cast<char*>(&kResourceAnchor)); }

// Has to run before the first dialog, page, icon or menu of this program is created, since these
// ids lead nowhere until then. It passes on addresses and not contents, which is why the tables
// must be static and not built inside a function.
void RegisterBelvaneResources() {
  HINSTANCE module = BelvaneInstance();
  // Ids and templates are paired by hand, and as the templates are all of one type, the compiler
  // accepts a wrong pair. The mistake shows only at run time: the page opens with another page's
  // controls, and its data exchange fails at the first id it does not find.
  RegisterDialogTemplate(module, IDD_HIDE, &kHideDialog);
  RegisterDialogTemplate(module, IDD_SELCARD, &kSelCardDialog);
  RegisterDialogTemplate(module, IDD_ICS_SELECT, &kIcsSelectDialog);
  RegisterDialogTemplate(module, IDD_ICS_PROCEEDING, &kIcsProceedingDialog);
  // The page ids are the ones the page classes hand to CPropertyPage. CWdsPage asks for
  // IDD_PAGE_WDS, for example, and CStatisticPage for IDD_PAGE_STATISTICS.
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
  // Two registrations for one table of controls, because the caption belongs to the template; the
  // id thus decides whether the user sees the add or the delete title.
  RegisterDialogTemplate(module, IDD_ADD_BLOCK_ACK, &kAddBlockAckDialog);
  RegisterDialogTemplate(module, IDD_DELETE_BLOCK_ACK, &kDeleteBlockAckDialog);
  RegisterDialogTemplate(module, IDD_AUTH_SECURITY, &kAuthSecuDialog);
  // Runs over the length of kIconIds and reads kIcons at the same index, which stays in bounds
  // because the build checks that both have the same length.
  for (size_t i = 0; i < sizeof(kIconIds) / sizeof(kIconIds[0]); ++i)
    RegisterIconResource(module, kIconIds[i], &kIcons[i]);
  RegisterBitmapResource(module, IDB_RADIO_ON, &kRadioOnBitmap);
  RegisterBitmapResource(module, IDB_RADIO_OFF, &kRadioOffBitmap);
  // Both menus are registered, and whoever opens the tray menu chooses between them by id; the
  // longer one offers the switch to station mode.
  RegisterMenuTemplate(module, IDM_AP_TRAY_WITH_STATION, &kTrayWithStationMenu);
  RegisterMenuTemplate(module, IDM_AP_TRAY, &kTrayMenu);
}

}  // namespace belvane
