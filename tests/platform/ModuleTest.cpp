#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Modules.h"
#include "tests/platform/SysFixture.h"

namespace {

// Flips the lowest bit of each byte, so applying it twice restores the input. It writes exactly
// len bytes and no terminator; a caller that wants a string must zero the output beforehand.
int Encrypt(char* in, char* out, int len) {
  for (int i = 0; i < len; ++i) out[i] = static_cast<char>(in[i] ^ 1);
  return len;
}

const char* kFolder = "C:\\Program Files\\Korvel\\";

void RegisterEncrypt(sim::Machine& m) {
  m.Get<sim::Modules>().RegisterStandIn(std::string(kFolder) + "KvEncrypt.dll",
                                        {{"KV_Encrypt", &Encrypt}});
}

TEST(Modules, AStandInLoadsOnlyFromWhereItIsInstalled) {
  systest::Machine m;
  RegisterEncrypt(*m);
  {
    systest::RunAs corvina("User", true, std::string(kFolder) + "Corvina.exe");
    HMODULE h = LoadLibraryA("kvencrypt.dll");  // beside the program, any case
    ASSERT_NE(h, nullptr);
    auto fn = reinterpret_cast<int (*)(char*, char*, int)>(reinterpret_cast<void*>(GetProcAddress(h, "KV_Encrypt")));
    ASSERT_NE(fn, nullptr);
    char in[] = "ab", out[3] = {};
    EXPECT_EQ(fn(in, out, 2), 2);
    // 'a' is 0x61 and becomes 0x60, the backquote; 'b' is 0x62 and becomes 0x63, 'c'. The zeroed
    // third byte ends the string.
    EXPECT_STREQ(out, "`c");
    EXPECT_EQ(GetProcAddress(h, "kv_encrypt"), nullptr);  // export names are exact
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(1)), nullptr);  // no ordinal offered
    char path[MAX_PATH];
    // The length leaves out the ending zero; 13 is the length of KvEncrypt.dll.
    EXPECT_EQ(GetModuleFileNameA(h, path, sizeof path), std::strlen(kFolder) + 13);
    EXPECT_STREQ(path, "C:\\Program Files\\Korvel\\KvEncrypt.dll");
    EXPECT_TRUE(FreeLibrary(h));
  }
  {
    // Another program elsewhere finds it only by its full path.
    systest::RunAs other("User", true, "C:\\Tools\\Other.exe");
    // Keeps the current directory away from the Korvel folder, so the bare name cannot be found
    // through it.
    other.process().currentDirectory = "C:\\";
    EXPECT_EQ(LoadLibraryA("KvEncrypt.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    HMODULE h = LoadLibraryA("C:\\PROGRAM FILES\\korvel\\KvEncrypt");  // ".dll" added
    ASSERT_NE(h, nullptr);
    FreeLibrary(h);
    EXPECT_EQ(LoadLibraryA("C:\\Windows\\KvEncrypt.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
}

// An export key of the form #3 offers ordinal 3. GetProcAddress takes an ordinal as a small
// integer cast to the name pointer, so 3 resolves to Encrypt and 4, which the table lacks, fails
// like an unknown name.
TEST(Modules, OrdinalsWhereTheStandInOffersThem) {
  systest::Machine m;
  (*m).Get<sim::Modules>().RegisterStandIn(
      "C:\\Windows\\system32\\Poolgate.dll",
      {{"#3", &Encrypt}, {"Share", &Encrypt}});
  systest::RunAs wanpick("User", true, "C:\\Program Files\\Korvel\\Wanpick.exe");
  HMODULE h = LoadLibraryA("Poolgate.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(h, reinterpret_cast<LPCSTR>(3))), reinterpret_cast<void*>(&Encrypt));
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(4)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_NE(GetProcAddress(h, "Share"), nullptr);
  FreeLibrary(h);
}

TEST(Modules, LoadingAgainCountsReferencesOnOneLoad) {
  systest::Machine m;
  RegisterEncrypt(*m);
  systest::RunAs corvina("User", true, std::string(kFolder) + "Corvina.exe");
  auto& mods = (*m).Get<sim::Modules>();
  HMODULE first = LoadLibraryA("KvEncrypt.dll");
  // The first load plus 99 repeats make 100 references but one log entry. All 100 must be freed
  // before the handle goes dead.
  for (int i = 1; i < 100; ++i) ASSERT_EQ(LoadLibraryA("KvEncrypt.dll"), first);
  EXPECT_EQ(mods.RefCount("KvEncrypt.dll"), 100);
  EXPECT_EQ(mods.LoadLog().size(), 1u);
  EXPECT_EQ(GetModuleHandleA("KVENCRYPT.DLL"), first);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(FreeLibrary(first));
  EXPECT_EQ(mods.RefCount("KvEncrypt.dll"), 0);
  EXPECT_EQ(GetModuleHandleA("KvEncrypt.dll"), nullptr);
  EXPECT_EQ(GetProcAddress(first, "KV_Encrypt"), nullptr);
  EXPECT_FALSE(FreeLibrary(first));
}

TEST(Modules, LoadedModulesBelongToTheirProcess) {
  systest::Machine m;
  RegisterEncrypt(*m);
  systest::RunAs a("User", true, std::string(kFolder) + "Corvina.exe");
  a.process().id = 1;
  HMODULE h = LoadLibraryA("KvEncrypt.dll");
  ASSERT_NE(h, nullptr);
  {
    // While b is in scope it is the calling process, so the handle loaded by a resolves nothing
    // here. After the block, calls count as a's again and the same handle works.
    systest::RunAs b("User", true, std::string(kFolder) + "Belvane.exe");
    b.process().id = 2;
    EXPECT_EQ(GetModuleHandleA("KvEncrypt.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "KV_Encrypt"), nullptr);
  }
  EXPECT_NE(GetProcAddress(h, "KV_Encrypt"), nullptr);
}

TEST(Modules, SystemFolderAndMissingModules) {
  systest::Machine m("[module]\nmissing=KvCertMgr.dll\n");
  auto& mods = (*m).Get<sim::Modules>();
  mods.RegisterStandIn("C:\\Windows\\system32\\Poolgate.dll", {});
  mods.RegisterStandIn("C:\\Windows\\system32\\KvCertMgr.dll", {});
  systest::RunAs p("User", true, "C:\\Somewhere\\App.exe");
  HMODULE h = LoadLibraryA("Poolgate.dll");
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(LoadLibraryA("KvCertMgr.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Removal goes by bare file name in any case, although registration used a full path.
  mods.RemoveStandIn("poolgate.dll");
  FreeLibrary(h);
  EXPECT_EQ(LoadLibraryA("Poolgate.dll"), nullptr);
}

TEST(Modules, ProgramPathAndItsTruncation) {
  systest::Machine m;
  systest::RunAs corvina("User", true, "C:\\Program Files\\Korvel\\Corvina.exe");
  char buf[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), 35u);
  EXPECT_STREQ(buf, "C:\\Program Files\\Korvel\\Corvina.exe");
  EXPECT_EQ(GetModuleHandleA(nullptr), sim::ProgramModule());
  // A buffer of 8 holds 7 characters and the zero. The result equals the buffer size, which
  // together with the error marks a truncated path.
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buf, 8), 8u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(buf, "C:\\Prog");  // always ends with a zero
}

// Finds the shared library that holds cos by asking dladdr about the function's address. Assigning
// to a typed pointer picks the double overload. An empty result means the lookup failed, so the
// caller checks for it.
std::string HostLibraryWithCos() {
  Dl_info info{};
  double (*fn)(double) = &::cos;
  if (!dladdr(reinterpret_cast<void*>(fn), &info) || !info.dli_fname) return "";
  return info.dli_fname;
}

TEST(Modules, RealLibrariesLoadWithDlopen) {
  std::string host = HostLibraryWithCos();
  ASSERT_FALSE(host.empty());
  systest::Machine m(std::string("[module]\npath=C:\\Program Files\\Korvel\\Pellam.dll\nhost=") + host + "\n");
  systest::RunAs corvina("User", true, "C:\\Program Files\\Korvel\\Corvina.exe");
  HMODULE h = LoadLibraryA("Pellam.dll");
  ASSERT_NE(h, nullptr);
  auto fn = reinterpret_cast<double (*)(double)>(reinterpret_cast<void*>(GetProcAddress(h, "cos")));
  ASSERT_NE(fn, nullptr);
  EXPECT_DOUBLE_EQ(fn(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(h, "no_such_export"), nullptr);
  EXPECT_TRUE(FreeLibrary(h));

  // A library placed on the machine's disk loads from there; a file that is
  // no library does not.
  std::ifstream in(host, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto& disk = (*m).Get<sim::Disk>();
  disk.WriteFile("C:\\Program Files\\Korvel\\Real.dll", bytes.str());
  disk.WriteFile("C:\\Program Files\\Korvel\\Fake.dll", "MZ not really");
  h = LoadLibraryA("Real.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetProcAddress(h, "cos"), nullptr);
  FreeLibrary(h);
  EXPECT_EQ(LoadLibraryA("Fake.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  // As data the module loads without exports.
  h = LoadLibraryExA("Real.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetProcAddress(h, "cos"), nullptr);
  FreeLibrary(h);
}

}  // namespace

namespace {

// A library of the host that the loader refuses is a fault of how the
// program was built: the run stops there, so no test of the library can
// pass without it, instead of reading as a machine with no such library.
TEST(ModulesDeathTest, AHostLibraryTheLoaderRefusesStopsTheRun) {
  // The threadsafe style runs the test binary afresh for the child process instead of continuing
  // from a bare fork, which matters when threads may exist. The child does the failing load, and
  // its error output must name both the module and the unresolved symbol.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        systest::Machine m(std::string("[module]\npath=C:\\Program Files\\Korvel\\Broken.dll\nhost=") +
                           KV_UNLOADABLE_LIBRARY + "\n");
        systest::RunAs corvina("User", true, "C:\\Program Files\\Korvel\\Corvina.exe");
        LoadLibraryA("Broken.dll");
      },
      "Broken.dll .*does not load: .*kv_symbol_no_program_exports");
}

}  // namespace
