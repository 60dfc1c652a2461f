/*
 * Checks that the SetupAPI calls list a simulated machine's network adapters, give their
 * properties and report their errors as callers expect. A test first calls Build, which makes the
 * machine from a text description in a temporary folder; the SetupDi calls and sim::TheMachine()
 * then answer from that machine. Device sets are opened, read by index and destroyed within the
 * test, and TearDown removes the machine and then its folder. Indices depend on how a set was
 * opened, since unplugged adapters count only when the set asks for them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Win32.h"
#include "platform/sim/Adapter.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Registry.h"
#include "platform/testing/TempFolder.h"
#include "platform/win32/registry.h"

namespace {

class SetupApiTest : public ::testing::Test {
 protected:
  // The new machine is built before the old pointer is let go, so a test that wants a second
  // machine calls TearDown first.
  void Build(const std::string& text) {
    folder_ = kvtest::MakeTempFolder("kv-setupapi");
    machine_ = std::make_unique<sim::Machine>(sim::Description::Parse(text), folder_.string());
  }
  void TearDown() override {
    machine_.reset();
    // With an error code remove_all does not throw, and a folder that is already gone is no error.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // Failures come back as text, so one EXPECT_EQ covers both outcomes. The buffer is read as a C
  // string, so a multi-string property gives its first string only.
  std::string Property(HDEVINFO set, DWORD index, DWORD prop, DWORD* type = nullptr) {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInfo(set, index, &data)) return "<no device>";
    char buf[256];
    DWORD t = 0, needed = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(set, &data, prop, &t, reinterpret_cast<BYTE*>(buf), sizeof buf, &needed))
      return "<error " + std::to_string(GetLastError()) + ">";
    if (type) *type = t;
    return buf;
  }

  std::filesystem::path folder_;
  std::unique_ptr<sim::Machine> machine_;
};

// The third adapter has index 2 among all adapters but index 1 in a set of present ones, because
// the second is unplugged.
const char* kThree =
    "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B\nfriendly_name=\ndescription=Korvel PCI Card\n"
    "[adapter]\nhardware_id=USB\\VID_1A2B&PID_3070\npresent=0\n"
    "[adapter]\nhardware_id=USB\\VID_1A2B&PID_3072\nfriendly_name=Korvel USB Stick\nlocation=Port_#0003.Hub_#0002\n";

}  // namespace

// Another run of this test on the same host builds its machine elsewhere:
// each build takes a new folder in $TMPDIR, and the folder goes with it.
TEST_F(SetupApiTest, EachMachineHasAFolderNoOtherRunShares) {
  Build(kThree);
  const std::filesystem::path first = folder_;
  EXPECT_TRUE(std::filesystem::equivalent(first.parent_path(), std::filesystem::temp_directory_path()));
  TearDown();
  EXPECT_FALSE(std::filesystem::exists(first));
  Build(kThree);
  EXPECT_NE(folder_, first);
}

TEST_F(SetupApiTest, NetClassListsPresentAdaptersWithTheirProperties) {
  Build(kThree);
  GUID guids[3];
  DWORD count = 0;
  ASSERT_TRUE(SetupDiClassGuidsFromNameA("net", guids, 3, &count));
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(guids[0] == GUID_DEVCLASS_NET);

  HDEVINFO present = SetupDiGetClassDevsA(&guids[0], nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(present, INVALID_HANDLE_VALUE);
  DWORD type = 0;
  EXPECT_EQ(Property(present, 0, SPDRP_HARDWAREID, &type), "PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B");
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(Property(present, 0, SPDRP_DEVICEDESC), "Korvel PCI Card");
  // An empty friendly name is a missing property; callers fall back to the description.
  EXPECT_EQ(Property(present, 0, SPDRP_FRIENDLYNAME), "<error " + std::to_string(ERROR_INVALID_DATA) + ">");
  // The unplugged second adapter is skipped; the third keeps its own driver key.
  EXPECT_EQ(Property(present, 1, SPDRP_HARDWAREID), "USB\\VID_1A2B&PID_3072");
  EXPECT_EQ(Property(present, 1, SPDRP_FRIENDLYNAME), "Korvel USB Stick");
  EXPECT_EQ(Property(present, 1, SPDRP_LOCATION_INFORMATION), "Port_#0003.Hub_#0002");
  EXPECT_EQ(Property(present, 1, SPDRP_MFG), "Korvel");
  // The key number counts all three adapters from 0, the unplugged one included, so it is 0002
  // although the set index is 1.
  EXPECT_EQ(Property(present, 1, SPDRP_DRIVER), "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0002");
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  EXPECT_FALSE(SetupDiEnumDeviceInfo(present, 2, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(present));
  // The first call ended the set, so its handle is no longer accepted.
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(present));

  // Without DIGCF_PRESENT the unplugged adapter is listed too and takes index 1.
  HDEVINFO all = SetupDiGetClassDevsA(&guids[0], nullptr, nullptr, 0);
  EXPECT_EQ(Property(all, 1, SPDRP_HARDWAREID), "USB\\VID_1A2B&PID_3070");
  SetupDiDestroyDeviceInfoList(all);
}

TEST_F(SetupApiTest, HardwareIdIsAMultiStringAndSmallBuffersAreRefused) {
  Build(kThree);
  HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVCLASS_NET, nullptr, nullptr, DIGCF_PRESENT);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  char buf[256];
  DWORD needed = 0;
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &data, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(buf),
                                                sizeof buf, &needed));
  std::string first = buf;
  std::string second = buf + first.size() + 1;
  EXPECT_EQ(second, "PCI\\VEN_1A2B&DEV_0601");
  EXPECT_EQ(buf[first.size() + 1 + second.size() + 1], '\0');
  // The 3 is one zero after each string and one that ends the list: 37 + 21 + 3 = 61 bytes.
  EXPECT_EQ(needed, first.size() + second.size() + 3);

  char small[8];
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &data, SPDRP_DEVICEDESC, nullptr,
                                                 reinterpret_cast<BYTE*>(small), sizeof small, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A refused read still tells the size to allocate, here 15 characters and the ending zero, 16 in
  // all.
  EXPECT_EQ(needed, std::strlen("Korvel PCI Card") + 1);

  SP_DEVINFO_DATA wrongSize{};
  wrongSize.cbSize = 28;
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &wrongSize));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  SetupDiDestroyDeviceInfoList(set);

  GUID g;
  // Starts at 5 so that the 0 checked below must have been written by the failed call.
  DWORD count = 5;
  EXPECT_FALSE(SetupDiClassGuidsFromNameA("Printer", &g, 1, &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(SetupApiTest, NoAdaptersGivesAnEmptySet) {
  Build("[os]\n");
  HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVCLASS_NET, nullptr, nullptr, DIGCF_PRESENT);
  // No adapters is not an error: the set is valid, and only reading index 0 fails.
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &data));
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(SetupApiTest, DriverKeyHoldsTheInstanceId) {
  Build(kThree);
  auto& reg = sim::TheMachine().Get<sim::Registry>();
  auto adapters = sim::TheMachine().Get<sim::Adapters>().All();
  std::string path = sim::Adapters::ClassKeyPath(*adapters[2]);
  EXPECT_EQ(reg.GetString(path, "NetCfgInstanceId"), adapters[2]->config().instanceId);
  EXPECT_EQ(reg.GetString(path, "DriverDesc"), adapters[2]->config().description);

  HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVCLASS_NET, nullptr, nullptr, DIGCF_PRESENT);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  // Index 1 of the present set is the same adapter as adapters[2], so both routes must give one
  // instance id.
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &data));
  HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
  // SetupDiOpenDevRegKey fails with INVALID_HANDLE_VALUE, so a test for null would miss it.
  ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
  char value[256] = {};
  DWORD size = sizeof value, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "NetCfgInstanceId", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(value), adapters[2]->config().instanceId);
  RegCloseKey(key);
  SetupDiDestroyDeviceInfoList(set);
}
