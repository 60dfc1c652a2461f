// Scan entries are packed without padding, so an entry behind an element
// list of odd size starts at any address: the parser reads it wherever it is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "station/device/BssIeParser.h"

using namespace corvina;

namespace {

TEST(BssIePackedList, AnEntryAtAnOddAddressReadsAsAnAlignedOne) {
  // An RSN element with CCMP and PSK after a 3-byte SSID: 27 bytes of
  // elements, so that the next entry of a list would start unaligned.
  const std::vector<BYTE> ies = {0,    3,    'n',  'e',  't', 48, 20, 1, 0, 0x00, 0x0F, 0xAC, 4, 1,
                                 0,    0x00, 0x0F, 0xAC, 4,   1,  0,  0, 0x0F, 0xAC, 2,    0,    0};
  std::vector<BYTE> entry(kBssidExHeaderSize + ies.size(), 0);
  const ULONG length = static_cast<ULONG>(entry.size()), ieLength = static_cast<ULONG>(ies.size());
  std::memcpy(entry.data(), &length, 4);
  entry[92] = 1;  // infrastructure
  std::memcpy(entry.data() + 112, &ieLength, 4);
  std::memcpy(entry.data() + kBssidExHeaderSize, ies.data(), ies.size());

  const std::string aligned = ParseBssIE(entry.data(), entry.size(), 0);
  ASSERT_FALSE(aligned.empty());
  for (size_t shift = 1; shift < 4; ++shift) {
    std::vector<BYTE> buffer(shift + entry.size());
    std::memcpy(buffer.data() + shift, entry.data(), entry.size());
    const auto* at = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(buffer.data() + shift);
    EXPECT_EQ(ParseBssIE(at, 0), aligned) << "shifted by " << shift;
  }
}

}  // namespace
