/*
 * Runs adapter discovery against simulated machines described in text and checks the globals it
 * leaves behind: device path, adapter names, chip kind and bus flags. The order is the same
 * throughout: build the machine, load the family table, then call DiscoverAdapter, which matches
 * hardware ids against that table. The ini reader and the chooser are plain function pointers, so
 * what they return or record lives in namespace-level variables that SetUp resets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DeviceMachine.h"
#include "platform/sim/Registry.h"
#include "station/device/AdapterChooser.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"

using namespace corvina;

namespace {

// The program ini's family sections as the test gives them.
std::map<std::string, std::string> g_ini;

// Looks a value up under "section/key", for example "Elvast/DeviceID_1". A key that is absent
// yields the caller's default, and snprintf cuts the text to the buffer and terminates it.
void ReadTestIni(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size) {
  auto it = g_ini.find(std::string(section) + "/" + key);
  std::snprintf(out, size, "%s", it == g_ini.end() ? def : it->second.c_str());
}

// Candidates passed to the last chooser call. SetUp empties it, so an empty list after discovery
// means ChooseRecorded did not run.
std::vector<DWORD> g_offered;
DWORD g_pick = 1;
// Picks by position without a range check, so a test that reaches it needs more than g_pick
// candidates. With the default of 1 that means at least two.
DWORD ChooseRecorded(HWND, HDEVINFO, const DWORD* candidates, int count) {
  g_offered.assign(candidates, candidates + count);
  return candidates[g_pick];
}

class Discovery : public ::testing::Test {
 protected:
  // The globals SetUp sets belong to the process the test's machine uses.
  devtest::TestProcess process_;
  // The fixture constructs process_ before SetUp runs, so these assignments already land in that
  // process's globals.
  void SetUp() override {
    g_ini.clear();
    g_offered.clear();
    g_pick = 1;
    g_OsKind = OS_KIND_VISTA;
    DeviceIoPath[0] = 0;
    g_AdapterClassKey[0] = g_AdapterInstanceId[0] = g_AdapterName[0] = g_AdapterHardwareId[0] = 0;
    // No family the tests expect has kind -1, so a later 5 or 6 can only come from a match.
    g_ChipKind = -1;
    g_bUsbAdapter = g_bPciAdapter = g_bFirstGenChip = g_bHtSettingSupported = 0;
    d.m_pfnReadIniString = ReadTestIni;
    g_pfnChooseAdapter = ChooseRecorded;
  }
  // One test installs a lambda that writes through pointers to its own locals. The chooser must be
  // put back before another test can call it.
  void TearDown() override { g_pfnChooseAdapter = ChooseFirstAdapter; }
  CAdapterDiscovery d;
};

const char* kPciElvast =
    "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B\ninstance={BBBBBBBB-0000-0000-0000-000000000001}\n"
    "friendly_name=Korvel PCI\n";
// The friendly name is empty on purpose, so the adapter's name has to come from the description.
const char* kUsbCedrix =
    "[adapter]\nhardware_id=USB\\VID_1A2B&PID_3070\ninstance={BBBBBBBB-0000-0000-0000-000000000002}\n"
    "friendly_name=\ndescription=Korvel USB Stick\n";

}  // namespace

TEST_F(Discovery, IniTableStopsAtTheFirstGapAndUpperCases) {
  // The first 21 characters are exactly "PCI\VEN_1A2B&DEV_0601", so the cut drops the SUBSYS part
  // and leaves a vendor and device id.
  g_ini["Elvast/DeviceID_1"] = "pci\\ven_1a2b&dev_0601&subsys_0001";  // longer than 21: cut
  g_ini["Elvast/DeviceID_3"] = "PCI\\VEN_9999&DEV_9999";              // after a gap: never read
  g_ini["Cedrix/DeviceID_1"] = "USB\\VID_1A2B&PID_3070";
  d.LoadDeviceFamilyTable();
  // Two rows, one from each family: Elvast has no DeviceID_2, which ends its numbering before
  // DeviceID_3.
  ASSERT_EQ(d.m_DeviceFamilyCount, 2);
  EXPECT_STREQ(d.m_pDeviceFamilyTable[0].id, "USB\\VID_1A2B&PID_3070");  // Cedrix is read before Elvast
  EXPECT_EQ(d.m_pDeviceFamilyTable[0].kind, 5u);
  EXPECT_STREQ(d.m_pDeviceFamilyTable[1].id, "PCI\\VEN_1A2B&DEV_0601");
  EXPECT_EQ(d.m_pDeviceFamilyTable[1].kind, 6u);
  EXPECT_EQ(d.BuildDeviceFamilyTable(0), 2) << "counting stores nothing";
}

TEST_F(Discovery, MatchingRules) {
  g_ini["Hazmor/DeviceID_1"] = "usb\\vid_1a2b&pid_7777";
  g_ini["Lartho/DeviceID_1"] = "PCI\\VEN_1A2B&DEV_0701";
  g_ini["Lartho/DeviceID_2"] = "PCI\\VEN_1A2B";  // shorter than the id: never matches
  d.LoadDeviceFamilyTable();
  // The row's 21 characters are compared with the start of the id, so the trailing REV part does
  // not matter. The lower-case ini text matches because loading turned it to upper case.
  EXPECT_EQ(d.MatchDeviceFamily("USB\\VID_1A2B&PID_7777&REV_0001"), 1);
  EXPECT_EQ(g_ChipKind, 8);
  EXPECT_EQ(g_bUsbAdapter, 1);
  EXPECT_EQ(g_bPciAdapter, 0);
  EXPECT_EQ(d.MatchDeviceFamily("PCI\\VEN_1A2B&DEV_0701&SUBSYS_1"), 1);
  EXPECT_EQ(g_ChipKind, 10);
  // A match sets both bus flags, so the USB flag from the match before is cleared here.
  EXPECT_EQ(g_bUsbAdapter, 0);
  EXPECT_EQ(g_bPciAdapter, 1);
  // The short Lartho row is a prefix of this id, and still gives no match.
  EXPECT_EQ(d.MatchDeviceFamily("PCI\\VEN_1A2B&DEV_0702"), 0);
  // With an ini table, the built-in rows are never consulted.
  EXPECT_EQ(d.MatchAnyFamily("USB\\VID_1A2B&PID_3070"), 0);

  // A reader that returns an empty string for every key leaves the table with no rows, and only
  // then do the built-in rows answer.
  CAdapterDiscovery builtIn;
  builtIn.m_pfnReadIniString = [](LPCSTR, LPCSTR, LPCSTR, LPSTR out, DWORD) { out[0] = 0; };
  builtIn.LoadDeviceFamilyTable();
  EXPECT_EQ(builtIn.m_DeviceFamilyCount, 0);
  g_bUsbAdapter = g_bPciAdapter = 0;
  EXPECT_EQ(builtIn.MatchAnyFamily("USB\\VID_1A2B&PID_3070"), 1);
  EXPECT_EQ(g_ChipKind, 5);
  EXPECT_EQ(g_bUsbAdapter, 1);
  g_bUsbAdapter = g_bPciAdapter = 0;
  EXPECT_EQ(builtIn.MatchAnyFamily("PCI\\VEN_1A2B&DEV_0601&SUBSYS_2"), 1);
  EXPECT_EQ(g_ChipKind, 6);
  EXPECT_EQ(g_bPciAdapter, 1);
  EXPECT_EQ(g_bUsbAdapter, 0);
}

TEST_F(Discovery, NoAdapterFindsNothing) {
  devtest::DeviceMachine m("[os]\n");
  d.LoadDeviceFamilyTable();
  // Starts above zero so that the check below can tell a reset counter from one that was not
  // touched.
  d.m_DriverNotReadyCount = 2;
  EXPECT_EQ(d.DiscoverAdapter(), 0);
  EXPECT_EQ(d.m_DriverNotReadyCount, 0);
  EXPECT_STREQ(DeviceIoPath, "");
}

TEST_F(Discovery, OnePciAdapterIsBound) {
  devtest::DeviceMachine m(kPciElvast);
  d.LoadDeviceFamilyTable();  // empty ini: built-in tables
  // The name check sits inside the callback and would pass unnoticed if the callback did not run,
  // so the flag records the call.
  bool attached = false;
  d.m_AttachNativeWifi = [&](const char* name) {
    attached = true;
    EXPECT_STREQ(name, "Korvel PCI");
  };
  ASSERT_EQ(d.DiscoverAdapter(), 1);
  EXPECT_TRUE(attached);
  EXPECT_STREQ(DeviceIoPath, "\\\\.\\{BBBBBBBB-0000-0000-0000-000000000001}");
  EXPECT_STREQ(g_AdapterInstanceId, "{BBBBBBBB-0000-0000-0000-000000000001}");
  // The machine's id goes on with a SUBSYS part, but only the 21 characters of the family row are
  // kept.
  EXPECT_STREQ(g_AdapterHardwareId, "PCI\\VEN_1A2B&DEV_0601");
  EXPECT_STREQ(g_AdapterName, "Korvel PCI");
  EXPECT_STREQ(g_AdapterClassKey,
               "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000");
  EXPECT_EQ(g_ChipKind, 6);
  EXPECT_EQ(g_bUsbAdapter, 0);
  EXPECT_EQ(g_bFirstGenChip, 0);
  EXPECT_EQ(g_bHtSettingSupported, 1) << "Elvast on Vista without CountryWirelessMode";
  EXPECT_TRUE(g_pfnChooseAdapter == ChooseRecorded && g_offered.empty()) << "one candidate needs no chooser";
  EXPECT_EQ(IsAdapterPresent(), 1);
}

TEST_F(Discovery, SeveralAdaptersGoThroughTheChooserAndUnopenableOnesAreNotOffered) {
  devtest::DeviceMachine m(std::string(kPciElvast) + kUsbCedrix +
                           "[adapter]\nhardware_id=USB\\VID_1A2B&PID_3071\nopenable=0\n");
  d.LoadDeviceFamilyTable();
  g_pick = 1;
  // Starts at -1 so that a chooser that was not called differs from one that saw m_Busy as 0.
  int busyDuringChooser = -1;
  // The chooser is a plain function pointer, so its lambda can't capture. It reaches the discovery
  // object and the local result through static pointers.
  static CAdapterDiscovery* current;
  current = &d;
  static int* busySeen;
  busySeen = &busyDuringChooser;
  g_pfnChooseAdapter = [](HWND, HDEVINFO, const DWORD* c, int n) -> DWORD {
    g_offered.assign(c, c + n);
    *busySeen = current->m_Busy;
    return c[1];
  };
  ASSERT_EQ(d.DiscoverAdapter(), 1);
  // The third adapter has openable=0, so index 2 is not offered.
  EXPECT_EQ(g_offered, (std::vector<DWORD>{0, 1}));
  EXPECT_EQ(busyDuringChooser, 1);
  EXPECT_EQ(d.m_Busy, 0);
  // The USB adapter chosen after a PCI candidate was seen is reported as USB.
  EXPECT_EQ(g_bUsbAdapter, 1);
  EXPECT_EQ(g_bPciAdapter, 0);
  EXPECT_EQ(g_ChipKind, 5);
  EXPECT_STREQ(g_AdapterInstanceId, "{BBBBBBBB-0000-0000-0000-000000000002}");
  EXPECT_STREQ(g_AdapterName, "Korvel USB Stick") << "no friendly name: the description";
  EXPECT_EQ(g_bHtSettingSupported, 0) << "Cedrix takes no 802.11n settings";
}

// While the driver reports not ready, each of the first three calls returns 0 and raises the
// counter. The fourth binds the adapter anyway and sets the counter back to 0.
TEST_F(Discovery, DriverNeverReadySucceedsOnTheFourthCall) {
  devtest::DeviceMachine m(kPciElvast);
  m.adapter()->SetU32(OID_KX_DRIVER_READY, 0);
  d.LoadDeviceFamilyTable();
  EXPECT_EQ(d.DiscoverAdapter(), 0);
  EXPECT_EQ(d.DiscoverAdapter(), 0);
  EXPECT_EQ(d.DiscoverAdapter(), 0);
  EXPECT_EQ(d.m_DriverNotReadyCount, 3);
  EXPECT_EQ(d.DiscoverAdapter(), 1);
  EXPECT_EQ(d.m_DriverNotReadyCount, 0);
  int readyQueries = 0;
  for (auto& r : m.adapter()->Log())
    if (r.oid == OID_KX_DRIVER_READY) ++readyQueries;
  // One query for each call: the fourth asks the driver too, before going on without a ready
  // answer.
  EXPECT_EQ(readyQueries, 4);
}

TEST_F(Discovery, AdapterOfNoFamilyIsSkipped) {
  devtest::DeviceMachine m("[adapter]\nhardware_id=PCI\\VEN_8888&DEV_0001\n");
  d.LoadDeviceFamilyTable();
  EXPECT_EQ(d.DiscoverAdapter(), 0);
  // The id is matched before anything is sent, so an adapter of no family gets no request.
  EXPECT_TRUE(m.adapter()->Log().empty());
}

// A program's discovery globals start with no family: the driver-file row
// stays -1 until a family matches.
TEST(DiscoveryStart, FamilyIndexIsMinusOneUntilAFamilyMatches) {
  struct Case {
    const char* adapter;
    int family;
  };
  for (const Case& c : {Case{"[adapter]\nhardware_id=PCI\\VEN_8888&DEV_0001\n", -1}, Case{kPciElvast, 6}}) {
    // A new process for each round gives new globals, so neither case sees the index the other
    // left.
    devtest::TestProcess process;
    devtest::DeviceMachine m(c.adapter);
    EXPECT_EQ(g_DeviceFamilyIndex, -1) << c.adapter;
    CAdapterDiscovery d;
    d.LoadDeviceFamilyTable();
    d.DiscoverAdapter();
    EXPECT_EQ(g_DeviceFamilyIndex, c.family) << c.adapter;
  }
}

TEST_F(Discovery, Windows98SeUsesTheFamilyDeviceName) {
  devtest::DeviceMachine m("[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0201\nfamily=Aldane\n");
  g_OsKind = OS_KIND_WIN98SE;
  d.LoadDeviceFamilyTable();
  ASSERT_EQ(d.DiscoverAdapter(), 1);
  // The path is built from the family name here, not from the instance id, which stays empty.
  EXPECT_STREQ(DeviceIoPath, "\\\\.\\Aldane");
  EXPECT_EQ(g_bFirstGenChip, 1);
  EXPECT_STREQ(g_AdapterInstanceId, "");
  EXPECT_EQ(std::string(g_AdapterClassKey).rfind("System\\CurrentControlSet\\Services\\Class\\", 0), 0u);
  g_OsKind = OS_KIND_WIN98;
  EXPECT_EQ(d.DiscoverAdapter(), 0) << "the first edition of 98 forms no path";
}

TEST_F(Discovery, HtSupportFollowsCountryWirelessMode) {
  devtest::DeviceMachine m(kPciElvast);
  d.LoadDeviceFamilyTable();
  // Discovery has to come first, because it fills g_AdapterClassKey, from which the registry key
  // below is built.
  ASSERT_EQ(d.DiscoverAdapter(), 1);
  auto& reg = sim::TheMachine().Get<sim::Registry>();
  std::string key = std::string("HKLM\\") + g_AdapterClassKey;
  // The answer follows bits 24 and 8 of the value. 0x11000000 has bit 24 set and is supported;
  // 0x02000200 and 0x10000000 have neither bit and are not.
  struct {
    DWORD value;
    int supported;
  } cases[] = {{0x01000000, 1}, {0x00000100, 1}, {0x02000200, 0}, {0x00000000, 0}, {0x10000000, 0}, {0x00001000, 0}, {0x11000000, 1}};
  for (auto c : cases) {
    reg.SetValue(key, "CountryWirelessMode", REG_BINARY, &c.value, 4);
    EXPECT_EQ(IsHtSettingSupported(6), c.supported) << std::hex << c.value;
  }
  // The first four bytes read little-endian as 0x00000100, a supported value above.
  BYTE longer[8] = {0x00, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  reg.SetValue(key, "CountryWirelessMode", REG_BINARY, longer, 8);
  EXPECT_EQ(IsHtSettingSupported(6), 1) << "the first four bytes count";
  EXPECT_EQ(IsHtSettingSupported(5), 0);
  g_OsKind = OS_KIND_NT4;
  EXPECT_EQ(IsHtSettingSupported(6), 0);
}

TEST_F(Discovery, FamilyTableFromTheProgramIniBesideTheExecutable) {
  devtest::DeviceMachine m(kUsbCedrix);
  // The folder may be there already, which is as good as creating it.
  ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Korvel", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  const char* ini = "C:\\Program Files\\Korvel\\Corvina.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("Junaro", "DeviceID_1", "usb\\vid_1a2b&pid_3070", ini));
  ASSERT_TRUE(WritePrivateProfileStringA("Junaro", "DeviceID_2", std::string(80, 'X').c_str(), ini));
  // Keeps the reader it was constructed with, unlike d, whose reader SetUp replaced with the map.
  CAdapterDiscovery fromIni;  // the default reader
  fromIni.LoadDeviceFamilyTable();
  ASSERT_EQ(fromIni.m_DeviceFamilyCount, 2);
  EXPECT_EQ(std::string(fromIni.m_pDeviceFamilyTable[1].id), std::string(21, 'X')) << "long values are cut";
  ASSERT_EQ(fromIni.DiscoverAdapter(), 1);
  // The built-in rows give this id kind 5, so 9 can only come from the Junaro section.
  EXPECT_EQ(g_ChipKind, 9) << "the ini's family wins over the built-in row";
  EXPECT_EQ(g_bUsbAdapter, 1);
}
