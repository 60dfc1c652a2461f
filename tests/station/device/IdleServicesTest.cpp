// The device layer's services that nothing in the utility calls: the
// bridging client, the address renewal, the installer defaults and the IHV
// extension registration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/BridgeDevice.h"
#include "platform/sim/Dhcp.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Registry.h"
#include "platform/sim/RegistryService.h"
#include "station/device/AdapterAddress.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/BridgeDevice.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/IhvRegistration.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

// DeviceIoPath is built from this, and the renewal test expects it in the DHCP log, so it must
// stay equal to the instance that devtest::kOneAdapter describes.
const char kInstance[] = "{AAAAAAAA-0000-0000-0000-000000000001}";
const char* const kAdapter = devtest::kOneAdapter;
const char* const kClassKey = devtest::kOneAdapterClassKey;
const std::string kHklm = std::string("HKLM\\") + kClassKey;

// Each test builds its own simulated machine inside its body, so that machine is gone before
// TearDown runs. TearDown blanks the path, the class key and the administrator flag, but leaves
// g_OsKind and g_ChipKind, which SetUp gives fresh values before the next test.
class IdleServices : public ::testing::Test {
 protected:
  // The globals SetUp sets belong to the process the test's machine uses.
  devtest::TestProcess process_;
  void SetUp() override {
    std::snprintf(DeviceIoPath, sizeof DeviceIoPath, "\\\\.\\%s", kInstance);
    std::strcpy(g_AdapterClassKey, kClassKey);
    g_OsKind = OS_KIND_VISTA;
    g_ChipKind = 6;
  }
  void TearDown() override {
    // Comes before the path is cleared, so that sets still waiting from this test do not carry
    // over into the next one.
    FlushPendingSets();
    DeviceIoPath[0] = 0;
    g_AdapterClassKey[0] = 0;
    g_bAdministrator = 0;
  }
  static sim::Registry& Reg() { return sim::TheMachine().Get<sim::Registry>(); }
  static std::string Value(const std::string& path, const char* name) { return devtest::RegistryText(path, name); }
  // Matches on the query form of each logged OID, so a query and the set that belongs to it both
  // come back, in the order sent. The TX burst set, for example, is logged as 0xFFF10111 and is
  // still found under OID_KX_CONFIGURATION; the caller tells the two apart by r.set.
  static std::vector<sim::OidRequest> Requests(const std::shared_ptr<sim::Adapter>& a, DWORD queryOid) {
    std::vector<sim::OidRequest> out;
    for (const auto& r : a->Log())
      if (sim::Adapter::QueryForm(r.oid) == queryOid) out.push_back(r);
    return out;
  }
};

// ---- bridging client -------------------------------------------------------

TEST_F(IdleServices, BridgingIsSentOnlyToAVersionTwoDevice) {
  struct Case {
    DWORD version;
    int result;
    size_t requests;  // the version query, and the set when sent
  };
  // Versions 1 and 3 lie on either side of 2, so the table holds the check to equality: a test for
  // "at least 2" would fail the row for 3.
  for (const Case& c : {Case{1, 0, 1}, Case{3, 0, 1}, Case{2, 1, 2}}) {
    devtest::DeviceMachine m(std::string(kAdapter) + "[bridge]\nname=KvBridge\nversion=" +
                             std::to_string(c.version) + "\n");
    auto& bridge = sim::TheMachine().Get<sim::BridgeDevice>();
    CBridgeDevice device("KvBridge");
    ASSERT_EQ(device.m_bReady, 1);
    EXPECT_EQ(device.GetVersion(), c.version);
    // GetVersion above has already logged a query. Without the clearing, the counts below would
    // each be one too high and Log()[0] would not be SetBridging's own query.
    bridge.ClearLog();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(device.SetBridging(1), c.result) << c.version;
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // An ASSERT, because the lines below index the log and must not run on one that is too short.
    ASSERT_EQ(bridge.Log().size(), c.requests) << c.version;
    EXPECT_EQ(bridge.Log()[0].code, IOCTL_BRIDGE_GET_VERSION);
    EXPECT_EQ(bridge.Log()[0].input, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));  // preset word
    EXPECT_TRUE(bridge.Log()[0].overlapped);  // the object's own record
    if (c.result) {
      EXPECT_EQ(bridge.Log()[1].code, IOCTL_BRIDGE_SET_BRIDGING);
      EXPECT_EQ(bridge.Log()[1].outputLength, 0u);
      EXPECT_EQ(bridge.bridging().value_or(0), 1u);
      EXPECT_EQ(printed, "\nThis version support bridging.\n");
    } else {
      EXPECT_FALSE(bridge.bridging().has_value());
      EXPECT_EQ(printed, "");
    }
  }
}

// The first half opens a device that is not there, the second one that is. The machine is declared
// before the objects, so it outlives them and their destructors still find it.
TEST_F(IdleServices, BridgeThatDoesNotOpenSendsNothingAndClosesOnce) {
  devtest::DeviceMachine m(std::string(kAdapter) + "[bridge]\nname=KvBridge\npresent=0\n");
  CBridgeDevice absent("KvBridge");
  EXPECT_EQ(absent.m_bReady, 0);
  EXPECT_EQ(absent.m_hDevice, INVALID_HANDLE_VALUE);
  EXPECT_EQ(absent.m_Overlapped.hEvent, nullptr);
  // The version word is preset to 0xFFFFFFFF and comes back as it was when nothing answers. As
  // that is not 2, a failed query cannot pass for a device that supports bridging.
  EXPECT_EQ(absent.GetVersion(), 0xFFFFFFFFu);
  EXPECT_EQ(absent.SetBridging(1), 0);
  EXPECT_TRUE(sim::TheMachine().Get<sim::BridgeDevice>().Log().empty());

  auto& bridge = sim::TheMachine().Get<sim::BridgeDevice>();
  // Presence matters when the object is constructed, so a second object is made here instead of
  // using the first one again.
  bridge.SetPresent(true);
  {
    CBridgeDevice device("KvBridge");
    EXPECT_EQ(bridge.OpenHandles(), 1);
    device.Close();
    EXPECT_EQ(bridge.OpenHandles(), 0);
    // After Close the call must fail by itself, even with null buffers and a null overlapped
    // record, and must not reach a handle that is already closed.
    EXPECT_EQ(device.Control(IOCTL_BRIDGE_GET_VERSION, nullptr, 0, nullptr, 0, nullptr, nullptr), 0);
  }  // the destructor after Close closes nothing again
  EXPECT_EQ(bridge.OpenHandles(), 0);
}

TEST_F(IdleServices, ControlUsesTheCallersOverlappedRecord) {
  devtest::DeviceMachine m(std::string(kAdapter) + "[bridge]\nname=KvBridge\nversion=2\n");
  CBridgeDevice device("KvBridge");
  OVERLAPPED mine = {};
  // Manual reset and not signalled at first: the wait below can look at the event without changing
  // it, and a signalled state can only come from the request.
  mine.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // One word serves as input and output, so the version overwrites the preset.
  DWORD word = 0xFFFFFFFFu;
  DWORD returned = 0;
  ASSERT_EQ(device.Control(IOCTL_BRIDGE_GET_VERSION, &word, 4, &word, 4, &returned, &mine), 1);
  EXPECT_EQ(word, 2u);
  // Waiting with a timeout of zero only polls. The caller's event being signalled while the
  // device's own stays unsignalled shows which record the request was made with.
  EXPECT_EQ(WaitForSingleObject(mine.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(device.m_Overlapped.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(mine.hEvent);
}

// ---- address renewal -------------------------------------------------------

TEST_F(IdleServices, DhcpAdapterIsReleasedThenRenewed) {
  // A wired card listed first makes the 264-byte interface block too small.
  devtest::DeviceMachine m(std::string("[ip_interface]\nname={WIRED-0001}\n") + kAdapter);
  m.adapter();  // the adapters (and their class keys) are in place before the utility runs
  auto& dhcp = sim::TheMachine().Get<sim::Dhcp>();
  // The result is 1 here and also in the cases of the next test where nothing is renewed, so only
  // the DHCP log tells whether an address was really released and renewed.
  EXPECT_EQ(RenewAdapterAddress(), 1);
  EXPECT_EQ(dhcp.Log(), (std::vector<std::string>{std::string("release ") + kInstance,
                                                  std::string("renew ") + kInstance}));
}

// Three reasons to leave the address as it is: the interface has a fixed address, the class key
// names no instance, or the named instance has no interface. Each counts as success, with a result
// of 1 and an empty DHCP log.
TEST_F(IdleServices, AddressRenewalLeavesOthersAlone) {
  struct Case {
    const char* name;
    std::string overlay;
    bool dropInstanceId;
  };
  const Case cases[] = {
      {"static address", std::string("[ip_interface]\nname=") + kInstance + "\ndhcp=0\n", false},
      {"no instance id in the class key", "", true},
      {"adapter without an interface", "[-adapter]\n[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601\ninstance={BBBB}\n",
       false},
  };
  for (const Case& c : cases) {
    // rfind with position 0 is a starts-with test. An overlay that begins with "[-adapter]" brings
    // its own adapter section, so the usual description is not put in front of it.
    const bool ownAdapter = c.overlay.rfind("[-adapter]", 0) != 0;
    devtest::DeviceMachine m((ownAdapter ? std::string(kAdapter) : std::string()) + c.overlay);
    // Has to come before the registry edits below, since they change values of the class key that
    // this call puts in place.
    m.adapter();
    if (!ownAdapter) Reg().SetString(kHklm, "NetCfgInstanceId", kInstance);  // a key that names no interface
    if (c.dropInstanceId) Reg().DeleteValue(kHklm, "NetCfgInstanceId");
    EXPECT_EQ(RenewAdapterAddress(), 1) << c.name;
    EXPECT_TRUE(sim::TheMachine().Get<sim::Dhcp>().Log().empty()) << c.name;
  }
}

// The prefix \DEVICE\TCPIP_ takes 14 characters, so a 24-byte buffer has room for 9 more of the
// instance id and the terminating zero. An empty id gives an empty name, not the bare prefix.
TEST_F(IdleServices, InterfaceNameIsBounded) {
  char name[24];
  AdapterInterfaceName("{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}", name, sizeof name);
  EXPECT_EQ(std::string(name), std::string("\\DEVICE\\TCPIP_{6E4F1A20"));  // 23 characters and the zero
  AdapterInterfaceName("", name, sizeof name);
  EXPECT_STREQ(name, "");
}

// ---- installer defaults ------------------------------------------------------

TEST_F(IdleServices, ConfigToolSelectionIsWrittenOnce) {
  struct Case {
    const char* registry;  // the installer's key, or none
    const char* expected;
  };
  // Only a stored number 0 selects "0". A missing key, any other number such as 7, and a value of
  // the wrong type all end as "1".
  const Case cases[] = {
      {"", "1"},
      {"ConfigToolSelect=dword:0\n", "0"},
      {"ConfigToolSelect=dword:1\n", "1"},
      {"ConfigToolSelect=dword:7\n", "1"},
      {"ConfigToolSelect=sz:0\n", "1"},  // not a number: counts as missing
  };
  for (const Case& c : cases) {
    std::string overlay = kAdapter;
    // The first case adds no registry section at all, so it runs without the installer's key and
    // not merely without the value.
    if (*c.registry) overlay += std::string("[registry]\nkey=HKLM\\") + kInstallShieldKey + "\n" + c.registry;
    devtest::DeviceMachine m(overlay);
    m.adapter();
    g_bAdministrator = 1;
    CRegistryProxy proxy(0, 0);
    EXPECT_EQ(InitConfigToolOnce(proxy), 1) << c.registry;
    EXPECT_EQ(Value(kHklm, "RunOnceInitConfigTool"), c.expected) << c.registry;
    // "5" is a value this table never yields, so finding it again after the second call proves
    // that an existing marker is not rewritten.
    Reg().SetString(kHklm, "RunOnceInitConfigTool", "5", false);
    EXPECT_EQ(InitConfigToolOnce(proxy), 1);
    EXPECT_EQ(Value(kHklm, "RunOnceInitConfigTool"), "5");  // already there: left alone
  }
}

TEST_F(IdleServices, ConfigToolWriteThatFailsIsAFailureAndNoMarker) {
  devtest::DeviceMachine m(kAdapter, false);
  m.adapter();
  CRegistryProxy refused(0, 0);  // a standard user without the service's help
  EXPECT_EQ(InitConfigToolOnce(refused), 0);
  // The failed write must leave no marker behind. One left here would make the next call take the
  // job as done, and the retry through the service below would write nothing.
  EXPECT_EQ(Value(kHklm, "RunOnceInitConfigTool"), "<missing>");
  CRegistryProxy allowed(1, 0);  // through the service
  EXPECT_EQ(InitConfigToolOnce(allowed), 1);
  EXPECT_EQ(Value(kHklm, "RunOnceInitConfigTool"), "1");

  // Points at subkey 0009, which this machine does not have. TearDown blanks the global again, so
  // the change stays within this test.
  std::strcpy(g_AdapterClassKey, "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0009");
  EXPECT_EQ(InitConfigToolOnce(allowed), 0);  // no class key
}

TEST_F(IdleServices, TxBurstGoesIntoTheDriverBlockAndTheClassKeyOnce) {
  struct Case {
    int chip;
    const char* registry;
    DWORD expected;
  };
  // Kinds 6 and 10 burst whatever the installer chose, even 0. For kinds 4 and 0 only a stored 1
  // turns bursting on; a missing value or a 2 gives 0. That differs from the config tool choice,
  // where missing and odd values count as 1.
  const Case cases[] = {
      {6, "ConfigTxBurstSelect=dword:0\n", 1},  // kinds 6-10 always burst
      {10, "", 1},
      {4, "", 0},
      {4, "ConfigTxBurstSelect=dword:1\n", 1},
      {0, "ConfigTxBurstSelect=dword:2\n", 0},
  };
  for (const Case& c : cases) {
    std::string overlay = kAdapter;
    if (*c.registry) overlay += std::string("[registry]\nkey=HKLM\\") + kInstallShieldKey + "\n" + c.registry;
    devtest::DeviceMachine m(overlay);
    g_bAdministrator = 1;
    // Replaces the kind from SetUp, and must be set before InitTxBurstOnce reads it.
    g_ChipKind = c.chip;
    std::vector<uint8_t> block(32);
    // Byte i holds 0x40 + i, so each of the 32 bytes is different and a byte that was changed or
    // moved shows up in the comparison below.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0x40 + i);
    m.adapter()->SetValue(OID_KX_CONFIGURATION, block);
    CRegistryProxy proxy(0, 0);
    EXPECT_EQ(InitTxBurstOnce(proxy), 1);
    const std::string text = std::to_string(c.expected);
    EXPECT_EQ(Value(kHklm, "TXBurst"), text) << c.chip << " " << c.registry;
    EXPECT_EQ(Value(kHklm, "RunOnceInitConfigTxBurst"), text);
    auto sets = Requests(m.adapter(), OID_KX_CONFIGURATION);
    // Exactly two requests: the query that reads the driver's block, then the set that sends it
    // back changed. The order matters, as the set is built from what the query returned.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_TRUE(sets[1].set);
    EXPECT_EQ(sets[1].oid, 0xFFF10111u);
    // The expected block is the one read, with two words changed: bytes 0 to 3 become the burst
    // value, and bytes 24 to 27, which held 0x58 to 0x5B, become zero. All other settings of the
    // driver must go back as they came.
    std::vector<uint8_t> expected = block;
    std::memcpy(expected.data(), &c.expected, 4);
    std::memset(expected.data() + 24, 0, 4);  // the seventh word
    EXPECT_EQ(sets[1].data, expected);

    // Without the clearing, the two requests of the first call would hide whether the second call
    // sends any.
    m.adapter()->ClearLog();
    EXPECT_EQ(InitTxBurstOnce(proxy), 1);  // marked: nothing again
    EXPECT_TRUE(m.adapter()->Log().empty());
  }
}

// The two calls differ only in their proxy, and nothing about the driver is changed between them.
// The result therefore follows the write to the class key: 0 when it is refused, 1 when it goes
// through the service.
TEST_F(IdleServices, TxBurstSendsNoUnreadBlockAndRetriesAFailedWrite) {
  devtest::DeviceMachine m(kAdapter, false);
  m.adapter()->Refuse(OID_KX_CONFIGURATION, -1);
  CRegistryProxy refused(0, 0);
  EXPECT_EQ(InitTxBurstOnce(refused), 0);
  // A set made without a block that was read would overwrite the driver's other settings with
  // made-up ones, so none may go out. The loop also accepts a log without any such request.
  for (const auto& r : Requests(m.adapter(), OID_KX_CONFIGURATION)) EXPECT_FALSE(r.set);
  EXPECT_EQ(Value(kHklm, "RunOnceInitConfigTxBurst"), "<missing>");

  CRegistryProxy allowed(1, 0);
  EXPECT_EQ(InitTxBurstOnce(allowed), 1);
  EXPECT_EQ(Value(kHklm, "TXBurst"), "1");
  EXPECT_EQ(Value(kHklm, "RunOnceInitConfigTxBurst"), "1");
}

// ---- IHV extension registration ---------------------------------------------

const char kUiKey[] = "HKCR\\CLSID\\{73407EDC-77F8-4183-9F20-D35867E6FEF2}";

// Both keys are created empty. Their presence alone counts as registered, so they must stay
// without values, and neither the registry service nor the adapter switch may be used.
TEST_F(IdleServices, IhvRegistrationWithBothKeysPresentWritesNothing) {
  devtest::DeviceMachine m(kAdapter);
  m.adapter();
  g_bAdministrator = 1;
  Reg().CreateKey(kUiKey);
  Reg().CreateKey(kHklm + "\\Ndi\\IHVExtensions");
  CRegistryProxy proxy(1, 0);
  CIhvRegistrar(proxy).Register();
  EXPECT_TRUE(Reg().ValueNames(kUiKey).empty());
  EXPECT_TRUE(Reg().ValueNames(kHklm + "\\Ndi\\IHVExtensions").empty());
  auto& service = sim::TheMachine().Get<sim::RegistryService>();
  EXPECT_TRUE(service.Log().empty());
  EXPECT_TRUE(service.AdapterSwitches().empty());
}

TEST_F(IdleServices, OnlyTheAdapterExtensionMissingRestartsTheAdapterOnce) {
  devtest::DeviceMachine m(kAdapter);
  m.adapter();
  g_bAdministrator = 1;
  // Creates only the UI key and leaves Ndi\IHVExtensions absent, so that just the adapter's half
  // is registered. The UI key stays without values and gets no InprocServer32.
  Reg().CreateKey(kUiKey);
  CRegistryProxy proxy(1, 0);
  CIhvRegistrar registrar(proxy);
  registrar.Register();
  EXPECT_TRUE(Reg().ValueNames(kUiKey).empty());  // the UI extension is left as it was
  EXPECT_FALSE(Reg().KeyExists(std::string(kUiKey) + "\\InprocServer32"));
  const std::string ext = kHklm + "\\Ndi\\IHVExtensions";
  // The expected path is built from the registrar's own m_SystemFolder, so the check does not
  // depend on where the simulated system folder lies.
  EXPECT_EQ(Value(ext, "ExtensibilityDLL"), registrar.m_SystemFolder.str() + "\\KVIHV.dll");
  EXPECT_EQ(Value(ext, "UIExtensibilityCLSID"), "{73407EDC-77F8-4183-9F20-D35867E6FEF2}");
  EXPECT_EQ(Reg().GetValue(ext, "GroupName")->type, static_cast<DWORD>(REG_SZ));
  // "0" switches the adapter off and "1" switches it on again. Comparing the whole list also rules
  // out a second restart and any other adapter.
  EXPECT_EQ(sim::TheMachine().Get<sim::RegistryService>().AdapterSwitches(),
            (std::vector<std::string>{"0 {4D36E972-E325-11CE-BFC1-08002BE10318}\\0000",
                                      "1 {4D36E972-E325-11CE-BFC1-08002BE10318}\\0000"}));
}

}  // namespace
