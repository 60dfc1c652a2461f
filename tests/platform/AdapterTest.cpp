/*
 * Runs requests against simulated network adapters and checks the answers, error codes and request
 * log. Build turns a text description into a machine, which the helpers then reach through
 * sim::TheMachine(). Open looks a device up by name and puts it in that machine's handle table,
 * and Ioctl sends one OID request through such a handle. The tests then compare what the caller
 * got back with the state and log kept by the adapter object, so both ends of the path are
 * checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/Win32.h"
#include "platform/sim/Adapter.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Devices.h"
#include "platform/sim/Handles.h"
#include "platform/sim/Machine.h"
#include "platform/testing/TempFolder.h"

namespace {

class AdapterTest : public ::testing::Test {
 protected:
  // The folder must exist first because its path is handed to the machine. folder_ remembers one
  // folder only, so TearDown has to run before a second Build in the same test.
  void Build(const std::string& text) {
    folder_ = kvtest::MakeTempFolder("kv-adapter");
    machine_ = std::make_unique<sim::Machine>(sim::Description::Parse(text), folder_.string());
  }
  // The machine goes before the folder it was given. remove_all takes an error_code, so a failed
  // removal does not throw out of the teardown.
  void TearDown() override {
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  HANDLE Open(const std::string& name) {
    DWORD error = 0;
    auto dev = sim::OpenDevice(name, &error);
    if (!dev) return INVALID_HANDLE_VALUE;
    return sim::TheMachine().Get<sim::Handles>().Add(dev);
  }
  // The OID travels as the 4-byte input, and buf serves both directions: it receives the answer to
  // a query and carries the new value of a set. Both kinds use the same control code, so only the
  // OID tells them apart.
  BOOL Ioctl(HANDLE h, DWORD oid, void* buf, DWORD len, DWORD* returned) {
    return DeviceIoControl(h, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, 4, buf, len, returned, nullptr);
  }
  sim::Adapters& adapters() { return sim::TheMachine().Get<sim::Adapters>(); }

  std::filesystem::path folder_;
  std::unique_ptr<sim::Machine> machine_;
};

const char* kOne =
    "[adapter]\nfamily=Cedrix\nhardware_id=USB\\VID_1A2B&PID_3070\ninstance={11111111-2222-3333-4444-555555555555}\n"
    "op_mode=ap\nmac=00-11-22-33-44-55\n";

}  // namespace

// Another run of this test on the same host builds its machine elsewhere:
// each build takes a new folder in $TMPDIR, and the folder goes with it.
TEST_F(AdapterTest, EachMachineHasAFolderNoOtherRunShares) {
  Build(kOne);
  const std::filesystem::path first = folder_;
  // equivalent compares the directories themselves rather than their spelling, so a link or
  // trailing slash in the temp path does not matter.
  EXPECT_TRUE(std::filesystem::equivalent(first.parent_path(), std::filesystem::temp_directory_path()));
  TearDown();
  EXPECT_FALSE(std::filesystem::exists(first));
  Build(kOne);
  EXPECT_NE(folder_, first);
}

TEST_F(AdapterTest, DescriptionGivesDevicesAndDriverDefaults) {
  // The second section gives no instance and is marked absent. It is still listed by All, gets an
  // instance id of its own, and takes driver key 0001 because numbering starts at zero.
  Build(std::string(kOne) + "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601\npresent=0\n");
  auto all = adapters().All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(all[0]->config().usb);
  EXPECT_FALSE(all[1]->config().usb);
  EXPECT_EQ(adapters().Present().size(), 1u);
  EXPECT_NE(all[0]->config().instanceId, all[1]->config().instanceId);
  EXPECT_EQ(all[1]->DriverKeyName(), "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001");

  HANDLE h = Open("{11111111-2222-3333-4444-555555555555}");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD value = 0, returned = 0;
  // Nothing has set this value yet; the 1 comes from op_mode=ap in the description.
  ASSERT_TRUE(Ioctl(h, 0xFF0C001A, &value, 4, &returned));
  EXPECT_EQ(value, 1u);  // access-point mode
  EXPECT_EQ(returned, 4u);
  BYTE mac[6] = {};
  ASSERT_TRUE(Ioctl(h, 0x01010102, mac, 6, &returned));
  EXPECT_EQ(mac[5], 0x55);
  // The device name of the chip family opens it too (old systems).
  EXPECT_NE(Open("cedrix"), INVALID_HANDLE_VALUE);
  // An adapter not plugged in does not open.
  EXPECT_EQ(Open(all[1]->config().instanceId), INVALID_HANDLE_VALUE);
}

TEST_F(AdapterTest, SetFormIsStoredUnderTheQueryFormAndLogged) {
  Build(kOne);
  auto a = adapters().First();
  HANDLE h = Open(a->config().instanceId);
  // The clock moves before the first request, so the log entry must carry 1234.
  sim::TheMachine().Get<sim::Clock>().AdvanceTo(1234);
  DWORD station = 0, returned = 0;
  ASSERT_TRUE(Ioctl(h, 0xFF8C001A, &station, 4, &returned));
  // Starts at 7 so that the expected 0 can only come from the driver. The description had made the
  // stored value 1, so 0 also proves that the set took effect.
  DWORD read = 7;
  ASSERT_TRUE(Ioctl(h, 0xFF0C001A, &read, 4, &returned));
  EXPECT_EQ(read, 0u);

  // A published OID arrives with the station utility's set bits.
  BYTE ssid[36] = {4, 0, 0, 0, 'H', 'o', 'm', 'e'};
  // The buffer is a little-endian length of 4 followed by 32 bytes of room for the name. All 36
  // bytes are stored, not just the used ones.
  ASSERT_TRUE(Ioctl(h, 0xFF810102, ssid, 36, &returned));
  ASSERT_TRUE(a->Value(0x0D010102).has_value());
  EXPECT_EQ(a->Value(0x0D010102)->size(), 36u);
  BYTE bssid[20] = {};
  ASSERT_TRUE(Ioctl(h, 0xFF81017E, bssid, 20, &returned));
  EXPECT_TRUE(a->Value(0x0E01017E).has_value());

  auto log = a->Log();
  // Three sets and one query, in the order sent. The name in entry 2 starts at data[4], behind its
  // length field.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].oid, 0xFF8C001Au);
  EXPECT_TRUE(log[0].set);
  EXPECT_EQ(log[0].timeMs, 1234u);
  EXPECT_EQ(log[0].length, 4u);
  EXPECT_FALSE(log[1].set);
  EXPECT_EQ(log[2].data[4], 'H');
}

// Mostly the set form is the query form plus bit 0x00800000: 0xFF8C001A without it is 0xFF0C001A.
// That bit alone does not decide, since 0xFFEE0002 and 0xFFEE0006 both have it, yet only the first
// is a set and both map to themselves. Published OIDs sent as 0xFF81xxxx also get their own top
// byte back, 0x0D or 0x0E.
TEST_F(AdapterTest, OidFormsTable) {
  struct {
    uint32_t wire;
    bool set;
    uint32_t query;
  } cases[] = {
      {0xFF0C001A, false, 0xFF0C001A}, {0xFF8C001A, true, 0xFF0C001A}, {0xFFF10111, true, 0xFF710111},
      {0xFF710181, false, 0xFF710181}, {0xFF810102, true, 0x0D010102}, {0xFF81017E, true, 0x0E01017E},
      {0xFF810322, true, 0x0D010322},  {0x0DF10101, true, 0x0D710101}, {0x0D810102, true, 0x0D010102},
      {0xFFEE0002, true, 0xFFEE0002},  {0xFFEE0006, false, 0xFFEE0006}, {0x00010114, false, 0x00010114},
  };
  for (auto c : cases) {
    EXPECT_EQ(sim::Adapter::IsSetForm(c.wire), c.set) << std::hex << c.wire;
    EXPECT_EQ(sim::Adapter::QueryForm(c.wire), c.query) << std::hex << c.wire;
  }
}

TEST_F(AdapterTest, RefusalsCountDownAndAreLogged) {
  Build(kOne);
  auto a = adapters().First();
  HANDLE h = Open(a->config().instanceId);
  a->Refuse(0xFF0C0007, 2);  // query form: refuses the set form too
  // The refused query must leave v alone, because the third request stores the 50 it still holds.
  // The two refusals are used up by one set and one query together.
  DWORD v = 50, returned = 9;
  EXPECT_FALSE(Ioctl(h, 0xFF8C0007, &v, 4, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_FALSE(Ioctl(h, 0xFF0C0007, &v, 4, &returned));
  EXPECT_TRUE(Ioctl(h, 0xFF8C0007, &v, 4, &returned));
  EXPECT_EQ(a->U32(0xFF0C0007), 50u);
  auto log = a->Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].error, 0u);
  EXPECT_NE(log[1].error, 0u);
  EXPECT_EQ(log[2].error, 0u);

  // A count of -1 does not run out; only the later call with 0 lifts the refusal.
  a->Refuse(0xFF710181, -1);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Ioctl(h, 0xFF710181, &v, 4, &returned));
  a->Refuse(0xFF710181, 0);
  EXPECT_TRUE(Ioctl(h, 0xFF710181, &v, 4, &returned));
}

TEST_F(AdapterTest, BadRequestsGetErrorsNotCrashes) {
  Build(kOne);
  auto a = adapters().First();
  HANDLE h = Open(a->config().instanceId);
  DWORD v = 0, returned = 0;
  // Unknown OID, answer larger than the buffer, short input, wrong code, no handle.
  EXPECT_FALSE(Ioctl(h, 0xFF0C7777, &v, 4, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  BYTE small[8];
  // An answer that does not fit is refused whole, with returned at 0, rather than cut to 8 bytes.
  EXPECT_FALSE(Ioctl(h, 0xFF0C003B, small, 8, &returned));  // 32-byte block
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(returned, 0u);
  WORD shortOid = 1;
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_NDIS_QUERY_GLOBAL_STATS, &shortOid, 2, &v, 4, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD oid = 0xFF0C001A;
  EXPECT_FALSE(DeviceIoControl(h, 0x12345, &oid, 4, &v, 4, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  EXPECT_FALSE(Ioctl(reinterpret_cast<HANDLE>(0x7777), 0xFF0C001A, &v, 4, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(AdapterTest, UnplugFailsOpenAndOpenHandlesUntilPluggedBack) {
  Build(kOne);
  auto a = adapters().First();
  HANDLE h = Open(a->config().instanceId);
  a->Unplug();
  EXPECT_EQ(Open(a->config().instanceId), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(adapters().Present().empty());
  DWORD v = 0, returned = 0;
  // The handle opened before the unplugging stays in the table: requests on it fail for now, and
  // the same handle works again after Plug.
  EXPECT_FALSE(Ioctl(h, 0xFF0C001A, &v, 4, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_TRUE(a->Log().empty()) << "a request to a removed card never reaches the driver";
  a->Plug();
  EXPECT_NE(Open(a->config().instanceId), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Ioctl(h, 0xFF0C001A, &v, 4, &returned));
}

TEST_F(AdapterTest, PresenceListenersHearEachRealChange) {
  Build(kOne);
  auto a = adapters().First();
  std::vector<bool> heard;
  a->AddPresenceListener([&](sim::Adapter& which, bool present) {
    EXPECT_EQ(&which, a.get());
    EXPECT_EQ(which.present(), present) << "told after the change took effect";
    heard.push_back(present);
  });
  // The second Unplug changes nothing, so three calls give only two notifications.
  a->Unplug();
  a->Unplug();
  a->Plug();
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(AdapterTest, RegisterAccessAnswersWhatWasWritten) {
  Build(kOne);
  auto a = adapters().First();
  HANDLE h = Open(a->config().instanceId);
  // The first two words select the register and the third holds its value. The query writes its
  // answer into that third word, so 0x1234 below must turn into 0 for a register that was not
  // written.
  DWORD req[3] = {3, 54, 0xBEEF}, returned = 0;
  ASSERT_TRUE(Ioctl(h, 0xFF8C0008, req, 12, &returned));
  DWORD query[3] = {3, 54, 0};
  ASSERT_TRUE(Ioctl(h, 0xFF0C0008, query, 12, &returned));
  EXPECT_EQ(query[2], 0xBEEFu);
  DWORD other[3] = {3, 55, 0x1234};
  ASSERT_TRUE(Ioctl(h, 0xFF0C0008, other, 12, &returned));
  EXPECT_EQ(other[2], 0u);
}

TEST_F(AdapterTest, MachineWithoutAdapterSectionsHasNone) {
  Build("[os]\nmajor=6\n");
  EXPECT_TRUE(adapters().All().empty());
  DWORD error = 0;
  EXPECT_EQ(sim::OpenDevice("{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}", &error), nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(AdapterTest, LogAsText) {
  Build(kOne);
  auto a = adapters().First();
  HANDLE h = Open(a->config().instanceId);
  sim::TheMachine().Get<sim::Clock>().AdvanceTo(2500);
  DWORD v = 0, returned = 0;
  Ioctl(h, 0xFF8C001A, &v, 4, &returned);
  a->Refuse(0xFF0C0007, 1);
  Ioctl(h, 0xFF0C0007, &v, 4, &returned);
  // Times are padded to seven columns. A request that succeeded shows its bytes, a refused one
  // shows the error instead, here 31 for ERROR_GEN_FAILURE.
  EXPECT_EQ(a->DescribeLog(),
            "   2500 ms set   0xFF8C001A len 4 00 00 00 00\n"
            "   2500 ms query 0xFF0C0007 len 4 refused 31\n");
  EXPECT_NE(adapters().Describe().find("USB present"), std::string::npos);
}
