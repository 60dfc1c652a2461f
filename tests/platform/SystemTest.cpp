/*
 * Checks the version, token, environment, locale, security descriptor, WOW64 and memory calls of
 * the Win32 layer. The System tests build a systest::Machine whose description fixes the expected
 * answers, then call plain Win32 functions that take no machine argument; the token test also puts
 * a RunAs in scope to choose the account. The Memory tests build no machine and use
 * sim::LiveMemoryBlocks() to see that blocks are really released. Many checks concern buffer
 * sizes, because the calls differ in whether a returned length counts the terminating zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Memory.h"
#include "tests/platform/SysFixture.h"

namespace {

TEST(System, VersionFollowsTheMachineAndTheRecordSize) {
  struct Case {
    const char* os;
    DWORD size;
    bool ok;
    // In the 9x row the build is 4 << 24 | 10 << 16 | 2222, which is 0x040A08AE, as 2222 is
    // 0x08AE.
    DWORD major, minor, build, platform;
    // Lies beyond the end of the basic record, so rows that pass the basic size expect the 0 left
    // by memset.
    BYTE product;
  } cases[] = {
      {"", sizeof(OSVERSIONINFOEXA), true, 6, 0, 6002, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION},
      {"major=5\nminor=2\nbuild=3790\nproducttype=3\n", sizeof(OSVERSIONINFOEXA), true, 5, 2, 3790, 2, VER_NT_SERVER},
      // A Windows without the extended record refuses it; the basic one works.
      {"major=5\nminor=2\nbuild=3790\nextended=0\n", sizeof(OSVERSIONINFOEXA), false, 0, 0, 0, 0, 0},
      {"major=5\nminor=2\nbuild=3790\nextended=0\n", sizeof(OSVERSIONINFOA), true, 5, 2, 3790, 2, 0},
      // 9x: major and minor ride in the build number's high word.
      {"platform=1\nmajor=4\nminor=10\nbuild=2222\n", sizeof(OSVERSIONINFOA), true, 4, 10, 0x040A08AEu, 1, 0},
      {"", 100, false, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // An empty row leaves a bare [os] section, so it tests the defaults, version 6.0 build 6002.
    systest::Machine m(std::string("[os]\n") + c.os);
    OSVERSIONINFOEXA v;
    std::memset(&v, 0, sizeof v);
    // The size field tells the call which record it was given. The extended one begins with the
    // fields of the basic one, so a single buffer and a cast serve both; 100 matches neither size
    // and is refused.
    v.dwOSVersionInfoSize = c.size;
    BOOL ok = GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&v));
    ASSERT_EQ(ok != 0, c.ok) << c.os << " size " << c.size;
    if (!ok) {
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      continue;
    }
    EXPECT_EQ(v.dwMajorVersion, c.major) << c.os;
    EXPECT_EQ(v.dwMinorVersion, c.minor) << c.os;
    EXPECT_EQ(v.dwBuildNumber, c.build) << c.os;
    EXPECT_EQ(v.dwPlatformId, c.platform) << c.os;
    EXPECT_EQ(v.wProductType, c.product) << c.os;
  }
}

// The groups of the calling process's token, read the way a program checks
// for administrators: first a guess, then the size the system asks for.
std::vector<std::pair<bool, DWORD>> AdminGroups() {
  HANDLE token = nullptr;
  // The value -1 is the pseudo-handle GetCurrentProcess returns; it needs no closing.
  EXPECT_TRUE(OpenProcessToken(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)), TOKEN_QUERY, &token));
  // Deliberately too small, so the first call must fail and report the required size in need.
  std::vector<uint8_t> buf(16);
  DWORD need = 0;
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buf.data(), static_cast<DWORD>(buf.size()), &need));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  buf.resize(need);
  EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buf.data(), need, &need));
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  // Two sub-authorities, 32 and 544, make S-1-5-32-544, the built-in Administrators group.
  EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                       0, &admins));
  auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buf.data());
  // A true entry holds the attributes of a matching token group. The last entry is false and holds
  // the CheckTokenMembership answer as 1 or 0. So a token with the group gives two entries and one
  // without it gives one.
  std::vector<std::pair<bool, DWORD>> r;
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    // Groups is declared with one element but GroupCount of them follow, so indexing goes through
    // a pointer to the first.
    const SID_AND_ATTRIBUTES& g = (&groups->Groups[0])[i];
    if (EqualSid(g.Sid, admins)) r.emplace_back(true, g.Attributes);
  }
  // Starts TRUE so that a call which forgets to write its answer shows up as a wrong membership
  // for the non-administrators.
  BOOL member = TRUE;
  EXPECT_TRUE(CheckTokenMembership(nullptr, admins, &member));
  r.emplace_back(false, member ? 1u : 0u);
  EXPECT_EQ(FreeSid(admins), nullptr);
  CloseHandle(token);
  return r;
}

TEST(System, TokenShowsAdministratorsAsEnabledDenyOnlyOrAbsent) {
  systest::Machine m("[user]\nname=Ann\nadmin=1\n[user]\nname=Bob\nadmin=0\n");
  {
    // Each RunAs has its own block, so the previous process is back before the next account takes
    // over.
    systest::RunAs elevated("Ann", true);
    auto g = AdminGroups();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_TRUE(g[0].second & SE_GROUP_ENABLED);
    EXPECT_EQ(g[1].second, 1u);  // a member for CheckTokenMembership
  }
  {
    // An administrator's filtered token: the group is there, deny-only.
    systest::RunAs filtered("Ann", false);
    auto g = AdminGroups();
    ASSERT_EQ(g.size(), 2u);
    // Compared for equality, not as a bit test: an enabled bit beside deny-only would be wrong.
    // The SID is found in the list, yet membership is 0, so a caller that compares SIDs without
    // looking at the attributes would take this account for an active administrator.
    EXPECT_EQ(g[0].second, SE_GROUP_USE_FOR_DENY_ONLY);
    EXPECT_EQ(g[1].second, 0u);
  }
  {
    systest::RunAs standard("Bob", false);
    auto g = AdminGroups();
    // The single entry is the membership answer; the group itself is not in the token.
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].second, 0u);
  }
}

TEST(System, SidsAndTokensRefuseBadInput) {
  systest::Machine m;
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_QUERY, &token));
  DWORD need = 0;
  EXPECT_FALSE(GetTokenInformation(reinterpret_cast<HANDLE>(0x1234), TokenGroups, nullptr, 0, &need));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  int notASid = 0;
  EXPECT_EQ(FreeSid(&notASid), &notASid);  // refused, not freed
  // The thread has no token of its own; ERROR_NO_TOKEN is the usual cue for a caller to fall back
  // to the process token.
  EXPECT_FALSE(OpenThreadToken(nullptr, TOKEN_QUERY, TRUE, &token));
  EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
}

TEST(System, EnvironmentNamesAndSizes) {
  systest::Machine m("[user]\nname=Ann\n[env]\nKORVEL=C:\\Korvel\n[os]\ncomputername=LAB-7\n");
  char buf[64];
  // "C:\Korvel" has 9 characters. With enough room the result leaves out the zero, giving 9; a
  // 9-byte buffer lacks room for the zero, so the next call returns the 10 bytes needed.
  EXPECT_EQ(GetEnvironmentVariableA("korvel", buf, sizeof buf), 9u);
  EXPECT_STREQ(buf, "C:\\Korvel");
  EXPECT_EQ(GetEnvironmentVariableA("KORVEL", buf, 9), 10u);  // too small: the size with the zero
  EXPECT_EQ(GetEnvironmentVariableA("NOPE", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  ASSERT_TRUE(SetEnvironmentVariableA("NOPE", "yes"));
  EXPECT_EQ(GetEnvironmentVariableA("NOPE", buf, sizeof buf), 3u);
  // A null value removes the variable, so the lookup after it finds nothing.
  ASSERT_TRUE(SetEnvironmentVariableA("NOPE", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("NOPE", buf, sizeof buf), 0u);

  // Known names are replaced, an unknown one keeps its percent signs, and so does the lone percent
  // at the end. Unlike GetEnvironmentVariableA, the result counts the zero even on success.
  EXPECT_EQ(ExpandEnvironmentStringsA("%SystemRoot%\\x;%UNKNOWN%;%USERNAME%%", buf, sizeof buf),
            std::strlen("C:\\Windows\\x;%UNKNOWN%;Ann%") + 1);
  EXPECT_STREQ(buf, "C:\\Windows\\x;%UNKNOWN%;Ann%");
  // A marker text: the call must report the size needed without writing part of the result.
  std::strcpy(buf, "untouched");
  EXPECT_EQ(ExpandEnvironmentStringsA("%USERPROFILE%", buf, 4), std::strlen("C:\\Users\\Ann") + 1);
  EXPECT_STREQ(buf, "untouched");

  // n goes in as the capacity and comes out as a length. "LAB-7" gives 5 without its zero on
  // success, but a capacity of 5 fails and gives 6, the size with the zero. It has to be reset
  // before each call.
  DWORD n = sizeof buf;
  ASSERT_TRUE(GetComputerNameA(buf, &n));
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(buf, "LAB-7");
  n = 5;
  EXPECT_FALSE(GetComputerNameA(buf, &n));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(n, 6u);
  n = sizeof buf;
  ASSERT_TRUE(GetUserNameA(buf, &n));
  EXPECT_EQ(n, 4u);  // with its zero
  EXPECT_STREQ(buf, "Ann");
}

TEST(System, LanguageComesFromTheMachine) {
  systest::Machine m("[os]\nlangid=0x0404\n");
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0404);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0404u);
  char buf[8];
  // The count includes the zero: "0404" needs 5 bytes, so a size of 4 returns 0. "English" needs 8
  // and exactly fills buf.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_ILANGUAGE, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "0404");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_ILANGUAGE, buf, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // An explicit locale is answered for itself, whatever language the machine has.
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SENGLANGUAGE, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "English");
}

TEST(System, SecurityDescriptorText) {
  systest::Machine m;
  // An entry in parentheses has six fields separated by semicolons: type, flags, rights, two
  // object GUIDs and the account. The refused rows each break one thing: the revision, the account
  // alias XX, the type Q, a missing field, or the whole text being empty. The second row shows
  // that a hexadecimal mask and a spelled-out SID are accepted too.
  struct Case {
    const char* text;
    DWORD revision;
    DWORD error;  // 0: accepted
  } cases[] = {
      {"D:(A;OICI;GA;;;BG)(A;OICI;GA;;;AN)(A;OICI;GA;;;AU)(A;OICI;GA;;;BA)", 1, 0},
      {"O:BAG:SYD:P(A;;0x1f01ff;;;S-1-5-32-544)", 1, 0},
      {"D:(A;OICI;GA;;;BG)", 2, ERROR_UNKNOWN_REVISION},
      {"D:(A;OICI;GA;;;XX)", 1, ERROR_INVALID_PARAMETER},
      {"D:(Q;;GA;;;BA)", 1, ERROR_INVALID_PARAMETER},
      {"D:(A;OICI;GA;;BA)", 1, ERROR_INVALID_PARAMETER},
      {"", 1, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ULONG size = 0;
    BOOL ok = ConvertStringSecurityDescriptorToSecurityDescriptorA(c.text, c.revision, &sd, &size);
    EXPECT_EQ(ok != 0, c.error == 0) << c.text;
    if (ok) {
      EXPECT_GT(size, 0u);
      // The caller owns the descriptor and releases it with LocalFree, which returns null on
      // success.
      EXPECT_EQ(LocalFree(sd), nullptr);
    } else {
      EXPECT_EQ(GetLastError(), c.error) << c.text;
    }
  }
}

TEST(System, Wow64ThroughKernel32AndRedirection) {
  systest::Machine m("[os]\nwow64=1\n");
  auto& disk = (*m).Get<sim::Disk>();
  // Written straight to the simulated disk, without redirection, so each file exists in just one
  // of the two folders and its visibility tells which folder a system32 path really reached.
  disk.WriteFile("C:\\Windows\\system32\\drivers\\kv64.sys", "64");
  disk.WriteFile("C:\\Windows\\SysWOW64\\drivers\\kv32.sys", "32");

  // Looked up at run time because an older kernel32 may lack these functions, as the next test
  // shows.
  HMODULE k32 = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(k32, nullptr);
  typedef BOOL(WINAPI * IsWow64Fn)(HANDLE, PBOOL);
  typedef BOOLEAN(WINAPI * RedirectFn)(BOOLEAN);
  // Through void*: a FARPROC cast straight to another function type warns.
  auto isWow64 = reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(GetProcAddress(k32, "IsWow64Process")));
  auto redirect =
      reinterpret_cast<RedirectFn>(reinterpret_cast<void*>(GetProcAddress(k32, "Wow64EnableWow64FsRedirection")));
  ASSERT_NE(isWow64, nullptr);
  ASSERT_NE(redirect, nullptr);
  BOOL wow = FALSE;
  ASSERT_TRUE(isWow64(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)), &wow));
  EXPECT_TRUE(wow);

  // With redirection on, system32 leads to SysWOW64: kv32.sys is seen there and kv64.sys is not,
  // until redirection is switched off.
  EXPECT_NE(GetFileAttributesA("C:\\Windows\\system32\\drivers\\kv32.sys"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("C:\\Windows\\system32\\drivers\\kv64.sys"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(redirect(FALSE));
  EXPECT_NE(GetFileAttributesA("C:\\Windows\\system32\\drivers\\kv64.sys"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(redirect(TRUE));
  EXPECT_EQ(GetFileAttributesA("C:\\Windows\\system32\\drivers\\kv64.sys"), INVALID_FILE_ATTRIBUTES);
}

TEST(System, OlderKernel32LacksTheWow64Functions) {
  systest::Machine m("[os]\nmajor=5\nminor=0\nwow64api=0\n");
  // The module is found by a name without extension and in capitals; it is the function lookup
  // that has to fail.
  HMODULE k32 = GetModuleHandleA("KERNEL32");
  ASSERT_NE(k32, nullptr);
  EXPECT_EQ(GetProcAddress(k32, "IsWow64Process"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(Memory, MoveableBlocksLockAndUnlockByCount) {
  size_t before = sim::LiveMemoryBlocks();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 65536);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 65536u);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  // A moveable block's handle is not its address; the data is reached through GlobalLock.
  EXPECT_NE(static_cast<void*>(p), h);
  bool zero = true;
  for (size_t i = 0; i < 65536; ++i) zero = zero && p[i] == 0;
  EXPECT_TRUE(zero);
  p[0] = 0xAB;
  // A second lock returns the same address and raises the count to two.
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // one lock left
  // Dropping the last lock also returns FALSE, so just the last error separates this success,
  // NO_ERROR, from unlocking a block that is not locked.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  // Resized while unlocked. The handle stays the same but the old address may not, so p is fetched
  // again. Old contents survive, and bytes 65536 to 69999 are new and zeroed.
  ASSERT_EQ(GlobalReAlloc(h, 70000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  p = static_cast<uint8_t*>(GlobalLock(h));
  EXPECT_EQ(p[0], 0xAB);
  EXPECT_EQ(p[69999], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  GlobalUnlock(h);

  EXPECT_EQ(GlobalFree(h), nullptr);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(h), h);  // a second free is refused
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(sim::LiveMemoryBlocks(), before);
}

TEST(Memory, FixedBlocksAndHeaps) {
  void* p = GlobalAlloc(GPTR, 16);
  ASSERT_NE(p, nullptr);
  // For a fixed block the handle is the address, so locking returns it unchanged.
  EXPECT_EQ(GlobalLock(p), p);
  EXPECT_EQ(GlobalReAlloc(p, 4096, 0), nullptr);  // fixed and not allowed to move
  // p was still valid after the refused resize. Once this succeeds, q replaces it and is the
  // pointer to free.
  void* q = GlobalReAlloc(p, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(q)[4095], 0);
  EXPECT_EQ(GlobalFree(q), nullptr);

  // The cast comes before the shift, since shifting a plain int by 40 is undefined.
  EXPECT_EQ(GlobalAlloc(GHND, static_cast<SIZE_T>(1) << 40), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

  HANDLE heap = HeapCreate(0, 0, 0);
  auto* b = static_cast<uint8_t*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 32));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b[31], 0);
  EXPECT_EQ(HeapSize(heap, 0, b), 32u);
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, b));  // not that heap's block
  void* other = HeapAlloc(heap, 0, 8);
  // Counted after the refused HeapFree, with b and other still allocated, so a drop of exactly two
  // shows that destroying the heap released both.
  size_t live = sim::LiveMemoryBlocks();
  EXPECT_TRUE(HeapDestroy(heap));  // frees both
  EXPECT_EQ(sim::LiveMemoryBlocks(), live - 2);
  (void)other;
  EXPECT_FALSE(HeapDestroy(heap));
}

}  // namespace
