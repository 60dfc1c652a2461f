// Reading the network connection and adapter class keys.
#include <cstring>
#include <string>

#include "platform/sim/Registry.h"
#include "tests/wanselect/WanpickFixture.h"
#include "wanselect/RegistryAccess.h"

namespace wanpicktest {
namespace {

// Holds one key per connection, named by the connection's GUID, with the visible name in the Name
// value of its Connection subkey.
const char kNetwork[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
// Holds one key per adapter driver; its NetCfgInstanceId value repeats the connection's GUID and
// so links the two trees.
const char kClass[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// The helpers write straight into the simulated registry, and the functions under test read the
// same keys back through the Win32 side.
class RegistryAccess : public WanpickTest {
 protected:
  void SetUp() override {
    // Boot must come first: it creates the host that host() dereferences.
    Boot("");
    host().AttachAs("Wanpick");
  }
  void TearDown() override { host().Detach(); }
  sim::Registry& reg() { return host().machine().Get<sim::Registry>(); }
  // A connection and, when `description` is given, its adapter's driver key.
  void AddConnection(const std::string& guid, const std::string& name, const std::string& driverKey,
                     const std::string& instanceId, const std::string& description) {
    // The GUID and the instance id are separate arguments so that a test can make them differ, as
    // in letter case.
    reg().SetString(std::string(kNetwork) + "\\" + guid + "\\Connection", "Name", name);
    reg().CreateKey(std::string(kClass) + "\\" + driverKey);
    reg().SetString(std::string(kClass) + "\\" + driverKey, "NetCfgInstanceId", instanceId);
    reg().SetString(std::string(kClass) + "\\" + driverKey, "DriverDesc", description);
  }
  // Returns the text and passes the return code out through `result`. The function under test
  // receives no buffer size, so the 128 bytes here are the room it has to respect.
  std::string Describe(const std::string& name, int* result) {
    char out[128];
    // With the buffer full of 'x', a zero found afterwards must have been written by the call.
    std::memset(out, 'x', sizeof out);
    *result = wanpick::GetAdapterDescription(name.c_str(), out);
    EXPECT_NE(std::memchr(out, '\0', sizeof out), nullptr);
    // A failed EXPECT does not stop the test, so strnlen keeps this read inside the array even
    // without a terminator.
    return std::string(out, strnlen(out, sizeof out));
  }
};

TEST_F(RegistryAccess, EnumerateAndReadResults) {
  reg().SetString("HKLM\\SOFTWARE\\Test\\A", "Text", "hello");
  reg().CreateKey("HKLM\\SOFTWARE\\Test\\B");
  char name[256] = {};
  EXPECT_EQ(wanpick::RegEnumKeyAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 1, name), REGACCESS_OK);
  EXPECT_STREQ(name, "B");
  // Subkeys count from 0: A is 0, B is 1, and 2 is past the end. The parent key opens, so this is
  // a read failure, unlike the absent key below.
  EXPECT_EQ(wanpick::RegEnumKeyAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 2, name), REGACCESS_READ_FAILED);
  EXPECT_EQ(wanpick::RegEnumKeyAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, name), REGACCESS_OPEN_FAILED);

  char data[16] = {};
  // `size` goes in as the buffer's capacity and comes back as the number of bytes stored, so it is
  // set again before the calls that depend on it.
  DWORD type = 0, size = sizeof data;
  EXPECT_EQ(wanpick::RegReadValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\A", "Text", &type,
                                  reinterpret_cast<LPBYTE>(data), &size),
            REGACCESS_OK);
  EXPECT_EQ(type, REG_SZ);
  // Five letters and the terminating zero.
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(data, "hello");
  // Three bytes cannot hold the six of the value.
  size = 3;
  EXPECT_EQ(wanpick::RegReadValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\A", "Text", &type,
                                  reinterpret_cast<LPBYTE>(data), &size),
            REGACCESS_READ_FAILED);
  // Restores the full capacity, so that the failure below comes from the missing value and not
  // from a short buffer.
  size = sizeof data;
  EXPECT_EQ(wanpick::RegReadValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\A", "Missing", &type,
                                  reinterpret_cast<LPBYTE>(data), &size),
            REGACCESS_READ_FAILED);
  EXPECT_EQ(wanpick::RegReadValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\C", "Text", &type,
                                  reinterpret_cast<LPBYTE>(data), &size),
            REGACCESS_OPEN_FAILED);
}

// The lookup goes from name to GUID, from GUID to the driver key with that instance id, and from
// there to DriverDesc. The unrelated connection with the lower driver key shows that the first
// adapter is not simply taken.
TEST_F(RegistryAccess, DescriptionFollowsTheConnectionToItsDriver) {
  AddConnection("{AAAA0000-0000-0000-0000-00000000000A}", "Other", "0007", "{AAAA0000-0000-0000-0000-00000000000A}",
                "Other Adapter");
  AddConnection("{BBBB0000-0000-0000-0000-00000000000B}", "Local Area Connection", "0009",
                "{BBBB0000-0000-0000-0000-00000000000B}", "Fast Ethernet Adapter");
  int result = 0;
  EXPECT_EQ(Describe("Local Area Connection", &result), "Fast Ethernet Adapter");
  EXPECT_EQ(result, 1);
  // The connection name compares with case; so does the adapter's GUID.
  EXPECT_EQ(Describe("local area connection", &result), "local area connection");
  // Without a match the caller still gets usable text, its own input, and 0 tells it that no
  // description was found.
  EXPECT_EQ(result, 0);
}

// The connection's name is found here, but CCCC and cccc differ as text, so the search for the
// driver key fails and the name comes back.
TEST_F(RegistryAccess, AnInstanceIdInAnotherCaseIsNotTheAdapter) {
  AddConnection("{CCCC0000-0000-0000-0000-00000000000C}", "Dial-up", "0011", "{cccc0000-0000-0000-0000-00000000000c}",
                "Modem");
  int result = 0;
  EXPECT_EQ(Describe("Dial-up", &result), "Dial-up");
  EXPECT_EQ(result, 0);
}

TEST_F(RegistryAccess, OversizedAndUnterminatedTextsStayInsideTheBuffer) {
  // A description of exactly 128 bytes stored without its zero.
  const std::string exact(128, 'D');
  reg().SetString(std::string(kNetwork) + "\\{DDDD0000-0000-0000-0000-00000000000D}\\Connection", "Name", "Exact");
  reg().CreateKey(std::string(kClass) + "\\0012");
  reg().SetString(std::string(kClass) + "\\0012", "NetCfgInstanceId", "{DDDD0000-0000-0000-0000-00000000000D}");
  // The last argument leaves out the terminator, so the value fills all 128 bytes.
  reg().SetString(std::string(kClass) + "\\0012", "DriverDesc", exact, false);
  int result = 0;
  // One byte goes to the terminator: 127 letters remain, and the result still counts as found.
  EXPECT_EQ(Describe("Exact", &result), exact.substr(0, 127));
  EXPECT_EQ(result, 1);

  // A description longer than the reader's buffer cannot be read: the name stands in.
  AddConnection("{EEEE0000-0000-0000-0000-00000000000E}", "Verbose", "0013", "{EEEE0000-0000-0000-0000-00000000000E}",
                std::string(300, 'V'));
  EXPECT_EQ(Describe("Verbose", &result), "Verbose");
  EXPECT_EQ(result, 0);

  // A connection name longer than the buffer comes back cut.
  EXPECT_EQ(Describe(std::string(283, 'N'), &result), std::string(127, 'N'));
  EXPECT_EQ(result, 0);
}

TEST_F(RegistryAccess, TheWirelessAdapterIsKnownByDefault) {
  // The default machine's adapter and its connection, as the sharing
  // library lists it.
  int result = 0;
  EXPECT_EQ(Describe("Wireless Network Connection", &result), "Korvel 802.11n Wireless LAN Card");
  EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace wanpicktest
