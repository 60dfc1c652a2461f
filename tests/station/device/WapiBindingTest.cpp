#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/sim/Modules.h"
#include "platform/sim/PellamStandIn.h"
#include "station/device/WapiBinding.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

const char kBeside[] = "C:\\Program Files\\Korvel\\Pellam.dll";

// Looked up again on each use, because every test has its own machine and a kept reference would
// point into an old one.
sim::PellamStandIn& Pellam() { return sim::TheMachine().Get<sim::PellamStandIn>(); }

TEST(WapiBinding, WithoutTheLibraryOnlyTheStartUpBindingsFailAndOutputsStayUntouched) {
  devtest::DeviceMachine m("");
  _WAPIPROTOCOL_CERTIFICATE cert;
  // A recognisable fill instead of zeros: if a wrapper cleared its output, the field would read 0
  // and not 0xABAB.
  std::memset(&cert, 0xAB, sizeof cert);
  _WAPIPROTOCOL_CERT_STRING key;
  std::memset(&key, 0xAB, sizeof key);
  EXPECT_EQ(WapiLoadX509UserCertificate("C:\\user.pem", &cert, &key), 0u);
  EXPECT_EQ(cert.cer_identify, 0xABABu);
  EXPECT_EQ(key.length, 0xABu);
  EXPECT_EQ(WapiLoadX509ASCertificate("C:\\as.pem", &cert), 0u);
  EXPECT_EQ(WapiSetupX509UserCertificate("C:\\user.pem", &cert, &key), 0u);
  EXPECT_EQ(WapiSetupX509ASCertificate("C:\\as.pem", &cert), 0u);
  EXPECT_EQ(cert.cer_identify, 0xABABu);
  uint32_t count = 7;
  _WAPIPROTOCOL_SYSTEM_CERTIFICATE* entries[WAPI_MAX_SYSTEM_CERTIFICATES] = {};
  // The 0 here does not mean that the list was filled. The count stays at 7, so a caller has to
  // set its outputs before the call to tell the difference.
  EXPECT_EQ(WapiEnumSystemCertificate(&count, entries), 0u);
  EXPECT_EQ(count, 7u);
  _WAPIPROTOCOL_QUERY_ADAPTERINFO* adapters[WAPI_MAX_ADAPTERS] = {};
  EXPECT_EQ(WapiEnumValidWLANAdapterInfo(&count, adapters), 0u);
  uint32_t type = 5;
  EXPECT_EQ(WapiGetUserSelectAdapterIndex(0, &type), 0u);
  EXPECT_EQ(type, 5u);
  _WAPIPROTOCOL_CERT_STRING serial{}, subject{}, issuer{}, notBefore{}, notAfter{};
  uint32_t gbw = 3;
  EXPECT_EQ(WapiGetCertificateManagerParam(&cert, &serial, &subject, &issuer, &gbw, &notBefore, &notAfter), 0u);
  EXPECT_EQ(gbw, 3u);
  EXPECT_EQ(WapiDeleteCertificate(0), 0u);
  EXPECT_EQ(WapiAccessUserCancle(), 0u);
  EXPECT_EQ(WapiDisAssociate(), 0u);
  EXPECT_EQ(WapiAcquireAccessAPConfigParam(nullptr), 0u);
  // The three start-up bindings read a missing library as a failure.
  EXPECT_NE(WapiInitialize(), 0u);
  EXPECT_NE(WapiUnInitialize(), 0u);
  EXPECT_NE(WapiSetIndicateProcCallBack(&WapiIndicateProc), 0u);
  // StartWapi answers the other way round from the wrappers: 0 is failure and 1 is success.
  EXPECT_EQ(StartWapi(), 0);
}

TEST(WapiBinding, ALibraryElsewhereOnTheSearchPathIsNotTaken) {
  devtest::DeviceMachine m("");
  Pellam().Install("C:\\Windows\\system32\\Pellam.dll");
  // A non-zero result makes the two outcomes distinct: 209 would show that the library in the
  // system folder had been reached.
  Pellam().SetResult("WAPIAPIDisAssociate", 209);
  EXPECT_EQ(WapiDisAssociate(), 0u);  // the binding's own answer, not the library's 209
  EXPECT_NE(WapiInitialize(), 0u);
  EXPECT_TRUE(Pellam().Calls().empty());
}

TEST(WapiBinding, CallsReachTheLibraryBesideTheProgramAndPassResultsThrough) {
  devtest::DeviceMachine m("");
  Pellam().Install(kBeside);
  Pellam().SetResult("WAPIAPIDisAssociate", 209);
  EXPECT_EQ(WapiAccessUserCancle(), 0u);
  EXPECT_EQ(WapiDisAssociate(), 209u);
  _WAPIPROTOCOL_CERTIFICATE cert = {};
  EXPECT_EQ(WapiLoadX509ASCertificate("C:\\as.pem", &cert), 0u);
  // The structure was zeroed, so the 1 shows that the caller's pointer reached the library and was
  // written through.
  EXPECT_EQ(cert.cer_identify, 1u);
  EXPECT_EQ(Pellam().Calls(),
            (std::vector<std::string>{"WAPIAPIAccessUserCancle", "WAPIAPIDisAssociate", "WAPIAPILoadX509ASCertificate"}));
}

TEST(WapiBinding, AHundredCallsLoadTheLibraryOnceAndKeepIt) {
  devtest::DeviceMachine m("");
  Pellam().Install(kBeside);
  auto& modules = sim::TheMachine().Get<sim::Modules>();
  const size_t loadsBefore = modules.LoadLog().size();
  // Both counts are taken as a baseline, so the checks hold whatever the machine loaded at start.
  // From a count of 0, a hundred calls would end at 100 references with one new entry in the load
  // log.
  const int referencesBefore = modules.RefCount(kBeside);
  for (int i = 0; i < 100; ++i) WapiAccessUserCancle();
  EXPECT_EQ(modules.LoadLog().size(), loadsBefore + 1);
  // Each call takes one more reference and gives none back.
  EXPECT_EQ(modules.RefCount(kBeside), referencesBefore + 100);
}

TEST(WapiBinding, EnumerationOffersRoomForSixteenAdapters) {
  devtest::DeviceMachine m("");
  Pellam().Install(kBeside);
  Pellam().SetAdapterCount(16);
  _WAPIPROTOCOL_QUERY_ADAPTERINFO* slots[WAPI_MAX_ADAPTERS] = {};
  EXPECT_EQ(EnumWapiAdapters(slots), 1);
  // Sixteen adapters fill slots 0 to 15, so the last slot shows that none was cut off. The
  // assertion stops the test before a null slot is read.
  ASSERT_NE(slots[15], nullptr);
  EXPECT_STREQ(slots[15]->Name, "\\DEVICE\\{ADAPTER-15}");
  // Starts at 1 so that the 0 written by StopWapi can be seen.
  int supported = 1;
  EXPECT_EQ(StopWapi(slots, &supported), 0u);
  EXPECT_EQ(supported, 0);
  for (auto* s : slots) EXPECT_EQ(s, nullptr);
}

TEST(WapiBinding, StartAndStopFollowTheLibrary) {
  devtest::DeviceMachine m("");
  Pellam().Install(kBeside);
  EXPECT_EQ(StartWapi(), 1);
  EXPECT_TRUE(Pellam().Indicate(1, 219, "empty key"));  // the registered callback touches nothing
  // Replaces the result of the earlier successful start, so the same machine now covers the
  // failing path.
  Pellam().SetResult("WAPIAPIInitialize", 200);
  EXPECT_EQ(StartWapi(), 0);
  Pellam().SetResult("WAPIAPIEnumValidWLANAdapterInfo", 228);
  _WAPIPROTOCOL_QUERY_ADAPTERINFO* slots[WAPI_MAX_ADAPTERS] = {};
  EXPECT_EQ(EnumWapiAdapters(slots), 0);
  int supported = 1;
  // Called after the failed enumeration too, since slots may hold records whatever the enumeration
  // returned.
  StopWapi(slots, &supported);
}

TEST(WapiBinding, StopWithoutTheLibraryStillFreesAndClears) {
  devtest::DeviceMachine m("");
  _WAPIPROTOCOL_QUERY_ADAPTERINFO* slots[WAPI_MAX_ADAPTERS] = {};
  // Without the library the enumeration reads as done; the records stay
  // until StopWapi.
  EXPECT_EQ(EnumWapiAdapters(slots), 1);
  // There is no library to supply a record, so this one was made by EnumWapiAdapters itself and
  // has to be freed by StopWapi.
  ASSERT_NE(slots[0], nullptr);
  int supported = 1;
  // The failure code reports the missing library and does not cut the clean-up short: the flag and
  // the slots are still cleared.
  EXPECT_EQ(StopWapi(slots, &supported), WAPI_BINDING_MISSING_FAILS);
  EXPECT_EQ(supported, 0);
  for (auto* s : slots) EXPECT_EQ(s, nullptr);
}

}  // namespace
