/*
 * Opens the built library at run time, checks which symbols it exports, then calls one export
 * through a pointer. The certificate it loads is put on a simulated machine created in the test
 * itself, so the final calls show that library and host share that machine's disk.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/TestMachine.h"
#include "wapi/Pellam.h"

using namespace pellam;
using namespace wapitest;

namespace {

TEST(SharedLibrary, ExportsByNameAndWorksOnTheHostsMachine) {
  // RTLD_NOW makes unresolved references fail here instead of at a later call. RTLD_LOCAL keeps
  // the library's symbols out of the global scope, so lookups go through this handle.
  void* library = dlopen(PELLAM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // EXPECT rather than ASSERT lets one run report every missing name.
  for (const char* name :
       {"WAPIAPILoadX509UserCertificate", "WAPIAPILoadX509ASCertificate", "WAPIAPILoadGBWCertificate",
        "WAPIAPISetupX509UserCertificate", "WAPIAPISetupUsbX509UserCertificate", "WAPIAPISetupX509ASCertificate",
        "WAPIAPISetupGBWCertificate", "WAPIAPIEnumSystemCertificate", "WAPIAPIGetCertificateManagerParam",
        "WAPIAPIDeleteCertificate", "IsWAPIAdapterExist", "WAPIAPIInitialize", "WAPIAPIUnInitialize",
        "WAPIAPISetIndicateProcCallBack", "WAPIAPIEnumValidWLANAdapterInfo", "WAPIAPIGetUserSelectAdapterIndex",
        "WAPIAPIGetValidWLANAdapterInfo", "WAPIAPIGetDLLVersion", "WAPIAPIGetFileVersionInfo",
        "WAPIAPIGetFileLastWriteTime", "WAPIAPIIsNetCardWorkOK", "WAPIAPIGetNetCardConnectStatus",
        "WAPIAPIGetNetCardWirelsesMode", "WAPIAPIGetAssociateTime", "WAPIAPIGetWAPIBSSIDList", "WAPIAPIEnableRadio",
        "WAPIAPIDisableRadio", "WAPIAPIDisAssociate", "WAPIAPIDisAssociateAP", "WAPIAPIQueryOIDValue",
        "WAPIAPISetOIDValue", "WAPIAPIAcquireAccessAPConfigParam", "WAPIAPIAcquireCreateAdhocConfigParam",
        "WAPIAPIDestroyAdhoc", "WAPIAPIAccessUserCancle", "WAPIAdapterInfo", "OPENSSL_Applink", "DllMain"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  // Internal code stays inside the library.
  EXPECT_EQ(dlsym(library, "_ZN6pellam14ecc_init_curveEv"), nullptr);

  // The library reads the file from the machine its host runs.
  TestMachine host;
  GbwDraft user;
  user.subject = "Through the library";
  host.Put("C:\\user.gbw", GbwFile({{2, GbwBody(user)}, {3, PrivateKeyFor(3)}}));
  using LoadGbw = uint32_t (*)(const char*, _WAPIPROTOCOL_CERTIFICATE*, _WAPIPROTOCOL_CERTIFICATE*,
                               _WAPIPROTOCOL_CERT_STRING*);
  // dlsym returns an untyped address, so LoadGbw has to match the exported function's parameters
  // by hand; the compiler cannot check it.
  auto load = reinterpret_cast<LoadGbw>(dlsym(library, "WAPIAPILoadGBWCertificate"));
  ASSERT_NE(load, nullptr);
  auto as = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
  auto userCert = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
  _WAPIPROTOCOL_CERT_STRING key{};
  ASSERT_EQ(load("C:\\user.gbw", as.get(), userCert.get(), &key), 0u);
  EXPECT_EQ(key.length, 24);
  EXPECT_EQ(ToHex(key.data, 24), ToHex(PrivateKeyFor(3)));
  // A file absent from the simulated disk gives 212.
  EXPECT_EQ(load("C:\\missing.gbw", as.get(), userCert.get(), &key), 212u);
  // Unload last, since load points into the library.
  dlclose(library);
}

}  // namespace
