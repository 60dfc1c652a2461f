// libFuzzer entry for the information-element parser. The input is one scan
// entry: the bytes are placed in a buffer of exactly their size, so that a read
// past the entry is caught by AddressSanitizer. The first byte chooses whether
// the header's Length and IELength are taken from the input as they are or
// made to agree with its size, so that both bad headers and well-formed
// entries with crafted elements are explored.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "station/device/BssIeParser.h"

using namespace corvina;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool fixHeader = (data[0] & 1) != 0;
  const size_t slice = data[0] >> 1;  // bytes of the caller's span left out
  ++data;
  --size;

  std::vector<BYTE> entry(data, data + size);
  if (fixHeader && size >= kBssidExHeaderSize) {
    const uint32_t length = uint32_t(size);
    const uint32_t ieLength = uint32_t(size - kBssidExHeaderSize);
    std::memcpy(entry.data() + 0, &length, 4);
    std::memcpy(entry.data() + 112, &ieLength, 4);
  }
  const size_t span = slice < size ? size - slice : size;

  BYTE mcs[16];
  for (int kind = -1; kind <= 5; ++kind) ParseBssIE(entry.data(), span, kind, mcs);

  // The same bytes as a site list of entries.
  std::vector<BYTE> list(entry);
  const BYTE bssid[6] = {};
  GetBssFrequency(list.data(), list.size(), bssid, 2412000);
  NDIS_802_11_SSID ssid{};
  if (size > 0) ssid.SsidLength = data[size - 1] & 0x3F;
  IsAdhocSsidInScan(list.data(), list.size(), ssid);
  return 0;
}
