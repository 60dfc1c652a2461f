// One monitor tick's own work on a scan of N networks with realistic
// elements (RSN, WPA, HT, WPS): converting the Native WiFi entries into the
// driver's list, parsing every entry's elements, and the merge into the site
// list with its aging. Each tick hears a third of the networks anew, so the
// merge both keeps and ages entries. The lists are the driver's 64 KB
// buffers: what does not fit there is left out by the conversion itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Machine.h"
#include "platform/testing/TempFolder.h"
#include "station/device/BssIeParser.h"
#include "station/device/NdisTypes.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanNotify.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"

using namespace corvina;

namespace {

sim::Machine& Machine() {
  static sim::Machine* m = [] {
    static const std::string folder = kvtest::MakeTempFolder("kv-bench-tick");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return new sim::Machine(sim::Description::Parse(""), folder);
  }();
  return *m;
}

std::vector<BYTE> Elements(int i) {
  std::vector<BYTE> e;
  auto add = [&](BYTE id, std::vector<BYTE> body) {
    e.push_back(id);
    e.push_back(static_cast<BYTE>(body.size()));
    e.insert(e.end(), body.begin(), body.end());
  };
  std::string ssid = "Korvel-" + std::to_string(i);
  add(0, std::vector<BYTE>(ssid.begin(), ssid.end()));
  add(1, {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24});
  add(3, {static_cast<BYTE>(1 + i % 11)});
  // RSN: WPA2-PSK with CCMP.
  add(48, {1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 2, 0x0C, 0});
  // WPA: PSK with TKIP.
  add(221, {0x00, 0x50, 0xF2, 1, 1, 0, 0x00, 0x50, 0xF2, 2, 1, 0, 0x00, 0x50, 0xF2, 2, 1, 0, 0x00, 0x50, 0xF2, 2});
  // HT capabilities and operation.
  std::vector<BYTE> ht(26, 0);
  ht[0] = 0xEE;
  ht[1] = 0x19;
  ht[3] = 0xFF;
  ht[4] = 0xFF;
  add(45, ht);
  std::vector<BYTE> htOp(22, 0);
  htOp[0] = static_cast<BYTE>(1 + i % 11);
  add(61, htOp);
  // WPS: version, state, response type.
  add(221, {0x00, 0x50, 0xF2, 4, 0x10, 0x4A, 0, 1, 0x10, 0x10, 0x44, 0, 1, 2, 0x10, 0x3B, 0, 1, 3});
  return e;
}

// N Native WiFi entries with their elements behind them, as the service
// returns them.
struct Scan {
  explicit Scan(int n) {
    for (int i = 0; i < n; ++i) {
      const std::vector<BYTE> ies = Elements(i);
      std::vector<BYTE> block(sizeof(WLAN_BSS_ENTRY) + ies.size());
      WLAN_BSS_ENTRY entry{};
      const std::string ssid = "Korvel-" + std::to_string(i);
      entry.dot11Ssid.uSSIDLength = static_cast<ULONG>(ssid.size());
      std::memcpy(entry.dot11Ssid.ucSSID, ssid.data(), ssid.size());
      entry.dot11Bssid[0] = 0x02;
      std::memcpy(entry.dot11Bssid + 2, &i, 4);
      entry.dot11BssType = dot11_BSS_type_infrastructure;
      entry.lRssi = -40 - i % 50;
      entry.usBeaconPeriod = 100;
      entry.usCapabilityInformation = 0x11;
      entry.ulChCenterFrequency = 2412000 + 5000 * static_cast<ULONG>(i % 11);
      entry.wlanRateSet.uRateSetLength = 16;
      for (int r = 0; r < 8; ++r) entry.wlanRateSet.usRateSet[r] = static_cast<USHORT>(2 + r * 6);
      entry.ulIeOffset = sizeof(WLAN_BSS_ENTRY);
      entry.ulIeSize = static_cast<ULONG>(ies.size());
      std::memcpy(block.data(), &entry, sizeof entry);
      std::memcpy(block.data() + sizeof entry, ies.data(), ies.size());
      blocks.push_back(std::move(block));
    }
  }
  std::vector<std::vector<BYTE>> blocks;
};

struct Lists {
  Lists() {
    g_pScanStaging = staging.get();
    g_pScanResult = result.get();
    g_pSiteList = site.get();
    std::memset(g_pSiteList, 0, kScanBufferSize);
    SetScanStagingBuffer(g_pScanStaging, kScanBufferSize);
    g_pfnBuildChannelList = nullptr;
  }
  ~Lists() { SetScanStagingBuffer(nullptr, 0); }
  std::unique_ptr<BYTE[]> staging{new BYTE[kScanBufferSize]};
  std::unique_ptr<BYTE[]> result{new BYTE[kScanBufferSize]};
  std::unique_ptr<BYTE[]> site{new BYTE[kScanBufferSize]};
};

// The scan of this tick converted into the staging list: every third
// network is heard.
void Convert(const Scan& scan, int tick) {
  std::memset(g_pScanStaging, 0, kScanBufferSize);
  size_t end = 4;
  for (size_t i = static_cast<size_t>(tick % 3); i < scan.blocks.size(); i += 3)
    ConvertBssEntry(*reinterpret_cast<const WLAN_BSS_ENTRY*>(scan.blocks[i].data()), g_pScanStaging,
                    kScanBufferSize, &end);
}

void ParseAll(const BYTE* list) {
  ULONG count = 0;
  std::memcpy(&count, list, 4);
  size_t at = 4;
  BYTE mcs[16];
  for (ULONG i = 0; i < count; ++i) {
    ULONG length = 0;
    std::memcpy(&length, list + at, 4);
    for (int kind = kBssIeSecurity; kind <= kBssIeBeaconWord; ++kind)
      benchmark::DoNotOptimize(ParseBssIE(list + at, length, kind, mcs));
    at += length;
  }
}

void MonitorTick(benchmark::State& state) {
  sim::Machine& machine = Machine();
  const Scan scan(static_cast<int>(state.range(0)));
  Lists lists;
  int tick = 0;
  for (auto _ : state) {
    Convert(scan, tick);
    ParseAll(g_pScanStaging);
    MergeScanList();
    ++tick;
    state.PauseTiming();
    machine.Get<sim::Clock>().AdvanceTo(machine.Get<sim::Clock>().NowMs() + 2000);
    state.ResumeTiming();
  }
  ULONG kept = 0;
  std::memcpy(&kept, g_pSiteList, 4);
  state.counters["site_entries"] = kept;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(MonitorTick)->RangeMultiplier(10)->Range(50, 5000)->Arg(500)->Complexity(benchmark::oN);

void ConvertOnly(benchmark::State& state) {
  Machine();
  const Scan scan(static_cast<int>(state.range(0)));
  Lists lists;
  for (auto _ : state) Convert(scan, 0);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ConvertOnly)->RangeMultiplier(10)->Range(50, 5000)->Complexity(benchmark::oN);

void MergeOnly(benchmark::State& state) {
  sim::Machine& machine = Machine();
  const Scan scan(static_cast<int>(state.range(0)));
  Lists lists;
  int tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Convert(scan, tick++);
    machine.Get<sim::Clock>().AdvanceTo(machine.Get<sim::Clock>().NowMs() + 2000);
    state.ResumeTiming();
    MergeScanList();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(MergeOnly)->RangeMultiplier(10)->Range(50, 5000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
