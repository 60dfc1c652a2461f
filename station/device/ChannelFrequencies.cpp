#include "station/device/ChannelFrequencies.h"

#include <vector>

namespace corvina {

const ChannelFrequency ChannelFrequencyTable[46] = {
    {1, 2412000},   {2, 2417000},   {3, 2422000},   {4, 2427000},   {5, 2432000},   {6, 2437000},
    {7, 2442000},   {8, 2447000},   {9, 2452000},   {10, 2457000},  {11, 2462000},  {12, 2467000},
    {13, 2472000},  {14, 2484000},  {34, 5170000},  {36, 5180000},  {38, 5190000},  {40, 5200000},
    {42, 5210000},  {44, 5220000},  {46, 5230000},  {48, 5240000},  {52, 5260000},  {56, 5280000},
    {60, 5300000},  {64, 5320000},  {100, 5500000}, {104, 5520000}, {108, 5540000}, {112, 5560000},
    {116, 5580000}, {120, 5600000}, {124, 5620000}, {128, 5640000}, {132, 5660000}, {136, 5680000},
    {140, 5700000}, {149, 5745000}, {153, 5765000}, {157, 5785000}, {161, 5805000}, {165, 5825000},
    {184, 4920000}, {188, 4940000}, {192, 4960000}, {196, 4980000},
};

int FrequencyToChannel(DWORD khz) {
  // Every frequency of the table is a whole number of MHz below 6 GHz: an
  // index by MHz answers each of the merge's many look-ups at once.
  constexpr DWORD kStep = 1000, kSteps = 6000000 / kStep;
  static const std::vector<int> byStep = [] {
    std::vector<int> v(kSteps, -1);
    for (const ChannelFrequency& c : ChannelFrequencyTable) v[c.FrequencyKhz / kStep] = c.Channel;
    return v;
  }();
  if (khz % kStep != 0 || khz / kStep >= kSteps) return -1;
  return byStep[khz / kStep];
}

}  // namespace corvina
