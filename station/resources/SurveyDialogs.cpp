/*
 * Defines the dialog templates of the survey and status pages, draws the check-box and radio
 * icons, and registers both together with the survey image strip. Each page is a table of controls
 * that Page wraps with a common style and font. RegisterSurveyDialogs then passes the addresses of
 * these file-scope objects under their resource ids. The icon pixels are computed during static
 * initialisation, so registration belongs after that, not in another file's static initialiser.
 * Control ids are unique within one table only; the same number often means something else on
 * another page.
 */
#include "station/resources/SurveyDialogs.h"

#include <array>
#include <mutex>

#include "station/resources/SurveyImages.h"

namespace corvina {

namespace {

// WS_VISIBLE is left out, so a page stays hidden until it is shown explicitly. DS_CONTROL lets the
// Tab key move through a page that sits inside another dialog, and DS_SETFONT makes the font named
// in Page take effect.
constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT | DS_CONTROL;
// Kept apart from the other styles because some controls leave it out: the placeholders on the
// detail and statistics pages only mark positions and must not be drawn.
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kLabel = kShown | SS_LEFT;
constexpr DWORD kPush = kShown | WS_TABSTOP | BS_PUSHBUTTON;
// LVS_OWNERDATA means the control stores no row text: the page sets the row count and supplies
// each cell when asked through LVN_GETDISPINFO. LVS_SHOWSELALWAYS keeps the chosen row marked when
// the focus moves to a button such as Connect. Columns must still be inserted although their
// header is hidden.
constexpr DWORD kVirtualList = kShown | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                               LVS_OWNERDATA | LVS_SHOWSELALWAYS;
// No WS_TABSTOP: the bars only display a value, so the keyboard skips them.
constexpr DWORD kBar = kShown | WS_BORDER;

// N is deduced from the table, so the item count cannot drift from the rows. The table is referred
// to, not copied, and must therefore outlive the template. Sizes and positions are in dialog
// units, which scale with the font, so changing the font or its size of 8 resizes every page.
template <size_t N>
constexpr DLGTEMPLATEDATA Page(short cx, short cy, const DLGITEMTEMPLATEDATA (&items)[N]) {
  return DLGTEMPLATEDATA{kPageStyle, 0, 0, 0, cx, cy, "", "Trebuchet MS", 8, items, static_cast<int>(N)};
}

// Dialog 144: the site survey page.
const DLGITEMTEMPLATEDATA kSiteSurveyItems[] = {
    {1066, "Static", "Sort by >>", kLabel, 0, 5, 4, 45, 10},
    {1062, "Button", "", kShown | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 52, 3, 11, 11},
    {1287, "Static", "SSID", kLabel, 0, 64, 4, 36, 10},
    {1063, "Button", "", kShown | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 102, 3, 11, 11},
    {1288, "Static", "Channel", kLabel, 0, 114, 4, 40, 10},
    {1064, "Button", "", kShown | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 156, 3, 11, 11},
    {1289, "Static", "Signal", kLabel, 0, 168, 4, 40, 10},
    {1065, "Button", "", kShown | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 214, 3, 11, 11},
    {1290, "Static", "dBm", kLabel, 0, 226, 4, 36, 10},
    {1045, "Static", "Access points", kLabel, 0, 5, 16, 519, 10},
    {1014, "SysListView32", "", kVirtualList, 0, 5, 28, 519, 80},
    {1015, "Button", "Rescan", kPush, 0, 296, 112, 74, 14},
    {1016, "Button", "Connect", kPush, 0, 374, 112, 74, 14},
    {1067, "Button", "Add to Profile", kPush, 0, 452, 112, 72, 14},
};

// Dialog 170: the link status panel.
const DLGITEMTEMPLATEDATA kLinkStatusItems[] = {
    {1026, "Static", "Status", kLabel, 0, 5, 4, 72, 10},
    {1027, "Static", "", kLabel, 0, 80, 4, 300, 10},
    {1044, "Static", "", kLabel, 0, 385, 4, 140, 10},
    {1028, "Static", "Extra Info", kLabel, 0, 5, 15, 72, 10},
    {1029, "Static", "", kLabel, 0, 80, 15, 445, 10},
    {1030, "Static", "Channel", kLabel, 0, 5, 26, 72, 10},
    {1031, "Static", "", kLabel, 0, 80, 26, 165, 10},
    {1032, "Static", "Authentication", kLabel, 0, 5, 37, 72, 10},
    {1033, "Static", "", kLabel, 0, 80, 37, 165, 10},
    {1034, "Static", "Encryption", kLabel, 0, 5, 48, 72, 10},
    {1035, "Static", "", kLabel, 0, 80, 48, 165, 10},
    {1036, "Static", "Network Type", kLabel, 0, 5, 59, 72, 10},
    {1037, "Static", "", kLabel, 0, 80, 59, 165, 10},
    {1038, "Static", "IP Address", kLabel, 0, 5, 70, 72, 10},
    {1039, "Static", "", kLabel, 0, 80, 70, 165, 10},
    {1040, "Static", "Sub Mask", kLabel, 0, 5, 81, 72, 10},
    {1041, "Static", "", kLabel, 0, 80, 81, 165, 10},
    {1042, "Static", "Default Gateway", kLabel, 0, 5, 92, 72, 10},
    {1043, "Static", "", kLabel, 0, 80, 92, 165, 10},
    {1049, "msctls_progress32", "", kBar, 0, 250, 26, 135, 10},
    {1050, "msctls_progress32", "", kBar, 0, 250, 38, 135, 10},
    {1062, "msctls_progress32", "", kBar, 0, 250, 50, 135, 10},
    {1063, "msctls_progress32", "", kBar, 0, 250, 62, 135, 10},
    {1051, "msctls_progress32", "", kBar, 0, 250, 74, 135, 10},
    {1274, "Static", "HT", kLabel, 0, 392, 26, 133, 9},
    {3269, "Static", "BW >>", kLabel, 0, 392, 37, 32, 9},
    {3286, "Static", "", kLabel, 0, 425, 37, 30, 9},
    {3270, "Static", "GI >>", kLabel, 0, 392, 47, 32, 9},
    {3285, "Static", "", kLabel, 0, 425, 47, 30, 9},
    {3271, "Static", "STBC >>", kLabel, 0, 392, 57, 32, 9},
    {3287, "Static", "", kLabel, 0, 425, 57, 30, 9},
    {3272, "Static", "MCS >>", kLabel, 0, 392, 67, 32, 9},
    {1288, "Static", "", kLabel, 0, 425, 67, 30, 9},
    {1275, "Static", "SNR0 >>", kLabel, 0, 458, 37, 35, 9},
    {1289, "Static", "", kLabel, 0, 494, 37, 30, 9},
    {1276, "Static", "SNR1 >>", kLabel, 0, 458, 47, 35, 9},
    {1290, "Static", "", kLabel, 0, 494, 47, 30, 9},
    {1052, "Static", "Transmit", kLabel, 0, 5, 105, 255, 9},
    {1053, "Static", "Receive", kLabel, 0, 270, 105, 255, 9},
    {1054, "Static", "Transmit Rate", kLabel, 0, 5, 116, 60, 9},
    {1058, "Static", "", kLabel, 0, 66, 116, 60, 9},
    {1056, "Static", "Throughput", kLabel, 0, 5, 128, 60, 9},
    {1059, "Static", "", kLabel, 0, 66, 128, 60, 9},
    {1139, "Static", "", kShown | SS_LEFT | WS_BORDER, 0, 130, 115, 128, 30},
    {1055, "Static", "Transmit Rate", kLabel, 0, 270, 116, 60, 9},
    {1060, "Static", "", kLabel, 0, 331, 116, 60, 9},
    {1057, "Static", "Throughput", kLabel, 0, 270, 128, 60, 9},
    {1061, "Static", "", kLabel, 0, 331, 128, 60, 9},
    {1140, "Static", "", kShown | SS_LEFT | WS_BORDER, 0, 395, 115, 128, 30},
};

// Dialog 180: the hidden-SSID panel.
const DLGITEMTEMPLATEDATA kHiddenSsidItems[] = {
    {1070, "Static", "Input hidden SSID >>", kLabel, 0, 10, 12, 95, 10},
    {1068, "Edit", "", kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 108, 10, 160, 12},
    {1144, "Button", "OK", kPush, 0, 280, 9, 55, 14},
    {1145, "Button", "Cancel", kPush, 0, 340, 9, 55, 14},
};

// Dialog 257: the network detail panel. The four placeholders give the tab
// buttons their places; the tab strip lies on 1329.
const DLGITEMTEMPLATEDATA kApDetailItems[] = {
    {1334, "Static", "", SS_LEFT, 0, 5, 3, 60, 14},
    {1335, "Static", "", SS_LEFT, 0, 67, 3, 60, 14},
    {1336, "Static", "", SS_LEFT, 0, 129, 3, 60, 14},
    {1333, "Static", "", SS_LEFT, 0, 191, 3, 60, 14},
    {1329, "Static", "", SS_LEFT, 0, 5, 18, 519, 112},
    {1144, "Button", "Close", kPush, 0, 454, 132, 70, 14},
};

// Dialog 258: the General tab.
const DLGITEMTEMPLATEDATA kGeneralItems[] = {
    {1130, "Static", "SSID", kLabel, 0, 5, 4, 80, 10},
    {1131, "Static", "", kLabel, 0, 90, 4, 200, 10},
    {1217, "Static", "MAC Address", kLabel, 0, 5, 16, 80, 10},
    {1132, "Static", "", kLabel, 0, 90, 16, 200, 10},
    {1206, "Static", "Authentication", kLabel, 0, 5, 28, 80, 10},
    {1216, "Static", "", kLabel, 0, 90, 28, 200, 10},
    {1218, "Static", "Encryption", kLabel, 0, 5, 40, 80, 10},
    {1219, "Static", "", kLabel, 0, 90, 40, 200, 10},
    {1030, "Static", "Channel", kLabel, 0, 5, 52, 80, 10},
    {1031, "Static", "", kLabel, 0, 90, 52, 200, 10},
    {1036, "Static", "Network Type", kLabel, 0, 5, 64, 80, 10},
    {1037, "Static", "", kLabel, 0, 90, 64, 200, 10},
    {1277, "Static", "Beacon Interval", kLabel, 0, 5, 76, 80, 10},
    {1278, "Static", "", kLabel, 0, 90, 76, 200, 10},
    {1221, "msctls_progress32", "", kBar, 0, 5, 92, 285, 12},
    {1222, "Button", "", kShown | BS_GROUPBOX, 0, 295, 2, 202, 112},
    {1223, "Static", "", kLabel, 0, 300, 12, 192, 98},
};

// Dialog 259: the WPS tab.
const DLGITEMTEMPLATEDATA kWpsStatusItems[] = {
    {1206, "Static", "Authentication Type >>", kLabel, 0, 5, 4, 92, 10},
    {1216, "Static", "", kLabel, 0, 100, 4, 140, 10},
    {1207, "Static", "Encryption Type >>", kLabel, 0, 5, 16, 92, 10},
    {1217, "Static", "", kLabel, 0, 100, 16, 140, 10},
    {1208, "Static", "Config Methods >>", kLabel, 0, 5, 28, 92, 10},
    {1218, "Static", "", kLabel, 0, 100, 28, 140, 10},
    {1209, "Static", "Device Password ID >>", kLabel, 0, 5, 40, 92, 10},
    {1219, "Static", "", kLabel, 0, 100, 40, 140, 10},
    {1210, "Static", "Selected Register >>", kLabel, 0, 5, 52, 92, 10},
    {1220, "Static", "", kLabel, 0, 100, 52, 140, 10},
    {1211, "Static", "State >>", kLabel, 0, 250, 4, 82, 10},
    {1221, "Static", "", kLabel, 0, 335, 4, 160, 10},
    {1212, "Static", "Version >>", kLabel, 0, 250, 16, 82, 10},
    {1222, "Static", "", kLabel, 0, 335, 16, 160, 10},
    {1213, "Static", "AP Setup Locked >>", kLabel, 0, 250, 28, 82, 10},
    {1223, "Static", "", kLabel, 0, 335, 28, 160, 10},
    {1224, "Static", "", kLabel, 0, 335, 40, 160, 10},
    {1215, "Static", "RF Bands >>", kLabel, 0, 250, 52, 82, 10},
    {1226, "Static", "", kLabel, 0, 335, 52, 160, 10},
    {1214, "Static", "UUID-E >>", kLabel, 0, 250, 67, 82, 10},
    {1225, "Static", "", kLabel, 0, 335, 67, 160, 16},
};

// Dialog 260: the CCX tab.
const DLGITEMTEMPLATEDATA kCcxItems[] = {
    {1281, "Static", "CCKM >>", kLabel, 0, 5, 4, 60, 10},
    {1284, "Static", "", kLabel, 0, 70, 4, 100, 10},
    {1282, "Static", "Cmic >>", kLabel, 0, 5, 16, 60, 10},
    {1285, "Static", "", kLabel, 0, 70, 16, 100, 10},
    {1283, "Static", "Ckip >>", kLabel, 0, 5, 28, 60, 10},
    {1286, "Static", "", kLabel, 0, 70, 28, 100, 10},
};

// Dialog 261: the 802.11n tab.
const DLGITEMTEMPLATEDATA k80211nItems[] = {
    {1279, "SysListView32", "", kVirtualList, 0, 3, 2, 496, 112},
};

// Dialog 146: the statistics page. The tab strip lies on 1329 with its two
// buttons at the placeholders 1338 and 1339.
const DLGITEMTEMPLATEDATA kStatisticsItems[] = {
    {1338, "Static", "", SS_LEFT, 0, 5, 3, 90, 14},
    {1339, "Static", "", SS_LEFT, 0, 97, 3, 90, 14},
    {1329, "Static", "", SS_LEFT, 0, 5, 3, 519, 106},
    {1315, "Button", "Reset Counter", kPush, 0, 430, 112, 94, 14},
};

// Dialogs 255 and 256: the transmit and receive sub-pages; each row is a
// label, an "=" and a value.
const DLGITEMTEMPLATEDATA kStatisticsTxItems[] = {
    {1171, "Static", "", kLabel, 0, 10, 4, 250, 10},  {1177, "Static", "=", kLabel, 0, 262, 4, 8, 10},
    {1183, "Static", "", kLabel, 0, 274, 4, 130, 10}, {1173, "Static", "", kLabel, 0, 10, 16, 250, 10},
    {1179, "Static", "=", kLabel, 0, 262, 16, 8, 10}, {1185, "Static", "", kLabel, 0, 274, 16, 130, 10},
    {1174, "Static", "", kLabel, 0, 10, 28, 250, 10}, {1180, "Static", "=", kLabel, 0, 262, 28, 8, 10},
    {1186, "Static", "", kLabel, 0, 274, 28, 130, 10}, {1175, "Static", "", kLabel, 0, 10, 40, 250, 10},
    {1181, "Static", "=", kLabel, 0, 262, 40, 8, 10}, {1187, "Static", "", kLabel, 0, 274, 40, 130, 10},
    {1176, "Static", "", kLabel, 0, 10, 52, 250, 10}, {1182, "Static", "=", kLabel, 0, 262, 52, 8, 10},
    {1188, "Static", "", kLabel, 0, 274, 52, 130, 10}, {1172, "Static", "", kLabel, 0, 10, 64, 250, 10},
    {1178, "Static", "=", kLabel, 0, 262, 64, 8, 10}, {1184, "Static", "", kLabel, 0, 274, 64, 130, 10},
};
// The ids do not follow the transmit table's pattern. A value is its label's id plus 1, while the
// "=" signs run from 1189 to 1192. Ids 1187 and 1188 are the first row's label and value here, but
// the values of rows four and five on the transmit page.
const DLGITEMTEMPLATEDATA kStatisticsRxItems[] = {
    {1187, "Static", "", kLabel, 0, 10, 4, 250, 10},  {1189, "Static", "=", kLabel, 0, 262, 4, 8, 10},
    {1188, "Static", "", kLabel, 0, 274, 4, 130, 10}, {1193, "Static", "", kLabel, 0, 10, 16, 250, 10},
    {1190, "Static", "=", kLabel, 0, 262, 16, 8, 10}, {1194, "Static", "", kLabel, 0, 274, 16, 130, 10},
    {1195, "Static", "", kLabel, 0, 10, 28, 250, 10}, {1191, "Static", "=", kLabel, 0, 262, 28, 8, 10},
    {1196, "Static", "", kLabel, 0, 274, 28, 130, 10}, {1197, "Static", "", kLabel, 0, 10, 40, 250, 10},
    {1192, "Static", "=", kLabel, 0, 262, 40, 8, 10}, {1198, "Static", "", kLabel, 0, 274, 40, 130, 10},
};

// Dialog 2244: the authentication status panel.
const DLGITEMTEMPLATEDATA kAuthenStatusItems[] = {
    {1253, "Static", "Authentication Status", kLabel, 0, 5, 3, 519, 10},
    {4283, "Static", "", kLabel, 0, 5, 15, 519, 10},
    {1005, "Static", "", kLabel, 0, 5, 27, 519, 10},
    {1280, "SysListView32", "", kVirtualList, 0, 5, 39, 519, 88},
    {1145, "Button", "Cancel", kPush, 0, 380, 131, 60, 14},
    {1144, "Button", "OK", kPush, 0, 450, 131, 60, 14},
};

// WS_GROUP on 1062 and again on 1065 bounds the radio group to 1062, 1063 and 1064, so choosing
// one clears the other two and leaves the dBm check box alone. This depends on the order of the
// rows in the table. The buttons have no text of their own; the statics 1287 to 1290 beside them
// carry it.
const DLGTEMPLATEDATA kSiteSurvey = Page(529, 130, kSiteSurveyItems);
// Statics with empty text are the value fields beside their labels. Several ids return from the
// site survey page in other roles: 1062 and 1063 are progress bars here, and 1288 to 1290 hold the
// MCS, SNR0 and SNR1 values instead of captions.
const DLGTEMPLATEDATA kLinkStatus = Page(529, 150, kLinkStatusItems);
// OK and Cancel carry the ids 1144 and 1145 rather than IDOK and IDCANCEL, so code that handles
// them must test for these numbers. The same pair serves the authentication panel, and 1144 alone
// is Close on the detail panel.
const DLGTEMPLATEDATA kHiddenSsid = Page(529, 150, kHiddenSsidItems);
// From left to right the placeholders are 1334, 1335, 1336 and then 1333, so the lowest id marks
// the last tab, not the first.
const DLGTEMPLATEDATA kApDetail = Page(529, 150, kApDetailItems);
// Ids 1216 to 1223 clash with the WPS tab: 1217 is the MAC address label here but the encryption
// value there, and 1221 is a progress bar here but the state text there. Look controls up through
// the right tab's window.
const DLGTEMPLATEDATA kGeneral = Page(502, 117, kGeneralItems);
// For labels 1206 to 1213 the value's id is the label's plus 10, as in 1206 and 1216. The last two
// break the rule with plus 11: 1214 goes with 1225 and 1215 with 1226. Field 1224 has no label and
// sits below 1223 in the value column.
const DLGTEMPLATEDATA kWpsStatus = Page(502, 117, kWpsStatusItems);
// Each value's id is its label's id plus 3, for example 1281 and 1284.
const DLGTEMPLATEDATA kCcx = Page(502, 116, kCcxItems);
const DLGTEMPLATEDATA k80211n = Page(502, 117, k80211nItems);
// Area 1329 starts at the same height as the two tab placeholders and so includes them, unlike on
// the detail panel, where it starts below them. Its height of 106 leaves 18 units for the tabs
// above a sub-page of 88.
const DLGTEMPLATEDATA kStatistics = Page(529, 130, kStatisticsItems);
// In each row the "=" has the label's id plus 6 and the value the label's id plus 12: 1171, 1177,
// 1183. The rows are not in id order, since label 1172 comes last, after 1176.
const DLGTEMPLATEDATA kStatisticsTx = Page(519, 88, kStatisticsTxItems);
// Same size as the transmit page although it has four rows instead of six, so either one fits the
// same area.
const DLGTEMPLATEDATA kStatisticsRx = Page(519, 88, kStatisticsRxItems);
// Cancel stands before OK in the table, and Tab follows table order, so the keyboard reaches
// Cancel first.
const DLGTEMPLATEDATA kAuthenStatus = Page(529, 150, kAuthenStatusItems);

// The kit's check-box and radio icons, drawn: a white box or circle with a
// dark rim, a tick or a dot when it is the checked one.
constexpr DWORD kClear = 0xFF000000u, kRim = 0x404040, kInside = 0xFFFFFF, kMark = 0x101010;
using IconPixels = std::array<DWORD, 256>;

// Paints the box first and the tick over it, row by row into a 16 by 16 array indexed as y * 16 +
// x.
IconPixels CheckPixels(bool checked) {
  IconPixels p{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The two side columns take the whole height from 1 to 14, corners included; the other
      // columns are rim only on rows 1 and 14. So (1,1) and (5,1) are rim, (5,5) is inside, and
      // (0,5) stays clear as part of the one-pixel margin.
      const bool rim = (x == 1 || x == 14) ? (y >= 1 && y <= 14) : (y == 1 || y == 14) && x >= 1 && x <= 14;
      const bool inside = x > 1 && x < 14 && y > 1 && y < 14;
      // kClear has its top byte set, which keeps it distinct from any 0x00RRGGBB colour, black
      // included.
      p[static_cast<size_t>(y * 16 + x)] = rim ? kRim : inside ? kInside : kClear;
    }
  if (checked) {
    // A tick two pixels thick from (4,8) down to (6,10) and up to (11,5).
    const int tick[][2] = {{4, 8}, {5, 9}, {6, 10}, {7, 9}, {8, 8}, {9, 7}, {10, 6}, {11, 5}};
    // Each point also inks the pixel below it: (11,5) sets elements 91 and 107. The lowest point,
    // (6,10), reaches row 11, still within the inside area that ends at row 13.
    for (const auto& t : tick)
      for (int dy = 0; dy < 2; ++dy) p[static_cast<size_t>((t[1] + dy) * 16 + t[0])] = kMark;
  }
  return p;
}

// Draws three concentric discs, where each smaller one overrides the larger, so the order of the
// tests matters.
IconPixels RadioPixels(bool checked) {
  IconPixels p{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double dx = x - 7.5, dy = y - 7.5, d2 = dx * dx + dy * dy;
      // On row 7, x = 1 gives 42.5, just over 42.25, and stays clear; x = 2 gives 30.5 and is rim,
      // being over 30.25; x = 3 gives 20.5 and is inside. The dot's limit of 6.25 admits columns
      // and rows 6 to 9, a block of 4 by 4.
      DWORD c = d2 <= 6.5 * 6.5 ? kRim : kClear;
      if (d2 <= 5.5 * 5.5) c = kInside;
      if (checked && d2 <= 2.5 * 2.5) c = kMark;
      p[static_cast<size_t>(y * 16 + x)] = c;
    }
  return p;
}

// These must stay at file scope and ahead of kButtonIcons, which stores pointers to their pixels.
const IconPixels kCheckOn = CheckPixels(true), kCheckOff = CheckPixels(false), kRadioOn = RadioPixels(true),
                 kRadioOff = RadioPixels(false);
// The order has to match the icons array in RegisterSurveyDialogs, because the two are paired by
// index.
const IMAGERESOURCEDATA kButtonIcons[] = {
    {16, 16, "check-on", kCheckOn.data()},
    {16, 16, "check-off", kCheckOff.data()},
    {16, 16, "radio-on", kRadioOn.data()},
    {16, 16, "radio-off", kRadioOff.data()},
};

}  // namespace

// Later calls do nothing, and a call made during the first one waits for it, so pages can be
// created as soon as this returns.
void RegisterSurveyDialogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    // This table may be a local one, since it holds just ids and the addresses of the file-scope
    // templates. A new page needs a row here as well as its template above.
    const struct {
      WORD id;
      const DLGTEMPLATEDATA* tmpl;
    } entries[] = {
        {IDD_SITE_SURVEY, &kSiteSurvey},     {IDD_LINK_STATUS, &kLinkStatus},     {IDD_HIDDEN_SSID, &kHiddenSsid},
        {IDD_AP_DETAIL, &kApDetail},         {IDD_TAB_GENERAL, &kGeneral},        {IDD_TAB_WPS_STATUS, &kWpsStatus},
        {IDD_TAB_CCX, &kCcx},                {IDD_TAB_80211N, &k80211n},          {IDD_STATISTICS, &kStatistics},
        {IDD_STATISTICS_TX, &kStatisticsTx}, {IDD_STATISTICS_RX, &kStatisticsRx}, {IDD_AUTHEN_STATUS, &kAuthenStatus},
    };
    for (const auto& e : entries) RegisterDialogTemplate(nullptr, e.id, e.tmpl);
    RegisterBitmapResource(nullptr, IDB_SURVEY_IMAGES, &SurveyImageStrip());
    // The ids are listed one by one because their numbering is irregular: for the check box the
    // checked icon has the higher id (172 against 171), for the radio button the lower (173
    // against 174).
    const WORD icons[] = {IDI_CHECK_ON, IDI_CHECK_OFF, IDI_RADIO_ON, IDI_RADIO_OFF};
    for (int i = 0; i < 4; ++i) RegisterIconResource(nullptr, icons[i], &kButtonIcons[i]);
  });
}

}  // namespace corvina
