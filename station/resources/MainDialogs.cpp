/*
 * Holds the main window, its credential prompt, the adapter chooser and a notice as constant
 * dialog templates, plus an empty template for the pages and panels whose controls are laid out
 * elsewhere. RegisterMainWindowResources walks kEntries to register them, then calls the survey,
 * profile, settings and bitmap registrations. The order matters: several ids are registered empty
 * here and again with controls by a later step, and the later template is the one meant to stay.
 * It must run before any of these dialogs is created.
 */
#include "station/resources/MainDialogs.h"

#include "station/resources/ProfileDialogs.h"

#include <mutex>

#include "station/resources/SettingsDialogs.h"
#include "station/resources/StripBitmaps.h"
#include "station/resources/SurveyDialogs.h"

namespace corvina {

namespace {

// No WS_VISIBLE, so a page stays hidden until code shows it. DS_CONTROL makes it behave as part of
// its parent, with Tab moving into and out of its controls.
constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT | DS_CONTROL;

// Dialog 102: the main window. The strip slots are placeholders whose
// rectangles the tab strip reads; the two frames mark the page areas.
const DLGITEMTEMPLATEDATA kMainItems[] = {
    {1331, "Static", "I'm upper frame size.", SS_LEFT, 0, 0, 30, 529, 130},
    {1330, "Static", "I'm lower frame size.", SS_LEFT, 0, 0, 168, 529, 150},
    {1329, "Button", "More", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 491, 161, 37, 6},
    {1332, "Button", "X", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 453, 161, 37, 6},
    {1340, "Static", "left", SS_LEFT, 0, 0, 0, 25, 30},
    {1342, "Static", "", SS_LEFT, 0, 25, 0, 60, 30},
    {1343, "Static", "", SS_LEFT, 0, 85, 0, 60, 30},
    {1344, "Static", "", SS_LEFT, 0, 145, 0, 60, 30},
    {1345, "Static", "", SS_LEFT, 0, 205, 0, 60, 30},
    {1346, "Static", "", SS_LEFT, 0, 265, 0, 60, 30},
    {1347, "Static", "", SS_LEFT, 0, 325, 0, 60, 30},
    {1348, "Static", "", SS_LEFT, 0, 385, 0, 60, 30},
    {1349, "Static", "remain button", SS_LEFT, 0, 445, 0, 59, 30},
    {1341, "Static", "right", SS_LEFT, 0, 504, 0, 25, 30},
};
// The height adds up from the parts: strip 0 to 30, upper page area 30 to 160, the two small
// buttons 161 to 167, lower area 168 to 318, then 2 units of margin. The strip fills the width
// exactly: 25 + 7 x 60 + 59 + 25 = 529. A change to one slot has to be taken from another.
const DLGTEMPLATEDATA kMainDialog = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 0, 0, 0, 529, 320, "", "Trebuchet MS", 8,
    kMainItems, static_cast<int>(sizeof(kMainItems) / sizeof(kMainItems[0])),
};

// Dialog 147: the tab strip; invisible, no controls of its own.
const DLGTEMPLATEDATA kTabDialog = {kPageStyle, 0, 0, 0, 353, 198, "", "Trebuchet MS", 9, nullptr, 0};

// Dialog 2242: the credential prompt panel.
const DLGITEMTEMPLATEDATA kInvalidIdPwItems[] = {
    {4283, "Static", "Card Name :", SS_LEFT, 0, 10, 8, 90, 10},
    {5261, "Static", "", SS_LEFT, 0, 105, 8, 300, 10},
    {1128, "Static", "Profile Name :", SS_LEFT, 0, 10, 22, 90, 10},
    {1129, "Static", "", SS_LEFT, 0, 105, 22, 300, 10},
    {4257, "Static", "Message :", SS_LEFT, 0, 10, 36, 90, 10},
    {3216, "Static", "", SS_LEFT, 0, 105, 36, 300, 20},
    {1100, "Static", "Tunnel ID :", SS_LEFT, 0, 10, 62, 90, 10},
    {1103, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 105, 60, 160, 12},
    {1101, "Static", "Tunnel Password :", SS_LEFT, 0, 10, 80, 90, 10},
    {1105, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 0, 105, 78, 160, 12},
    {3159, "Static", "Domain :", SS_LEFT, 0, 10, 98, 90, 10},
    {4265, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 105, 96, 160, 12},
    {1144, "Button", "OK", WS_TABSTOP | BS_PUSHBUTTON, 0, 380, 128, 60, 14},
    {1145, "Button", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 450, 128, 60, 14},
};
// Its size is that of the lower frame, 529 x 150. None of its controls has WS_VISIBLE, so showing
// the panel alone gives an empty area; code has to show the rows a prompt needs.
const DLGTEMPLATEDATA kInvalidIdPwDialog = {
    kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8,
    kInvalidIdPwItems, static_cast<int>(sizeof(kInvalidIdPwItems) / sizeof(kInvalidIdPwItems[0])),
};

// Dialog 163: the adapter chooser. Its captions are its own (no language
// table) and nothing shows its controls later, so each is visible in the
// template.
const DLGITEMTEMPLATEDATA kSelCardItems[] = {
    {static_cast<WORD>(-1), "Static", "Select wireless lan card", WS_VISIBLE | SS_LEFT, 0, 7, 7, 289, 10},
    {static_cast<WORD>(-1), "Static", "Friendly Name : ", WS_VISIBLE | SS_LEFT, 0, 7, 26, 80, 10},
    {1094, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
     90, 24, 206, 60},
    {static_cast<WORD>(-1), "Static", "Device Description : ", WS_VISIBLE | SS_LEFT, 0, 7, 40, 80, 10},
    {1095, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 0, 90, 38, 206, 12},
    {static_cast<WORD>(-1), "Static", "Hardware ID : ", WS_VISIBLE | SS_LEFT, 0, 7, 53, 80, 10},
    {1097, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 0, 90, 51, 206, 12},
    {static_cast<WORD>(-1), "Static", "Location Infoamation : ", WS_VISIBLE | SS_LEFT, 0, 7, 66, 80, 10},
    {1098, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 0, 90, 64, 206, 12},
    {static_cast<WORD>(-1), "Static", "Manufactory : ", WS_VISIBLE | SS_LEFT, 0, 7, 79, 80, 10},
    {1099, "Edit", "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 0, 90, 77, 206, 12},
    {IDOK, "Button", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 141, 93, 35, 9},
};
// The labels share the id -1 and so cannot be looked up one by one. The combo box is owner-drawn
// but has CBS_HASSTRINGS, so it keeps the item texts itself and they can be read back, while the
// owner has to paint them. WS_VISIBLE is absent: a modal dialog is shown by the system, a modeless
// one needs ShowWindow.
const DLGTEMPLATEDATA kSelCardDialog = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 303, 107, "Select a Wireless LAN card",
    "Trebuchet MS", 8, kSelCardItems, static_cast<int>(sizeof(kSelCardItems) / sizeof(kSelCardItems[0])),
};

// Dialog 3251: the one-line "Connecting..." notice.
const DLGITEMTEMPLATEDATA kWapiConnMsgItems[] = {
    {3216, "Static", "Connecting...", WS_VISIBLE | SS_CENTER, 0, 10, 14, 140, 10},
};
// There is no button and no WS_SYSMENU close box, so the notice gives the user nothing to click.
// Its text has the id 3216, as the message line of the credential panel does.
const DLGTEMPLATEDATA kWapiConnMsgDialog = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 160, 40, "", "Trebuchet MS", 8,
    kWapiConnMsgItems, static_cast<int>(sizeof(kWapiConnMsgItems) / sizeof(kWapiConnMsgItems[0])),
};

// The pages and panels whose controls come with their own work: each is its
// page area, empty.
const DLGTEMPLATEDATA kPageProfileDlg = {kPageStyle, 0, 0, 0, 529, 130, "", "Trebuchet MS", 8, nullptr, 0};
// The pages 130 units high match the upper frame of the main window. A null item pointer goes with
// a count of 0; the two must change together.
const DLGTEMPLATEDATA kPageAdvanceDlg = {kPageStyle, 0, 0, 0, 529, 130, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kPageWMMDlg = {kPageStyle, 0, 0, 0, 529, 130, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kPageWPSDlg = {kPageStyle, 0, 0, 0, 529, 130, "", "Trebuchet MS", 8, nullptr, 0};
// Registered under 2300, which RegisterProfileDialogs registers again with the page's controls.
const DLGTEMPLATEDATA kPageSSODlg = {kPageStyle, 0, 0, 0, 529, 130, "", "Trebuchet MS", 8, nullptr, 0};
// Registered under 3246, the id RegisterCcxDialogs later fills with the real page.
const DLGTEMPLATEDATA kPageCCXConfigDlg = {kPageStyle, 0, 0, 0, 529, 130, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kPageAboutDlg = {kPageStyle, 0, 0, 0, 529, 130, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kPage80211nSettingDlg = {kPageStyle, 0, 0, 0, 529, 130, "", "Trebuchet MS", 8, nullptr, 0};
// From here on the height is 150, that of the lower frame. This panel and the security editor get
// their controls from RegisterProfileDialogs under the same ids, 179 and 181.
const DLGTEMPLATEDATA kProfileEditorDlg = {kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kSecurityEditorDlg = {kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kPageWPSProfile = {kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kPeapSettingDlg = {kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kAddBlockAckDlg = {kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kDeleteBlockAckDlg = {kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kPageImportProfile = {kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8, nullptr, 0};
const DLGTEMPLATEDATA kPageExportProfile = {kPageStyle, 0, 0, 0, 529, 150, "", "Trebuchet MS", 8, nullptr, 0};

// The template is pointed to, not copied, so it must have static storage as the ones above do.
struct Entry {
  WORD id;
  const DLGTEMPLATEDATA* tmpl;
};
// A template missing from this table is not registered, even though it compiles. Ids must not
// repeat within it, since one id can stand for one template.
const Entry kEntries[] = {
    {IDD_MAIN_WINDOW, &kMainDialog},
    {IDD_TAB_STRIP, &kTabDialog},
    {IDD_INVALID_IDPW, &kInvalidIdPwDialog},
    {IDD_SEL_CARD, &kSelCardDialog},
    {IDD_WAPI_CONN_MSG, &kWapiConnMsgDialog},
    {143, &kPageProfileDlg},
    {145, &kPageAdvanceDlg},
    {262, &kPageWMMDlg},
    {263, &kPageWPSDlg},
    {2300, &kPageSSODlg},
    {3246, &kPageCCXConfigDlg},
    {136, &kPageAboutDlg},
    {3243, &kPage80211nSettingDlg},
    {179, &kProfileEditorDlg},
    {181, &kSecurityEditorDlg},
    {247, &kPageWPSProfile},
    {165, &kPeapSettingDlg},
    {3242, &kAddBlockAckDlg},
    {3245, &kDeleteBlockAckDlg},
    {3244, &kPageImportProfile},
    {3248, &kPageExportProfile},
};

}  // namespace

// Later calls return without doing anything. If a step throws, call_once leaves the flag unset and
// the next call starts again from the first entry.
void RegisterMainWindowResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The empty pages go in before the calls below. Run after them, this loop would put blank
    // templates over finished ones, for example the profile list under 143.
    for (const Entry& e : kEntries) RegisterDialogTemplate(nullptr, e.id, e.tmpl);
    RegisterSurveyDialogs();
    // This function has no once-guard of its own; the flag here is what keeps its registrations
    // from being repeated.
    RegisterProfileDialogs();
    RegisterSettingsDialogs();
    RegisterStripBitmaps();
  });
}

}  // namespace corvina
