// The dialog templates of the settings pages: advanced settings (145),
// About (136), QoS (262), 802.11n settings (3243), the add and delete
// block-ack panels (3242, 3245) and the register engineering page (131).
#pragma once

#include "platform/Win32.h"

namespace corvina {

constexpr WORD IDD_PAGE_ADVANCE = 145;
constexpr WORD IDD_PAGE_ABOUT = 136;
constexpr WORD IDD_PAGE_WMM = 262;
constexpr WORD IDD_PAGE_80211N_SETTING = 3243;
constexpr WORD IDD_ADD_BLOCK_ACK = 3242;
constexpr WORD IDD_DELETE_BLOCK_ACK = 3245;
constexpr WORD IDD_PAGE_REG_SETTING = 131;
// The B/G protection button's menu: AUTO, ON, OFF.
constexpr WORD IDR_BG_PROTECTION_MENU = 270;

// Registers them for every module (once per OS process); they replace the
// empty page areas the main window's resources start with.
void RegisterSettingsDialogs();

}  // namespace corvina
