// The dialog templates and images of the survey and status pages: the site
// survey, link status, network detail with its four tabs, statistics with
// its two sub-pages, authentication status and hidden-SSID panels.
#pragma once

#include "platform/Win32.h"

namespace corvina {

constexpr WORD IDD_SITE_SURVEY = 144;
constexpr WORD IDD_STATISTICS = 146;
constexpr WORD IDD_LINK_STATUS = 170;
constexpr WORD IDD_HIDDEN_SSID = 180;
constexpr WORD IDD_STATISTICS_TX = 255;
constexpr WORD IDD_STATISTICS_RX = 256;
constexpr WORD IDD_AP_DETAIL = 257;
constexpr WORD IDD_TAB_GENERAL = 258;
constexpr WORD IDD_TAB_WPS_STATUS = 259;
constexpr WORD IDD_TAB_CCX = 260;
constexpr WORD IDD_TAB_80211N = 261;
constexpr WORD IDD_AUTHEN_STATUS = 2244;

// The survey list's image strip: 11 images of 16 pixels, white is clear.
constexpr WORD IDB_SURVEY_IMAGES = 167;
// Check-box and radio icons of the button kit (checked, unchecked); a
// kit check box is given them as SetIcon(IDI_CHECK_ON, IDI_CHECK_OFF).
constexpr WORD IDI_CHECK_ON = 172;
constexpr WORD IDI_CHECK_OFF = 171;
constexpr WORD IDI_RADIO_ON = 173;
constexpr WORD IDI_RADIO_OFF = 174;

// Registers them for every module (once per OS process).
void RegisterSurveyDialogs();

}  // namespace corvina
