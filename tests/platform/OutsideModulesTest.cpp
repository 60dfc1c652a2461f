// The outside modules' stand-ins as a program finds them: the certificate
// manager and the EAP-FAST method, installed, scripted by the machine
// description, or missing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/EapFastMethod.h"
#include "platform/sim/KvCertMgr.h"
#include "platform/testing/Host.h"

namespace {

// The BYTE** arguments point at pointers to buffers the caller owns, and the int* arguments
// receive the byte counts. The call carries no capacity, so the limits are the fixed
// kValueBufferBytes and kMacBufferBytes.
typedef int (*InstallPskFn)(int, const char*, BYTE**, int*, BYTE**, int*);

// Looks up an export and copies the pointer's bits into the wanted function type, so Fn must be a
// pointer as large as FARPROC. A missing export comes back as null, which callers assert against
// before calling.
template <class Fn>
Fn Export(HMODULE module, const char* name) {
  FARPROC proc = GetProcAddress(module, name);
  Fn fn = nullptr;
  std::memcpy(&fn, &proc, sizeof fn);
  return fn;
}

TEST(KvCertMgrStandIn, ScriptedOutputsAreBoundedToTheCallersBuffers) {
  // value is hex text: 300 digits of A make 150 bytes of 0xAA, more than the value buffer takes.
  // result becomes the return value of the install call.
  kvtest::Host host("[kvcertmgr]\nvalue=" + std::string(300, 'A') + "\nmac=0102\nresult=7\n");
  host.AttachAs("Corvina");
  HMODULE module = LoadLibraryA("C:\\Program Files\\Korvel\\KvCertMgr.dll");
  ASSERT_EQ(module, nullptr);  // not there until the machine's stand-in is made
  sim::KvCertMgr& mgr = host.machine().Get<sim::KvCertMgr>();
  module = LoadLibraryA(mgr.path().c_str());
  ASSERT_NE(module, nullptr);
  auto install = Export<InstallPskFn>(module, "KvCertMgr_InstallPSK");
  ASSERT_NE(install, nullptr);

  // Guard bytes after each buffer show a write past its end.
  std::vector<BYTE> value(sim::KvCertMgr::kValueBufferBytes + 8, 0x11), mac(sim::KvCertMgr::kMacBufferBytes + 8, 0x11);
  BYTE* v = value.data();
  BYTE* m = mac.data();
  int valueBytes = 0, macBytes = 0;
  EXPECT_EQ(install(1, "secret", &v, &valueBytes, &m, &macBytes), 7);
  EXPECT_EQ(valueBytes, sim::KvCertMgr::kValueBufferBytes);  // 150 bytes scripted, 128 fit
  EXPECT_EQ(value[0], 0xAA);
  // This index is the first guard byte; it keeps 0x11 only if the copy stopped at the limit.
  EXPECT_EQ(value[sim::KvCertMgr::kValueBufferBytes], 0x11);
  EXPECT_EQ(macBytes, 2);
  EXPECT_EQ(mac[1], 0x02);
  EXPECT_EQ(mac[2], 0x11);
  ASSERT_EQ(mgr.Installs().size(), 1u);
  EXPECT_EQ(mgr.Installs()[0].keyTypeFlag, 1);
  FreeLibrary(module);
}

TEST(KvCertMgrStandIn, DerivedMaterialFollowsTheInput) {
  kvtest::Host host;
  host.AttachAs("Corvina");
  sim::KvCertMgr& mgr = host.machine().Get<sim::KvCertMgr>();
  HMODULE module = LoadLibraryA(mgr.path().c_str());
  ASSERT_NE(module, nullptr);
  auto install = Export<InstallPskFn>(module, "KvCertMgr_InstallPSK");
  BYTE a[128], b[128], mac[17];
  BYTE *pa = a, *pb = b, *pm = mac;
  int na = 0, nb = 0, nm = 0;
  ASSERT_EQ(install(0, "one key", &pa, &na, &pm, &nm), 0);
  ASSERT_EQ(install(0, "another", &pb, &nb, &pm, &nm), 0);
  // Equal lengths come first so that the comparison below covers the whole output of both calls.
  // The mac buffer is reused by the second call and not compared.
  ASSERT_EQ(na, nb);
  EXPECT_NE(std::memcmp(a, b, static_cast<size_t>(na)), 0);
  FreeLibrary(module);
}

TEST(OutsideModules, NotInstalledMeansNotFound) {
  kvtest::Host host("[kvcertmgr]\ninstalled=0\n[eapfast]\ninstalled=0\n");
  host.AttachAs("Corvina");
  // The objects tell their paths even with installed=0, so the test can ask for exactly the files
  // that are absent.
  const std::string cert = host.machine().Get<sim::KvCertMgr>().path();
  const std::string eap = host.machine().Get<sim::EapFastMethod>().path();
  EXPECT_EQ(LoadLibraryA(cert.c_str()), nullptr);
  EXPECT_EQ(LoadLibraryA(eap.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  host.machine().Get<sim::EapFastMethod>().SetInstalled(true);
  HMODULE module = LoadLibraryA(eap.c_str());
  EXPECT_NE(module, nullptr);
  FreeLibrary(module);
}

TEST(EapFastStandIn, TheDialogAnswersAsScriptedAndCountsWhatIsNotGivenBack) {
  kvtest::Host host("[eapfast]\nblob=0A0B0C\n");
  host.AttachAs("Corvina");
  sim::EapFastMethod& method = host.machine().Get<sim::EapFastMethod>();
  HMODULE module = LoadLibraryA(method.path().c_str());
  ASSERT_NE(module, nullptr);
  auto invoke = Export<EapPeerInvokeConfigUIFn>(module, "EapPeerInvokeConfigUI");
  auto freeMemory = Export<EapPeerFreeMemoryFn>(module, "EapPeerFreeMemory");
  auto freeError = Export<EapPeerFreeErrorMemoryFn>(module, "EapPeerFreeErrorMemory");
  ASSERT_TRUE(invoke && freeMemory && freeError);

  EAP_METHOD_TYPE type{};
  type.eapType.type = 43;
  DWORD size = 0;
  BYTE* out = nullptr;
  EAP_ERROR* error = nullptr;
  const BYTE in[2] = {5, 6};
  ASSERT_EQ(invoke(&type, nullptr, 0x40000, 2, in, &size, &out, &error), 0u);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(std::vector<BYTE>(out, out + size), (std::vector<BYTE>{0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(error, nullptr);
  // The returned blob stays counted until it goes back through the method's own EapPeerFreeMemory.
  EXPECT_EQ(method.Outstanding(), 1u);
  freeMemory(out);
  EXPECT_EQ(method.Outstanding(), 0u);
  ASSERT_EQ(method.Calls().size(), 1u);
  EXPECT_EQ(method.Calls()[0].input, (std::vector<uint8_t>{5, 6}));

  // Replaces the scripted answer: the cancelled dialog gives no blob but fills in an error record,
  // which goes back through EapPeerFreeErrorMemory.
  method.SetDialog(ERROR_CANCELLED, {});
  // out still holds the address of the freed blob; clearing it keeps that old value from failing
  // the null check below.
  out = nullptr;
  EXPECT_EQ(invoke(&type, nullptr, 0x40000, 0, nullptr, &size, &out, &error), static_cast<DWORD>(ERROR_CANCELLED));
  EXPECT_EQ(out, nullptr);
  ASSERT_NE(error, nullptr);
  freeError(error);
  freeError(error);  // a second free of the same record is refused, not a crash
  EXPECT_EQ(method.Outstanding(), 0u);
  FreeLibrary(module);
}

}  // namespace
