// The channels the adapter may use for a network type and wireless mode in
// the driver's country region: the ad hoc channel list of the profile editor
// and the channel filter of the site list.
#pragma once

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct ChannelListGlobals {
  static constexpr char kProgram[] = "Corvina";
  // The in-memory copy of the adapter's TransmitSetting class-key value (its
  // bit 11 is the 40 MHz bandwidth); profile activation keeps it current.
  DWORD g_TransmitSetting_ = 0;
};
AFX_PROCESS_GLOBAL(ChannelListGlobals, g_TransmitSetting)
#define g_TransmitSetting g_TransmitSetting_()
// The settings pages' name for the same word: the TransmitSetting in force.
#define g_HtSettingWord g_TransmitSetting

// 0 when the class key's Adhoc5GDisable reads as the number 1; 1 otherwise,
// also when the key or the value cannot be read.
int IsAdhoc5GAllowed();

// Writes the allowed channel numbers, one byte each, 2.4 GHz first, into
// `channels` (at most 40, the buffer holds at least 64) and their count.
// networkType 1 is infrastructure; phyMode is the code MapWirelessMode
// gives; with dfs 1 (the profile editor) region 31 of the newer chips keeps
// to 1-11 and, under IEEE 802.11h, the radar channels are left out.
void BuildChannelList(int networkType, int wirelessMode, int phyMode, BYTE* channels, int* count, int dfs);

}  // namespace corvina
