/*
 * Exercises the adapter settings kept in the registry class key: which channels a region allows,
 * how a stored channel is repaired, how values move between the class key, Default and ApDefault,
 * and how the IHV extension is registered. Each registry test builds a simulated machine, seeds
 * the registry directly, then calls the code through a CRegistryProxy and reads back the registry,
 * the driver's request log or the service's log. The proxy's first argument, together with the
 * user's rights, decides whether a write is made directly, goes through the service or is refused.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/sim/Registry.h"
#include "platform/sim/RegistryService.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

const char* const kAdapter = devtest::kOneAdapter;
const char* const kClassKey = devtest::kOneAdapterClassKey;
// The simulated registry is addressed with the root in the path, whereas g_AdapterClassKey holds
// the same path without it.
const std::string kHklm = std::string("HKLM\\") + kClassKey;

// BuildRegionChannelList returns how many bytes it filled in, and just those are turned into ints
// so that a mismatch prints as numbers.
std::vector<int> Channels(int chip, int mode, DWORD region) {
  BYTE out[64] = {};
  int n = BuildRegionChannelList(chip, mode, region, out, 64);
  return std::vector<int>(out, out + n);
}

std::vector<int> Range(int first, int last, int step = 1) {
  std::vector<int> r;
  for (int c = first; c <= last; c += step) r.push_back(c);
  return r;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The region word holds the 2.4 GHz region in its low byte and the 5 GHz region in the next one.
// So 0x0A00 is 5 GHz region 10 with 2.4 GHz region 0, and for chip kind 4 in mode 2 it gives 34 to
// 48 in steps of 2, then 52 to 64 in steps of 4. In mode 5 the 2.4 GHz channels come before the 5
// GHz ones, and the order is compared too.
TEST(RegionChannels, TableCases) {
  struct Case {
    int chip, mode;
    DWORD region;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {6, 0, 1, Range(1, 13)},
      {0, 0, 1, Range(1, 11)},
      {0, 0, 2, Range(1, 13)},
      {4, 0, 31, Range(1, 14)},
      {3, 0, 1, {}},                               // a chip kind without 2.4 GHz table
      {6, 2, 0x0200, Range(36, 64, 4)},            // mode 2: 5 GHz only
      {4, 2, 0x0B00, {}},                          // region 11 offers kind 4 nothing
      {4, 2, 0x0900, {34, 38, 42, 46}},
      {4, 2, 0x0A00, Join(Range(34, 48, 2), Range(52, 64, 4))},
      {6, 5, 0x0000, Join(Range(1, 11), Join(Range(36, 64, 4), Range(149, 165, 4)))},
      {6, 0, 0x0200, Range(1, 11)},                // mode 0: no 5 GHz list
  };
  for (const Case& c : cases)
    EXPECT_EQ(Channels(c.chip, c.mode, c.region), c.expected) << c.chip << "/" << c.mode << "/" << c.region;
}

class ClassKey : public ::testing::Test {
 protected:
  // The globals SetUp sets belong to the process the test's machine uses.
  devtest::TestProcess process_;
  // Chip kind and OS kind are set again before each test, so a test may change them, as one below
  // does with kind 4, without restoring them.
  void SetUp() override {
    std::strcpy(DeviceIoPath, "\\\\.\\{AAAAAAAA-0000-0000-0000-000000000001}");
    std::strcpy(g_AdapterClassKey, kClassKey);
    g_OsKind = OS_KIND_VISTA;
    g_ChipKind = 6;
  }
  // Queued sets are flushed first, while DeviceIoPath still names the adapter. The machine local
  // to the test body is already gone by now, but process_ is still alive, so these are the same
  // globals that SetUp filled.
  void TearDown() override {
    FlushPendingSets();
    DeviceIoPath[0] = 0;
    g_AdapterClassKey[0] = 0;
    g_bAdministrator = 0;
  }
  // Looked up on each call instead of being kept, because a test may build more than one machine.
  sim::Registry& Reg() { return sim::TheMachine().Get<sim::Registry>(); }
  std::string Value(const std::string& path, const char* name) { return devtest::RegistryText(path, name); }
};

TEST_F(ClassKey, ChannelOutsideTheRegionIsRepairedHereAndInDefault) {
  devtest::DeviceMachine m(kAdapter);
  g_bAdministrator = 1;
  // Bit 0x80 of the low byte marks the 2.4 GHz region as fixed and is stripped from the result:
  // 0x0281 is read as 0x0201. The 5 GHz byte lacks that bit, so its region stays settable.
  m.adapter()->SetU32(OID_KX_COUNTRY_REGION, 0x0200 | 0x80 | 1);  // 2.4 GHz fixed by the driver
  Reg().SetString(kHklm, "WirelessMode", "2", false);
  Reg().SetString(kHklm, "Channel", "6", false);
  Reg().CreateKey(kHklm + "\\Default");
  CRegistryProxy proxy(0, 0);
  EXPECT_EQ(ReadWirelessModeAndChannel(proxy, nullptr), 1);
  EXPECT_EQ(g_bBgRegionSettable, 0);
  EXPECT_EQ(g_bARegionSettable, 1);
  EXPECT_EQ(g_CountryRegion, 0x0201u);
  EXPECT_EQ(g_WirelessMode, 2);
  // Mode 2 with 5 GHz region 2 allows 36 to 64. The stored 6 is not among them, so the first
  // channel of the list replaces it.
  EXPECT_EQ(Value(kHklm, "Channel"), "36");
  EXPECT_EQ(Value(kHklm + "\\Default", "Channel"), "36");
}

// Region 1 allows 1 to 13 on chip kind 6, so 13 is the last channel that can stand. The second
// half switches to a kind and region whose list is empty, where there is no first channel to fall
// back on and "0" is stored instead.
TEST_F(ClassKey, AChannelInTheListStandsAndAnEmptyListWritesZero) {
  devtest::DeviceMachine m(kAdapter);
  g_bAdministrator = 1;
  m.adapter()->SetU32(OID_KX_COUNTRY_REGION, 1);
  Reg().SetString(kHklm, "WirelessMode", "0", false);
  Reg().SetString(kHklm, "Channel", "13", false);
  CRegistryProxy proxy(0, 0);
  ReadWirelessModeAndChannel(proxy, nullptr);
  EXPECT_EQ(Value(kHklm, "Channel"), "13");

  g_ChipKind = 4;
  m.adapter()->SetU32(OID_KX_COUNTRY_REGION, 0x0B00);
  Reg().SetString(kHklm, "WirelessMode", "2", false);
  ReadWirelessModeAndChannel(proxy, nullptr);
  EXPECT_EQ(Value(kHklm, "Channel"), "0");
}

TEST_F(ClassKey, WithoutAStoredWirelessModeTheDualBandStartKeepsA5GHzChannel) {
  // The suite runs every case in a process of its own, so this is the value
  // the program starts with: the dual-band mode, not 802.11b only.
  ASSERT_EQ(g_WirelessMode, 5);
  devtest::DeviceMachine m(kAdapter);
  g_bAdministrator = 1;
  m.adapter()->SetU32(OID_KX_COUNTRY_REGION, 0x0000);
  // With no stored mode the global keeps its value of 5, whose list for region 0 includes 36. A
  // mode limited to 2.4 GHz would have the channel rewritten.
  Reg().DeleteValue(kHklm, "WirelessMode");
  Reg().SetString(kHklm, "Channel", "36", false);
  CRegistryProxy proxy(0, 0);
  ReadWirelessModeAndChannel(proxy, nullptr);
  EXPECT_EQ(g_WirelessMode, 5);
  EXPECT_EQ(Value(kHklm, "Channel"), "36");
}

TEST_F(ClassKey, CountryRegionCombinesBothBands) {
  devtest::DeviceMachine m(kAdapter);
  CRegistryProxy proxy(0, 0);
  EXPECT_EQ(ReadCountryRegion(proxy), 0u);  // neither stored
  // A 2.4 GHz region the driver fixed is not stored; the 5 GHz one still counts.
  Reg().SetString(kHklm, "CountryRegionABand", "10", false);
  // 10 in the high byte is 10 * 256 = 2560, and adding the 2.4 GHz region 1 below makes 2561.
  EXPECT_EQ(ReadCountryRegion(proxy), 2560u);
  Reg().SetString(kHklm, "CountryRegion", "1", false);
  EXPECT_EQ(ReadCountryRegion(proxy), 2561u);
  // Any text gives a word, without overflowing on the way.
  Reg().SetString(kHklm, "CountryRegionABand", "-2147483648", false);
  // The low byte of -2147483648 is 0, so the 5 GHz half adds nothing and the 2.4 GHz region 1
  // remains.
  EXPECT_EQ(ReadCountryRegion(proxy), 1u);
}

TEST_F(ClassKey, OpModeWriteThatFailsLeavesTheDriverAlone) {
  devtest::DeviceMachine m(kAdapter, false);
  CRegistryProxy refused(0, 0);  // a standard user who may not change settings
  EXPECT_EQ(WriteOpModeAp(refused), 0);
  // OIDs are compared by their low 16 bits, so a request still matches when its upper bits differ
  // from the constant's. The registry write has to succeed before the driver is told, otherwise
  // the two would disagree about the mode.
  for (const auto& r : m.adapter()->Log()) EXPECT_FALSE(r.set && (r.oid & 0xFFFF) == (OID_KX_OP_MODE & 0xFFFF));
  EXPECT_EQ(Value(kHklm, "OpMode"), "<missing>");

  CRegistryProxy allowed(1, 0);  // through the service
  EXPECT_EQ(WriteOpModeAp(allowed), 1);
  EXPECT_EQ(Value(kHklm, "OpMode"), "1");
  bool sent = false;
  for (const auto& r : m.adapter()->Log()) sent |= r.set && (r.oid & 0xFFFF) == (OID_KX_OP_MODE & 0xFFFF);
  EXPECT_TRUE(sent);
}

TEST_F(ClassKey, CopiesCarryValuesExactlyAndReportAFailedWrite) {
  devtest::DeviceMachine m(kAdapter);
  g_bAdministrator = 1;
  Reg().SetString(kHklm, "Channel", "6", false);
  // Control bytes at the start of the key must survive the copy unchanged, since the value is
  // carried as stored and not interpreted.
  Reg().SetString(kHklm, "WEPKey1", "\x1D\x1Estored", false);
  Reg().CreateKey(kHklm + "\\Default");
  Reg().CreateKey(kHklm + "\\ApDefault");
  Reg().SetString(kHklm + "\\ApDefault", "SSID", "SoftAP-01", false);
  CRegistryProxy proxy(0, 0);
  EXPECT_EQ(CopyClassKeyToDefault(proxy), 1);
  EXPECT_EQ(Value(kHklm + "\\Default", "WEPKey1"), "\x1D\x1Estored");
  EXPECT_EQ(Value(kHklm + "\\Default", "Channel"), "6");
  EXPECT_EQ(CopyApDefaultToClassKey(proxy), 1);
  EXPECT_EQ(Value(kHklm, "SSID"), "SoftAP-01");

  // A standard user without the service's help: the copy fails and says so.
  g_bAdministrator = 0;
  // Both the program's own flag and the simulated process's rights are dropped, and the proxy is
  // built with 0, so neither a direct write nor the service is left.
  sim::Process* p = sim::CurrentProcess();
  p->administrator = false;
  CRegistryProxy refused(0, 0);
  EXPECT_EQ(CopyDefaultToClassKey(refused), 0);
}

TEST_F(ClassKey, CopiesCarryEveryValueWholeWhateverItsSize) {
  devtest::DeviceMachine m(kAdapter);
  g_bAdministrator = 1;
  // The sizes differ on purpose: 361 bytes for the station's list, a longer one for the soft-AP
  // and 4000 for the blob. The second copy also has to replace a shorter list already in the class
  // key.
  const std::vector<uint8_t> station = devtest::AccessList(20), ap = devtest::AccessList(32);
  ASSERT_EQ(station.size(), 361u);
  const std::vector<uint8_t> blob(4000, 0xA5);
  Reg().SetValue(kHklm, "AccessControlList", REG_MULTI_SZ, station.data(), station.size());
  Reg().SetValue(kHklm, "Blob", REG_BINARY, blob.data(), blob.size());
  Reg().SetString(kHklm, "Channel", "6", false);
  Reg().CreateKey(kHklm + "\\Default");
  Reg().CreateKey(kHklm + "\\ApDefault");
  Reg().SetValue(kHklm + "\\ApDefault", "AccessControlList", REG_MULTI_SZ, ap.data(), ap.size());
  CRegistryProxy proxy(0, 0);
  EXPECT_EQ(CopyClassKeyToDefault(proxy), 1);
  ASSERT_TRUE(Reg().GetValue(kHklm + "\\Default", "Blob").has_value());
  EXPECT_EQ(Reg().GetValue(kHklm + "\\Default", "AccessControlList")->data, station);
  EXPECT_EQ(Reg().GetValue(kHklm + "\\Default", "Blob")->data, blob);
  EXPECT_EQ(Value(kHklm + "\\Default", "Channel"), "6");
  EXPECT_EQ(CopyApDefaultToClassKey(proxy), 1);
  ASSERT_TRUE(Reg().GetValue(kHklm, "AccessControlList").has_value());
  EXPECT_EQ(Reg().GetValue(kHklm, "AccessControlList")->data, ap);
}

// A standard user whose adapter settings go through the registry service: a
// value too large for one of its requests cannot be written.
TEST_F(ClassKey, HandOverToTheAccessPointThatFailsPutsTheClassKeyBackExactly) {
  struct Case {
    const char* name;
    size_t apValueSize;  // of ApDefault's Blob, written after its other values
    int result;
  };
  for (const Case& c : {Case{"fits", 600, kHandedOver}, Case{"too large for the service", 1100, kHandOverFailed}}) {
    // A new machine for each case, with its registry seeded again, keeps the first hand-over's
    // results out of the second.
    devtest::DeviceMachine m(kAdapter, false);
    g_bAdministrator = 0;
    Reg().SetString(kHklm, "SSID", "Station-01", false);
    Reg().SetString(kHklm, "Channel", "6", false);
    Reg().SetString(kHklm, "OpMode", "0", false);
    // A DWORD among the strings makes the comparison below cover value types as well as bytes.
    Reg().SetDword(kHklm, "CCX2Control", 0x4621);
    // What an earlier save left in Default: a value the class key no longer
    // has, and an older channel.
    Reg().CreateKey(kHklm + "\\Default");
    // These two leftovers would give away a rollback that merely copied Default over the class
    // key: Aged would appear there, and Channel could turn into 11.
    Reg().SetString(kHklm + "\\Default", "Aged", "stale", false);
    Reg().SetString(kHklm + "\\Default", "Channel", "11", false);
    Reg().CreateKey(kHklm + "\\ApDefault");
    Reg().SetString(kHklm + "\\ApDefault", "SSID", "SoftAP-01", false);
    Reg().SetString(kHklm + "\\ApDefault", "HideSSID", "1", false);
    Reg().SetString(kHklm + "\\ApDefault", "WPAPSK", "soft-ap-key", false);
    const std::vector<uint8_t> blob(c.apValueSize, 0x5A);
    Reg().SetValue(kHklm + "\\ApDefault", "Blob", REG_BINARY, blob.data(), blob.size());
    // Snapshot of type and raw bytes by name, taken before the call, against which the restored
    // key is compared.
    std::map<std::string, std::pair<DWORD, std::vector<uint8_t>>> before;
    for (const std::string& name : Reg().ValueNames(kHklm)) {
      const auto v = Reg().GetValue(kHklm, name);
      before[name] = {v->type, v->data};
    }
    CRegistryProxy allowed(1, 0);
    EXPECT_EQ(HandClassKeyToAccessPoint(allowed), c.result) << c.name;
    bool apModeSent = false;
    for (const auto& r : m.adapter()->Log()) apModeSent |= r.set && (r.oid & 0xFFFF) == (OID_KX_OP_MODE & 0xFFFF);
    // Holds for both outcomes: the station's settings are saved to Default before the soft-AP's
    // values go in, so a failure later on does not undo the save.
    EXPECT_EQ(Value(kHklm + "\\Default", "SSID"), "Station-01") << c.name;
    if (c.result == kHandedOver) {
      EXPECT_EQ(Value(kHklm, "SSID"), "SoftAP-01") << c.name;
      EXPECT_EQ(Value(kHklm, "OpMode"), "1") << c.name;
      EXPECT_TRUE(apModeSent) << c.name;
      continue;
    }
    // The class key holds what it held, value for value: the soft-AP's
    // values that went in before the failure are gone, nothing of Default's
    // came in.
    std::map<std::string, std::pair<DWORD, std::vector<uint8_t>>> after;
    for (const std::string& name : Reg().ValueNames(kHklm)) {
      const auto v = Reg().GetValue(kHklm, name);
      after[name] = {v->type, v->data};
    }
    // Walking the earlier values catches lost or altered ones, as after[name] yields an empty
    // entry for a missing name. It cannot notice additions, so values that only ApDefault or
    // Default had are checked by name below.
    for (const auto& [name, value] : before) EXPECT_EQ(after[name], value) << c.name << ": " << name;
    EXPECT_EQ(Value(kHklm, "Blob"), "<missing>") << c.name;
    EXPECT_EQ(Value(kHklm, "HideSSID"), "<missing>") << c.name;
    EXPECT_EQ(Value(kHklm, "WPAPSK"), "<missing>") << c.name;
    EXPECT_EQ(Value(kHklm, "Aged"), "<missing>") << c.name;
    EXPECT_EQ(Value(kHklm, "Channel"), "6") << c.name;
    EXPECT_FALSE(apModeSent) << c.name;
  }
}

}  // namespace

#include "station/device/IhvRegistration.h"

namespace {

// The service's log shows one switch with 0 followed by one with 1 for the same adapter, which is
// the single restart. It comes from the first Register call, which found the keys missing.
TEST_F(ClassKey, IhvRegistrationWritesWhatIsMissingAndRestartsTheAdapterOnce) {
  devtest::DeviceMachine m(kAdapter, true);
  CRegistryProxy proxy(1, 0);
  CIhvRegistrar registrar(proxy);
  registrar.Register();
  const std::string ext = kHklm + "\\Ndi\\IHVExtensions";
  EXPECT_EQ(Value(ext, "GroupName"), "Korvel IHV service");
  EXPECT_EQ(Reg().GetDword(ext, "AdapterOUI").value_or(0), 0x4096u);
  EXPECT_EQ(Value("HKCR\\CLSID\\{73407EDC-77F8-4183-9F20-D35867E6FEF2}\\InprocServer32", "ThreadingModel"), "Both");
  auto& service = sim::TheMachine().Get<sim::RegistryService>();
  EXPECT_EQ(service.AdapterSwitches(),
            (std::vector<std::string>{"0 {4D36E972-E325-11CE-BFC1-08002BE10318}\\0000",
                                      "1 {4D36E972-E325-11CE-BFC1-08002BE10318}\\0000"}));
  // Clearing the log leaves just what the second call asks for, and that must be nothing:
  // registering again neither rewrites values nor interrupts the connection.
  service.ClearLog();
  registrar.Register();  // both keys exist now
  EXPECT_TRUE(service.Log().empty());
}

TEST_F(ClassKey, IhvRegistrationIsAnAdministratorsWork) {
  // A standard user's registration goes to the service, which registers
  // no COM class and switches no adapter for them.
  devtest::DeviceMachine m(kAdapter, false);
  CRegistryProxy proxy(1, 0);
  CIhvRegistrar registrar(proxy);
  registrar.Register();
  EXPECT_EQ(Value(kHklm + "\\Ndi\\IHVExtensions", "GroupName"), "<missing>");
  EXPECT_FALSE(Reg().KeyExists("HKCR\\CLSID\\{73407EDC-77F8-4183-9F20-D35867E6FEF2}"));
  auto& service = sim::TheMachine().Get<sim::RegistryService>();
  EXPECT_TRUE(service.AdapterSwitches().empty());
  // A log with entries shows that the requests did reach the service, so the missing key and
  // values are its refusal and not a registrar that gave up before asking.
  EXPECT_FALSE(service.Log().empty());
}

}  // namespace
