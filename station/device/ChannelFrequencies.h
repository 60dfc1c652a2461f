// The channel/frequency table: the channels the adapter knows with their
// centre frequencies, which turn a BSS entry's DSConfig into a channel.
#pragma once

#include "platform/Win32.h"

namespace corvina {

struct ChannelFrequency {
  int Channel;
  DWORD FrequencyKhz;
};
// Channels 1-14, 34-64 and 100-165 of the 5 GHz band, and 184-196.
extern const ChannelFrequency ChannelFrequencyTable[46];
constexpr int kChannelFrequencyCount = 46;
// The channel of a centre frequency; -1 when it is not in the table.
int FrequencyToChannel(DWORD khz);

}  // namespace corvina
