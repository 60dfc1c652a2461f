/*
 * Compares two views of the simulated registry: tests write through the Win32 registry functions
 * and read back through sim::Registry, or the other way round. The Win32 calls act on the running
 * systest::Machine, so a test creates one before its first call. A RunAs object makes the calls
 * come from a named account for as long as it lives, which decides both the rights and the hive
 * behind HKEY_CURRENT_USER. Tests of the saved state run two machines in turn on one folder, and
 * the first must be gone before the second starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Registry.h"
#include "tests/platform/SysFixture.h"

namespace {

// A new machine is not expected to have this instance: the tests make it themselves, through
// Create or SetString.
const char* kClassKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007";

// One standard user and one administrator, so the same call can be tried with and without the
// right to change the machine hive.
const char* kUsers =
    "[user]\nname=Alice\nadmin=0\n"
    "[user]\nname=Bob\nadmin=1\n";

// Opens the key if it is already there. It uses EXPECT because a fatal assertion cannot be used in
// a function that returns a value; on failure the caller gets null. The caller closes the handle.
HKEY Create(HKEY root, const char* path) {
  HKEY k = nullptr;
  DWORD disp = 0;
  EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp), ERROR_SUCCESS);
  return k;
}

TEST(Registry, TextWithoutItsZeroReadsBackExactlyAsStored) {
  systest::Machine m;
  HKEY k = Create(HKEY_LOCAL_MACHINE, kClassKey);
  // Two bytes are stored, the blank and the digit, without the closing zero of the literal.
  ASSERT_EQ(RegSetValueExA(k, "Radio", 0, REG_SZ, reinterpret_cast<const BYTE*>(" 1"), 2), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // A null buffer asks for the type and the size alone.
  ASSERT_EQ(RegQueryValueExA(k, "Radio", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 2u);

  char buf[8];
  // Filled with a visible character, so that a zero added after the two stored bytes would show in
  // the third.
  std::memset(buf, 'x', sizeof buf);
  size = sizeof buf;
  // The value is asked for in another case than it was written in: names are compared without
  // regard to case.
  ASSERT_EQ(RegQueryValueExA(k, "radio", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(std::string(buf, 3), " 1x");  // no zero was stored, none is added
  RegCloseKey(k);
}

TEST(Registry, TooSmallBufferGivesMoreDataWithTheNeededSizeAndKeepsTheBuffer) {
  systest::Machine m;
  HKEY k = Create(HKEY_LOCAL_MACHINE, kClassKey);
  // Size 6 counts the closing zero of the five characters.
  RegSetValueExA(k, "PSMode", 0, REG_SZ, reinterpret_cast<const BYTE*>("12345"), 6);
  char buf[4] = {'a', 'b', 'c', 'd'};
  // The size is read as the buffer's capacity and written back as what is needed: 4 goes in and 6
  // comes out.
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(k, "PSMode", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_FILE_NOT_FOUND);
  // A buffer without a size gives no limit to write within, so the call is refused.
  EXPECT_EQ(RegQueryValueExA(k, "PSMode", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(k);
}

// Writes all the cases before reading the first one back, so a value that disturbed another would
// be noticed. The empty text and the value with an empty name are the edge cases.
TEST(Registry, EveryTypeKeepsItsBytes) {
  systest::Machine m;
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Types");
  struct Case {
    const char* name;
    DWORD type;
    std::vector<uint8_t> data;
  } cases[] = {
      {"dword", REG_DWORD, {0x96, 0x40, 0, 0}},
      {"binary", REG_BINARY, {0, 1, 2, 0xff}},
      {"multi", REG_MULTI_SZ, {'a', 0, 'b', 'c', 0, 0}},
      {"expand", REG_EXPAND_SZ, {'%', 'T', '%', 0}},
      {"empty", REG_SZ, {}},
      {"", REG_SZ, {'d', 'e', 'f', 0}},  // the default value
  };
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueExA(k, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  for (const auto& c : cases) {
    // Larger than the longest case, which is six bytes, so no read is cut short.
    uint8_t buf[16] = {};
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, buf, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    // Compares exactly as many bytes as were reported, so a wrong size fails just as wrong content
    // does.
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + size), c.data) << c.name;
  }
  // A null name is the default value too.
  char buf[8] = {};
  DWORD size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(k, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "def");
  RegCloseKey(k);
}

TEST(Registry, StandardUserReadsButCannotWriteTheMachineHive) {
  systest::Machine m(kUsers);
  (*m).Get<sim::Registry>().SetString(std::string("HKLM\\") + kClassKey, "OpMode", "0");
  // Comes after the value has been placed through the registry object, a change that Alice could
  // not make with the calls below.
  systest::RunAs alice("Alice", false);

  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_ALL_ACCESS, &k), ERROR_ACCESS_DENIED);
  EXPECT_EQ(k, nullptr);  // the out key is left as it was
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_SET_VALUE, &k), ERROR_ACCESS_DENIED);
  // Asking for reading alone succeeds where asking for everything failed: the rights requested at
  // opening decide, and they are not silently reduced.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  char buf[4] = {};
  DWORD size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(k, "OpMode", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(k, "OpMode", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 1), ERROR_ACCESS_DENIED);
  RegCloseKey(k);

  HKEY created = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                            nullptr),
            ERROR_ACCESS_DENIED);
  // A predefined root needs no opening, so here the refusal has to come from the write itself.
  EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 1),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kClassKey), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Class"), ERROR_ACCESS_DENIED);
  // The refused calls must leave no trace: no key created, and the old value kept.
  EXPECT_FALSE((*m).Get<sim::Registry>().KeyExists("HKLM\\SOFTWARE\\Korvel"));
  EXPECT_EQ(*(*m).Get<sim::Registry>().GetString(std::string("HKLM\\") + kClassKey, "OpMode"), "0");

  // Her own hive is hers to change; another account's is not.
  HKEY own = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\WAPICertificatePrivateKey", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &own, nullptr),
            ERROR_SUCCESS);
  // Four bytes in little-endian order, giving the number 24.
  EXPECT_EQ(RegSetValueExA(own, "PrivateKeyLength", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\x18\0\0\0"), 4),
            ERROR_SUCCESS);
  RegCloseKey(own);
  HKEY other = nullptr;
  // HKEY_USERS lists the hives by account, so this path leads from Alice's process into Bob's.
  EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "Bob\\Software", 0, KEY_WRITE, &other), ERROR_ACCESS_DENIED);
}

TEST(Registry, AdministratorWritesTheMachineHiveButNotThroughAReadHandle) {
  systest::Machine m(kUsers);
  systest::RunAs bob("Bob", true);
  HKEY k = Create(HKEY_LOCAL_MACHINE, kClassKey);
  EXPECT_EQ(RegSetValueExA(k, "OpMode", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 1), ERROR_SUCCESS);
  RegCloseKey(k);
  // The variable is reused for a second handle to the same key. Bob's account may write, but this
  // handle was opened for reading, and that limit holds for him too.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(k, "OpMode", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(k, "OpMode"), ERROR_ACCESS_DENIED);
  RegCloseKey(k);
}

// Locks the key on one machine and tests it on the next, so the lock has to be saved with the key.
TEST(Registry, AKeyWhosePermissionsDenyEveryChangeRefusesAdministratorsAndIsKeptSo) {
  const std::string folder = systest::FreshFolder();
  const std::string classKey = std::string("HKLM\\") + kClassKey;
  {
    systest::Machine m(kUsers, folder, true);
    (*m).Get<sim::Registry>().SetString(classKey, "OpMode", "0");
    (*m).Get<sim::Registry>().DenyWrites(classKey);
  }
  systest::Machine m(kUsers, folder);
  // Bob may otherwise change the machine hive, so the refusals below come from the lock.
  systest::RunAs bob("Bob", true);
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_ALL_ACCESS, &k), ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  // Making a subkey counts as a change to the locked key above it.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kClassKey) + "\\ApDefault").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kClassKey), ERROR_ACCESS_DENIED);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  char buf[4] = {};
  DWORD size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(k, "OpMode", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  RegCloseKey(k);
  // Its parent is not locked with it.
  const std::string parent(kClassKey, std::strrchr(kClassKey, '\\'));
  // A sibling of the locked key can still be made.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (parent + "\\0008").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &sub, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(sub);
  EXPECT_FALSE((*m).Get<sim::Registry>().KeyExists(classKey + "\\ApDefault"));
  EXPECT_EQ(*(*m).Get<sim::Registry>().GetString(classKey, "OpMode"), "0");
}

TEST(Registry, CurrentUserFollowsTheCallingProcessAccount) {
  systest::Machine m(kUsers);
  {
    systest::RunAs alice("Alice", false);
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Korvel");
    RegSetValueExA(k, "Who", 0, REG_SZ, reinterpret_cast<const BYTE*>("alice"), 6);
    RegCloseKey(k);
  }
  {
    systest::RunAs bob("Bob", true);
    HKEY k = nullptr;
    // The path Alice has just created is missing for Bob, since HKEY_CURRENT_USER now leads to his
    // own hive.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvel", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  }
  auto& reg = (*m).Get<sim::Registry>();
  // Found under Alice's name, through the long form of the root and another case of the value
  // name. The stored size of 6 includes the zero, which GetString leaves out.
  EXPECT_EQ(*reg.GetString("HKEY_USERS\\Alice\\Software\\Korvel", "who"), "alice");
}

TEST(Registry, CreateReportsItsDispositionAndBuildsEveryLevel) {
  systest::Machine m;
  HKEY k = nullptr;
  DWORD disp = 0;
  // One call makes A, B and C, and the disposition speaks of the last of them.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  RegCloseKey(k);
  // Another case finds the same key, so nothing new is made.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\a\\b\\c", 0, nullptr, 0, KEY_READ, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
  RegCloseKey(k);
  // The subkey keeps the spelling it was created with, although it was later opened as "b".
  EXPECT_EQ((*m).Get<sim::Registry>().SubKeys("HKLM\\SOFTWARE\\A"), std::vector<std::string>{"B"});
  // A key name may have at most 255 characters; this one has 256.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + std::string(256, 'n')).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_INVALID_PARAMETER);
}

TEST(Registry, ClassesRootIsAViewOfTheMachineClasses) {
  systest::Machine m;
  // The classes root has no storage of its own here: the key must turn up under SOFTWARE\Classes
  // of the machine hive.
  HKEY k = Create(HKEY_CLASSES_ROOT, "CLSID\\{73407EDC-77F8-4183-9F20-D35867E6FEF2}\\Wapi_auth");
  RegCloseKey(k);
  EXPECT_TRUE((*m).Get<sim::Registry>().KeyExists(
      "HKLM\\SOFTWARE\\Classes\\CLSID\\{73407EDC-77F8-4183-9F20-D35867E6FEF2}\\wapi_auth"));
}

TEST(Registry, SubkeysEnumerateByNameAndValuesInWrittenOrder) {
  systest::Machine m;
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Enum");
  // Made out of order on purpose, so that sorting by name can be told from the order of creation.
  // The inner handles are closed at once.
  for (const char* sub : {"zeta", "Alpha", "beta", "_x"}) RegCloseKey(Create(k, sub));
  for (const char* v : {"Zed", "Ann", "mid"}) RegSetValueExA(k, v, 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4);

  std::vector<std::string> names;
  char name[16];
  for (DWORD i = 0;; ++i) {
    // Set again on each turn, because the call replaces the capacity with the length of the name,
    // without its zero.
    DWORD n = sizeof name;
    LSTATUS r = RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    EXPECT_EQ(n, std::strlen(name));
    names.push_back(name);
  }
  // Case is ignored by comparing capitals: "_" comes after "Z" in the character set, so "_x" is
  // last. Compared in small letters it would have come first.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zeta", "_x"}));

  names.clear();
  for (DWORD i = 0;; ++i) {
    // With a null data buffer the call still reports the size of the value, here the four bytes of
    // a number.
    DWORD n = sizeof name, type = 0, size = 0;
    LSTATUS r = RegEnumValueA(k, i, name, &n, nullptr, &type, nullptr, &size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "Ann", "mid"}));

  DWORD small = 5;  // "Alpha" needs six with its zero
  EXPECT_EQ(RegEnumKeyExA(k, 0, name, &small, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyA(k, 1, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "beta");

  DWORD subs = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  // The longest lengths leave out the closing zero: 5 for "Alpha" and 3 for "Zed". A buffer sized
  // from them needs one more character.
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subs, &maxSub, nullptr, &values, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subs, 4u);
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxName, 3u);
  EXPECT_EQ(maxData, 4u);
  RegCloseKey(k);
}

TEST(Registry, DeletingKeys) {
  systest::Machine m;
  HKEY parent = Create(HKEY_CURRENT_USER, "Software\\Del");
  // Kept open across the deletion below, to see what becomes of a handle whose key is gone.
  HKEY child = Create(parent, "Child");
  RegCloseKey(Create(child, "Grand"));

  EXPECT_EQ(RegDeleteKeyA(parent, "Child"), ERROR_ACCESS_DENIED);  // it has a subkey
  EXPECT_EQ(RegDeleteKeyA(parent, "Nothing"), ERROR_FILE_NOT_FOUND);
  // Unlike RegDeleteKeyA, this removes the subkeys as well.
  EXPECT_EQ(SHDeleteKeyA(parent, "child"), ERROR_SUCCESS);
  DWORD size = 0;
  // The handle stays valid after its key is deleted. It reports the deletion when used, still has
  // to be closed once, and becomes invalid after that.
  EXPECT_EQ(RegQueryValueExA(child, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
  EXPECT_FALSE((*m).Get<sim::Registry>().KeyExists("HKCU\\Software\\Del\\Child"));

  RegSetValueExA(parent, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 1);
  EXPECT_EQ(RegDeleteValueA(parent, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(parent, "V"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(parent);
  // Shows that closing releases the handles, including the one whose key was deleted first.
  EXPECT_EQ((*m).Get<sim::Registry>().OpenHandleCount(), 0u);
}

TEST(Registry, KeptAcrossARestartExceptVolatileKeys) {
  std::string folder = systest::FreshFolder();
  {
    systest::Machine m("", folder, true);
    HKEY k = Create(HKEY_LOCAL_MACHINE, kClassKey);
    // Bytes that a save in lines of text could stumble over: a quote, a backslash, a zero, a line
    // end and one outside ASCII.
    const BYTE odd[] = {'a', '"', '\\', 0, '\n', 0xff};
    RegSetValueExA(k, "Odd \"name\"\\", 0, REG_BINARY, odd, sizeof odd);
    // Stored without a zero, and the restart must not add one: the size is still expected to be 2.
    RegSetValueExA(k, "Radio", 0, REG_SZ, reinterpret_cast<const BYTE*>(" 0"), 2);
    RegCloseKey(k);
    // A key name from outside (a certificate subject) with a line end and a '%'.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\WAPICertificatePrivateKey\\01+CN=a\nb 100%+CN=c]"));
    HKEY v = nullptr;
    // Made as volatile, so the next machine must not find it.
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Session", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                    &v, nullptr);
    RegCloseKey(v);
  }
  // The first machine ended with its block, so this one starts from what that one left in the
  // folder.
  systest::Machine m("", folder);
  auto& reg = (*m).Get<sim::Registry>();
  auto odd = reg.GetValue(std::string("HKLM\\") + kClassKey, "odd \"NAME\"\\");
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->type, REG_BINARY);
  EXPECT_EQ(odd->data, (std::vector<uint8_t>{'a', '"', '\\', 0, '\n', 0xff}));
  auto radio = reg.GetValue(std::string("HKLM\\") + kClassKey, "Radio");
  ASSERT_TRUE(radio.has_value());
  EXPECT_EQ(radio->data.size(), 2u);
  EXPECT_FALSE(reg.KeyExists("HKCU\\Software\\Session"));
  EXPECT_EQ(reg.SubKeys("HKCU\\Software\\WAPICertificatePrivateKey"),
            std::vector<std::string>{"01+CN=a\nb 100%+CN=c]"});
}

TEST(Registry, ADamagedSaveLosesOnlyItsBadLines) {
  std::string folder = systest::FreshFolder();
  std::filesystem::create_directories(folder);
  {
    // Binary mode keeps the line ends exactly as written on any platform.
    std::ofstream f(std::filesystem::path(folder) / "registry.txt", std::ios::binary);
    // Good lines stand between bad ones: "b" has digits that are not hexadecimal, "c" lacks its
    // closing quote, and "e" has no number as its type. "d" follows a root that does not exist, so
    // it must be dropped and not fall to the last good key. "a" is type 4, a little-endian 1, and
    // "f" is type 3 with two bytes, which leaves a and f.
    f << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Good]\n\"a\"=4:01000000\n\"b\"=4:zz\n\"c=1:00\nnonsense\n"
         "[NOT_A_ROOT\\X]\n\"d\"=1:6100\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Good]\n\"e\"=x:00\n\"f\"=3:0a0b\n";
  }
  systest::Machine m("", folder);
  auto& reg = (*m).Get<sim::Registry>();
  EXPECT_EQ(reg.GetDword("HKLM\\SOFTWARE\\Good", "a"), 1u);
  EXPECT_EQ(reg.ValueNames("HKLM\\SOFTWARE\\Good"), (std::vector<std::string>{"a", "f"}));
}

TEST(Registry, DescriptionSeedsTheFirstBootAndTheUsersSession) {
  systest::Machine m(
      "[registry]\nkey=HKLM\\SOFTWARE\\Tessaro\\WLAN\\InstallShield\nConfigToolSelect=dword:1\n"
      "Name=sz:abc\nRaw=sznz:abc\nList=multi:a|b\nBlob=hex:01 ff\n@=sz:def\n"
      "[user]\nname=Carol\nadmin=0\n"
      "[user]\nname=Dave\nLOCALAPPDATA=\n");
  auto& reg = (*m).Get<sim::Registry>();
  const std::string key = "HKLM\\SOFTWARE\\Tessaro\\WLAN\\InstallShield";
  EXPECT_EQ(reg.GetDword(key, "ConfigToolSelect"), 1u);
  // The text form stores three letters and a zero, four bytes in all; "sznz" leaves the zero out
  // and stores three.
  EXPECT_EQ(reg.GetValue(key, "Name")->data.size(), 4u);
  EXPECT_EQ(reg.GetValue(key, "Raw")->data.size(), 3u);
  // The bar separates the entries. Each ends in a zero, and one more zero closes the list.
  EXPECT_EQ(reg.GetValue(key, "List")->data, (std::vector<uint8_t>{'a', 0, 'b', 0, 0}));
  EXPECT_EQ(reg.GetValue(key, "Blob")->data, (std::vector<uint8_t>{1, 0xff}));
  // The "@" in the description stands for the value with the empty name.
  EXPECT_EQ(reg.GetString(key, ""), "def");

  // Carol's description says nothing of this variable and she gets a default made from her name.
  // Dave's sets it to nothing, which leaves the key without the value.
  EXPECT_EQ(reg.GetString("HKU\\Carol\\Volatile Environment", "LOCALAPPDATA"), "C:\\Users\\Carol\\AppData\\Local");
  EXPECT_TRUE(reg.KeyExists("HKU\\Dave\\Volatile Environment"));
  EXPECT_FALSE(reg.GetString("HKU\\Dave\\Volatile Environment", "LOCALAPPDATA").has_value());
}

TEST(Registry, BadHandlesAndArgumentsAreRefused) {
  systest::Machine m;
  // A number that no call has returned as a handle.
  HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(bogus, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(nullptr, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // Null data is refused because four bytes are announced.
  EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
  // Closing a predefined root is accepted, so code that closes whatever key it was given needs no
  // special case.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

}  // namespace
