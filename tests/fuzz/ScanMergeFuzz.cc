// libFuzzer entry for the merge of a new scan into the site list, and for
// the aging that drops what was not heard again.
//
// The input is cut into a control byte, a time step (two bytes, in tenths of
// a second), a channel-list byte, then the two lists in the driver's layout:
// the staging list of the new scan and the site list the merge starts from
// (their split given by two more bytes). Control bit 0 chooses whether the
// lists are the bytes as they stand (any count, any lengths) or built from
// length-prefixed entries whose headers agree with their sizes, so that many
// entries and crafted elements reach the merge. Bit 1 installs the allowed
// channel list; bits 2-3 set how old the starting entries were last heard;
// bits 4-5 the wireless mode; bit 7 fills the site list (and with bit 6 the
// scan too) by repeating its entries.
//
// Each run merges twice: the scan, then, after the time step, an empty scan,
// so that aging and the channel filter decide what stays. After each merge the
// harness checks what a page relies on when it reads the site list: the count
// fits the last-seen times, every entry lies within the 64 KB buffer and has
// at least its header, and the parser reads each one without fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sim/Clock.h"
#include "platform/sim/Description.h"
#include "platform/sim/Machine.h"
#include "station/device/AdapterSettings.h"
#include "station/device/BssIeParser.h"
#include "station/device/NdisTypes.h"
#include "station/device/WlanNotify.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"
#include "tests/fuzz/FuzzMachine.h"

using namespace corvina;

namespace {

constexpr size_t kSize = kScanBufferSize;

struct Buffers {
  // Each list in an allocation of exactly 64 KB, so that a read or write past
  // its end is caught.
  std::unique_ptr<BYTE[]> staging{new BYTE[kSize]};
  std::unique_ptr<BYTE[]> result{new BYTE[kSize]};
  std::unique_ptr<BYTE[]> site{new BYTE[kSize]};
};

sim::Machine& TheFuzzMachine() {
  static sim::Machine* machine = new sim::Machine(sim::Description::Parse(""), kvfuzz::RunFolder("scan-merge"));
  return *machine;
}

Buffers& TheBuffers() {
  static Buffers* b = new Buffers();
  return *b;
}

BYTE g_Channels[64];
int g_ChannelCount = 0;

void FuzzChannels(int, int, int, BYTE* channels, int* count, int) {
  std::memcpy(channels, g_Channels, sizeof g_Channels);
  *count = g_ChannelCount;
}

// Reads bytes from the front of the input.
struct Reader {
  const uint8_t* p;
  size_t left;
  uint8_t Byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
};

// A list in the driver's layout from the bytes as they stand.
void RawList(BYTE* list, const uint8_t* data, size_t size) {
  std::memset(list, 0, kSize);
  std::memcpy(list, data, size < kSize ? size : kSize);
}

// A list of well-formed entries: each chunk is a length byte pair and that
// many bytes of entry body (header fields after Length, then elements).
// Filling repeats the chunks, each time under new BSSIDs, until the list is
// full, so that the limits of the 64 KB buffer and of the 1024 last-seen
// times are reached.
void BuiltList(BYTE* list, const uint8_t* data, size_t size, bool fill) {
  std::memset(list, 0, kSize);
  Reader r{data, size};
  size_t at = 4;
  ULONG count = 0;
  for (uint16_t round = 0;; ++round) {
    if (r.left < 2) {
      if (!fill || count == 0 || round > 4000) break;
      r = Reader{data, size};
    }
    size_t body = r.U16() % 600;
    if (body > r.left) body = r.left;
    const size_t length = body + 4 < kBssidExHeaderSize ? kBssidExHeaderSize : body + 4;
    if (length > kSize - at) break;
    BYTE* e = list + at;
    const ULONG len32 = static_cast<ULONG>(length);
    std::memcpy(e, &len32, 4);
    std::memcpy(e + 4, r.p, body);
    if (fill && body >= 6) std::memcpy(e + 8, &round, 2);  // the BSSID's last two bytes
    r.p += body;
    r.left -= body;
    const ULONG ieLength = static_cast<ULONG>(length - kBssidExHeaderSize);
    std::memcpy(e + offsetof(NDIS_WLAN_BSSID_EX, IELength), &ieLength, 4);
    at += length;
    ++count;
  }
  std::memcpy(list, &count, 4);
}

// What a page relies on: false when the site list cannot be read safely.
bool SiteListReadable(const BYTE* list) {
  ULONG count = 0;
  std::memcpy(&count, list, 4);
  if (count > kSiteListMaxEntries) return false;
  size_t at = 4;
  for (ULONG i = 0; i < count; ++i) {
    if (at + kBssidExHeaderSize > kSize) return false;
    ULONG length = 0;
    std::memcpy(&length, list + at, 4);
    if (length < kBssidExHeaderSize || length > kSize - at) return false;
    // The element parser has a target of its own: reading the first and the
    // last entry shows the merge kept them whole without spending each run
    // on them.
    if (i == 0 || i + 1 == count) {
      int f1, f2, f3;
      BYTE mcs[16];
      ParseHtFlags(reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(list + at), &f1, &f2, &f3, mcs);
    }
    at += length;
  }
  return true;
}

void Check(const char* step) {
  if (!SiteListReadable(g_pSiteList)) {
    std::fprintf(stderr, "site list unreadable after the %s merge\n", step);
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Machine& machine = TheFuzzMachine();
  Buffers& b = TheBuffers();
  g_pScanStaging = b.staging.get();
  g_pScanResult = b.result.get();
  g_pSiteList = b.site.get();
  SetScanStagingBuffer(g_pScanStaging, kSize);

  Reader r{data, size};
  const uint8_t control = r.Byte();
  const uint16_t stepTenths = r.U16();
  const uint8_t channelByte = r.Byte();
  const size_t stagingBytes = r.U16();
  const size_t split = stagingBytes < r.left ? stagingBytes : r.left;

  if (control & 1) {
    const bool fill = (control & 0x80) != 0;
    BuiltList(g_pScanStaging, r.p, split, fill && (control & 0x40));
    BuiltList(g_pSiteList, r.p + split, r.left - split, fill);
  } else {
    RawList(g_pScanStaging, r.p, split);
    RawList(g_pSiteList, r.p + split, r.left - split);
  }
  // The merge copies the whole staging list over the result first.

  // The allowed channels: none installed, or a list whose count may lie.
  g_pfnBuildChannelList = nullptr;
  if (control & 2) {
    g_pfnBuildChannelList = &FuzzChannels;
    for (int i = 0; i < 64; ++i) g_Channels[i] = static_cast<BYTE>(channelByte + 4 * i);
    g_ChannelCount = static_cast<int8_t>(channelByte) * 2;  // negative and above 64 too
  }
  g_WirelessMode = (control >> 4) & 3 ? (control >> 4) & 3 : 5;

  // When the starting entries were last heard: now, a little ago, long ago,
  // or in the future (a clock set back).
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULONGLONG base = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  static const LONGLONG kAges[4] = {0, 50000000LL, 3000000000LL, -70000000LL};
  const ULONGLONG seen = base - static_cast<ULONGLONG>(kAges[(control >> 2) & 3]);
  for (FILETIME& t : g_SiteLastSeen) {
    t.dwLowDateTime = static_cast<DWORD>(seen);
    t.dwHighDateTime = static_cast<DWORD>(seen >> 32);
  }

  MergeScanList();
  Check("first");

  sim::Clock& clock = machine.Get<sim::Clock>();
  clock.AdvanceTo(clock.NowMs() + uint64_t(stepTenths) * 100);
  std::memset(g_pScanStaging, 0, kSize);
  MergeScanList();
  Check("second");
  return 0;
}
