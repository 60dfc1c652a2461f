// Every export of the machine's stand-in DLLs that a program of the suite
// looks up by GetProcAddress has exactly the type of the prototype the program
// calls it through. A call through a pointer of another function type is
// undefined even where the arguments happen to line up (clang's function
// sanitizer stops at it), so "close enough" is a failure here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/EapFastMethod.h"
#include "platform/sim/KvCertMgr.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Modules.h"
#include "platform/sim/Os.h"
#include "platform/sim/Poolgate.h"
#include "softap/HideDlg.h"
#include "station/device/IhvWapiXml.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"
#include "tests/station/device/DeviceMachine.h"
#include "wanselect/Poolgate.h"

namespace {

// kernel32 entries no program looks up; listed so that every export of
// kernel32's stand-in is accounted for.
typedef BOOL (*Wow64DisableProc)(PVOID*);
typedef BOOL (*Wow64RevertProc)(PVOID);

struct Expected {
  const char* name;
  const std::type_info& type;  // the prototype the programs call it through
};

std::string Describe(const std::type_info& t) { return t.name(); }

class StandInExports : public ::testing::Test {
 protected:
  StandInExports() : machine_("") {}

  // Every export of the stand-in at `path` is in `expected` with that type,
  // and every expected export is there.
  void Check(const std::string& path, const std::vector<Expected>& expected) {
    SCOPED_TRACE(path);
    std::map<std::string, const std::type_info*> registered;
    for (const sim::Export& e : sim::TheMachine().Get<sim::Modules>().StandInExports(path))
      registered[e.name] = e.type;
    ASSERT_FALSE(registered.empty()) << "no stand-in registered";
    for (const Expected& x : expected) {
      auto it = registered.find(x.name);
      if (it == registered.end()) {
        ADD_FAILURE() << x.name << " is not exported";
        continue;
      }
      EXPECT_TRUE(*it->second == x.type) << x.name << " is defined as " << Describe(*it->second)
                                        << " but called as " << Describe(x.type);
      registered.erase(it);
    }
    for (const auto& [name, type] : registered) ADD_FAILURE() << name << " is exported but not checked";
  }

  devtest::DeviceMachine machine_;
};

TEST_F(StandInExports, TheTransformLibraryHasTheStationsAndSoftApsPrototype) {
  Check(sim::TheMachine().Get<sim::KvEncrypt>().path(),
        {{"KV_Encrypt", typeid(corvina::KvTransformProc)}, {"KV_Decrypt", typeid(corvina::KvTransformProc)}});
}

TEST_F(StandInExports, TheSharingLibraryHasTheWanSelectorsAndSoftApsPrototypes) {
  Check(sim::TheMachine().Get<sim::Poolgate>().Path(),
        {{"#1", typeid(wanpick::PoolgateEnumConnectionsProc)},
         {"#3", typeid(wanpick::PoolgateEnableSharingProc)},
         {"#4", typeid(wanpick::PoolgateDisableSharingProc)},
         {"#8", typeid(wanpick::PoolgateGetSharingStatusProc)},
         {"Poolgate_EnableDhcpServer", typeid(belvane::CHideDlg::EnableDhcpProc)},
         {"Poolgate_DisableDhcpServer", typeid(belvane::CHideDlg::DisableDhcpProc)}});
}

TEST_F(StandInExports, TheCertificateManagerHasTheStationsPrototypes) {
  Check(sim::TheMachine().Get<sim::KvCertMgr>().path(),
        {{"KvCertMgr_InstallPSK", typeid(corvina::KvCertMgrInstallPskFn)},
         {"KvCertMgr_InstallCert", typeid(corvina::KvCertMgrInstallCertFn)},
         {"KvCertMgr_GetUserCertInfo", typeid(corvina::KvCertMgrCertInfoFn)},
         {"KvCertMgr_GetASCertInfo", typeid(corvina::KvCertMgrCertInfoFn)},
         {"KvCertMgr_CheckSTACert", typeid(corvina::KvCertMgrCheckCertFn)},
         {"KvCertMgr_CheckASCert", typeid(corvina::KvCertMgrCheckCertFn)}});
}

TEST_F(StandInExports, TheEapMethodHasTheEapHostsPrototypes) {
  Check(sim::TheMachine().Get<sim::EapFastMethod>().path(),
        {{"EapPeerInvokeConfigUI", typeid(EapPeerInvokeConfigUIFn)},
         {"EapPeerConfigBlob2Xml", typeid(EapPeerConfigBlob2XmlFn)},
         {"EapPeerFreeMemory", typeid(EapPeerFreeMemoryFn)},
         {"EapPeerFreeErrorMemory", typeid(EapPeerFreeErrorMemoryFn)}});
}

TEST_F(StandInExports, Kernel32HasTheStationsPrototypes) {
  Check(sim::TheMachine().Get<sim::Os>().SystemFolder() + "\\kernel32.dll",
        {{"IsWow64Process", typeid(corvina::IsWow64ProcessProc)},
         {"Wow64EnableWow64FsRedirection", typeid(corvina::Wow64EnableWow64FsRedirectionProc)},
         {"Wow64DisableWow64FsRedirection", typeid(Wow64DisableProc)},
         {"Wow64RevertWow64FsRedirection", typeid(Wow64RevertProc)}});
}

}  // namespace
