// The bridging control device and the IP helper's interfaces as a caller of
// the Win32-shaped functions sees them, and the host's "classkey" view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Adapter.h"
#include "platform/sim/BridgeDevice.h"
#include "platform/sim/Dhcp.h"
#include "platform/sim/Registry.h"
#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "tests/platform/SysFixture.h"

namespace {

// A host started without any adapter settings already has this adapter, so the tests can use its
// name both as a device path and as an interface name.
const char kWireless[] = "{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}";

// The access mask is 0, which is enough for sending control requests. FILE_FLAG_OVERLAPPED lets
// the caller pass an OVERLAPPED record with them.
HANDLE OpenBridge(const char* path = "\\\\.\\KvBridge") {
  return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                     nullptr);
}

TEST(BridgeDevice, AnswersItsVersionAndTakesBridgingWithAnOverlappedRecord) {
  kvtest::Host host("[bridge]\nname=KvBridge\nversion=2\n");
  HANDLE h = OpenBridge("\\\\.\\kvbridge");  // names compare without case
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  OVERLAPPED o = {};
  // The event is manual-reset and starts unsignalled. It therefore stays set after a wait has seen
  // it, and the test has to reset it before checking that a refused request leaves it alone.
  o.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // All bits are set beforehand, so the 2 read back must have been written by the device. The same
  // word serves as input and output buffer.
  DWORD word = 0xFFFFFFFFu;
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(h, 0x80000000u, &word, 4, &word, 4, &returned, &o));
  EXPECT_EQ(word, 2u);
  EXPECT_EQ(returned, 4u);
  // The byte count is reported twice, through the returned argument and in the record, and both
  // must agree.
  EXPECT_EQ(o.InternalHigh, 4u);
  EXPECT_EQ(WaitForSingleObject(o.hEvent, 0), WAIT_OBJECT_0);  // completed before the call returned

  DWORD on = 1;
  ASSERT_TRUE(DeviceIoControl(h, 0x80000004u, &on, 4, nullptr, 0, &returned, &o));
  auto& bridge = host.machine().Get<sim::BridgeDevice>();
  // The setting is optional until a request has set it. The 99 makes an unset value fail the
  // comparison instead of being read while empty.
  EXPECT_EQ(bridge.bridging().value_or(99), 1u);
  // The version query was logged as well, so the bridging request is entry 1. Its input is the
  // DWORD 1 as four bytes, lowest first.
  ASSERT_EQ(bridge.Log().size(), 2u);
  EXPECT_TRUE(bridge.Log()[1].overlapped);
  EXPECT_EQ(bridge.Log()[1].input, (std::vector<uint8_t>{1, 0, 0, 0}));

  // Unknown codes and short words are refused and logged as such.
  ResetEvent(o.hEvent);
  EXPECT_FALSE(DeviceIoControl(h, 0x80000008u, &on, 4, nullptr, 0, &returned, &o));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  EXPECT_EQ(WaitForSingleObject(o.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // The code is one that worked above, but two bytes are too few for the DWORD it takes, so the
  // error concerns the parameter and not the function.
  EXPECT_FALSE(DeviceIoControl(h, 0x80000004u, &on, 2, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The number after "refused" is the error code: ERROR_INVALID_FUNCTION is 1.
  EXPECT_NE(bridge.Describe().find("refused 1"), std::string::npos);

  // The refused requests haven't closed the handle; the count drops to 0 when CloseHandle is
  // called.
  EXPECT_EQ(bridge.OpenHandles(), 1);
  CloseHandle(h);
  CloseHandle(o.hEvent);
  EXPECT_EQ(bridge.OpenHandles(), 0);
}

TEST(BridgeDevice, AbsentOrUnloadedDeviceDoesNotOpen) {
  {
    kvtest::Host host;  // no [bridge]: no such device
    EXPECT_EQ(OpenBridge(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  // The first host lives in its own block, so it is gone before this one starts. Here the device
  // is configured but marked as not present, and opening it fails just as it does without any
  // configuration.
  kvtest::Host host("[bridge]\nname=KvBridge\npresent=0\n");
  EXPECT_EQ(OpenBridge(), INVALID_HANDLE_VALUE);
}

// The bridge device accepts an OVERLAPPED record, while an adapter's device answers the same kind
// of call with ERROR_NOT_SUPPORTED. A change to the shared request path must keep the two apart.
TEST(BridgeDevice, AdapterRequestsStillRefuseOverlappedRecords) {
  kvtest::Host host;
  HANDLE h = CreateFileA((std::string("\\\\.\\") + kWireless).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  OVERLAPPED o = {};
  DWORD oid = 0x00010101;
  BYTE out[64];
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, 4, out, sizeof out, &returned, &o));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  CloseHandle(h);
}

// Copying stops at the terminating zero or at MAX_ADAPTER_NAME characters, whichever comes first,
// so a full array without a terminator isn't overrun. Each character is cut to one byte, which
// suits the plain ASCII names used here.
std::string Narrow(const WCHAR* w) {
  std::string s;
  for (size_t i = 0; i < MAX_ADAPTER_NAME && w[i]; ++i) s += static_cast<char>(w[i]);
  return s;
}

TEST(IpHelper, AdaptersInfoAsksForItsSizeAndListsEveryInterface) {
  kvtest::Host host("[ip_interface]\nname={WIRED-0001}\ndescription=Wired\ndhcp=0\naddress=10.0.0.5\n");
  // The size protocol has two steps: a first call without a buffer fails but stores the size
  // needed, and a second call with a buffer of that size fills it. Two interfaces exist, the
  // configured one and the host's own adapter.
  ULONG size = 0;
  EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  ASSERT_EQ(size, 2 * sizeof(IP_ADAPTER_INFO));
  // One byte less than needed has to fail just like no buffer at all. The fill value 0xCC then
  // shows whether anything was written.
  ULONG small = size - 1;
  std::vector<BYTE> block(size, 0xCC);
  EXPECT_EQ(GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(block.data()), &small),
            static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(block[0], 0xCC);  // nothing written into a block too small
  ASSERT_EQ(GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(block.data()), &size), static_cast<DWORD>(0));
  auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(block.data());
  ASSERT_NE(first->Next, nullptr);
  EXPECT_EQ(first->Next->Next, nullptr);
  // The configured interface comes first (it was named before the adapters).
  EXPECT_STREQ(first->AdapterName, "{WIRED-0001}");
  EXPECT_EQ(first->DhcpEnabled, 0u);
  EXPECT_EQ(first->Type, static_cast<UINT>(MIB_IF_TYPE_ETHERNET));
  EXPECT_EQ(first->Next->Type, static_cast<UINT>(IF_TYPE_IEEE80211));
  EXPECT_STREQ(first->IpAddressList.IpAddress.String, "10.0.0.5");
  EXPECT_STREQ(first->Next->AdapterName, kWireless);
  EXPECT_EQ(first->Next->DhcpEnabled, 1u);
  EXPECT_EQ(GetAdaptersInfo(first, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(IpHelper, InterfaceInfoNamesEachInterfaceAndReleaseRenewFollowDhcp) {
  kvtest::Host host("[ip_interface]\nname={WIRED-0001}\ndhcp=0\n");
  // The structure has room for one adapter entry and two are needed. The size reported is the
  // 4-byte count plus one index map for each of the two.
  std::vector<BYTE> block(sizeof(IP_INTERFACE_INFO), 0);
  ULONG size = static_cast<ULONG>(block.size());
  auto* info = reinterpret_cast<IP_INTERFACE_INFO*>(block.data());
  ASSERT_EQ(GetInterfaceInfo(info, &size), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 4 + 2 * sizeof(IP_ADAPTER_INDEX_MAP));
  block.assign(size, 0);
  // Assigning a larger size may move the vector's storage, so the pointer has to be taken again.
  info = reinterpret_cast<IP_INTERFACE_INFO*>(block.data());
  ASSERT_EQ(GetInterfaceInfo(info, &size), static_cast<DWORD>(0));
  ASSERT_EQ(info->NumAdapters, 2);
  EXPECT_EQ(Narrow(info->Adapter[0].Name), "\\DEVICE\\TCPIP_{WIRED-0001}");
  EXPECT_EQ(Narrow(info->Adapter[1].Name), std::string("\\DEVICE\\TCPIP_") + kWireless);

  auto& dhcp = host.machine().Get<sim::Dhcp>();
  // The wired interface has dhcp=0 and thus no lease to give back. The refusal is logged with 50,
  // the value of ERROR_NOT_SUPPORTED.
  EXPECT_EQ(IpReleaseAddress(&info->Adapter[0]), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(IpReleaseAddress(&info->Adapter[1]), static_cast<DWORD>(0));
  EXPECT_EQ(dhcp.Interfaces()[1].address, "0.0.0.0");
  EXPECT_EQ(IpRenewAddress(&info->Adapter[1]), static_cast<DWORD>(0));
  EXPECT_NE(dhcp.Interfaces()[1].address, "0.0.0.0");
  IP_ADAPTER_INDEX_MAP unknown = {};
  unknown.Index = 77;
  EXPECT_EQ(IpRenewAddress(&unknown), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(IpRenewAddress(nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Five calls were made and four are logged: the null pointer names no interface and leaves no
  // entry. An index that no interface has is logged by its number, refused with 87, which is
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(dhcp.Log(), (std::vector<std::string>{"release {WIRED-0001} refused 50", std::string("release ") + kWireless,
                                                  std::string("renew ") + kWireless, "renew #77 refused 87"}));
}

TEST(IpHelper, APulledAdapterHasNoInterface) {
  kvtest::Host host;
  // With the one adapter unplugged no interface is left, so both functions report ERROR_NO_DATA
  // instead of asking for a buffer.
  host.machine().Get<sim::Adapters>().First()->Unplug();
  ULONG size = 0;
  EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<DWORD>(ERROR_NO_DATA));
  EXPECT_EQ(GetInterfaceInfo(nullptr, &size), static_cast<DWORD>(ERROR_NO_DATA));
}

TEST(ClassKeyView, MarksWhatChangedSinceTheViewWasAdded) {
  kvtest::Host host;
  // The topics are added before the registry is written, because the view compares with the values
  // it found at that moment. A value written earlier would count as the starting state and carry
  // no mark.
  kvtest::AddCorvinaTopics(host);
  auto& reg = host.machine().Get<sim::Registry>();
  const std::string key = sim::Adapters::ClassKeyPath(*host.machine().Get<sim::Adapters>().First());
  reg.SetString(key, "Channel", "1", false);
  reg.SetString(key, "DriverDesc", "Renamed", true);
  reg.SetString(key + "\\Default", "Channel", "1", false);
  // The data is three unprintable bytes and six letters, nine bytes in all, which is the size the
  // view prints in place of the text.
  reg.SetString(key, "WEPKey1", "\x1D\x1E\x01secret", false);
  const std::string view = host.Describe("classkey");
  EXPECT_NE(view.find(std::string("NetCfgInstanceId = \"") + kWireless + "\"\n"), std::string::npos) << view;
  EXPECT_NE(view.find("Channel = \"1\"   (written; was missing)"), std::string::npos) << view;
  // A changed value shows its old text behind the new one, while a value that didn't exist is
  // marked as missing.
  EXPECT_NE(view.find("DriverDesc = \"Renamed\"   (written; was \"Korvel 802.11n Wireless LAN Card\")"),
            std::string::npos)
      << view;
  EXPECT_NE(view.find("  Default\\\n    Channel = \"1\""), std::string::npos) << view;
  EXPECT_EQ(view.find("secret"), std::string::npos) << view;  // unprintable data only by size
  EXPECT_NE(view.find("WEPKey1 = <9 bytes>"), std::string::npos) << view;
  EXPECT_NE(view.find("registry service: no requests"), std::string::npos) << view;
}

}  // namespace
