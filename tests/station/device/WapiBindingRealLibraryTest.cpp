// The binding against the real WAPI library built beside the tests, loaded
// from the program's folder as a user's machine would have it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "station/device/WapiBinding.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

std::string RealLibraryMachine() {
  return std::string("[module]\npath=C:\\Program Files\\Korvel\\Pellam.dll\nhost=") + PELLAM_LIBRARY_PATH + "\n";
}

TEST(WapiBindingRealLibrary, CertificateCallsReachTheLibraryAndMissingExportsFail) {
  devtest::DeviceMachine m(RealLibraryMachine());

  // The library's own codes come back, not the binding's "missing" failure.
  auto empty = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
  _WAPIPROTOCOL_CERT_STRING serial{}, subject{}, issuer{}, notBefore{}, notAfter{};
  uint32_t isGbw = 7;
  EXPECT_EQ(WapiGetCertificateManagerParam(empty.get(), &serial, &subject, &issuer, &isGbw, &notBefore, &notAfter),
            0u);
  EXPECT_EQ(isGbw, 1u);  // any kind but X.509 counts as GBW

  // A file that is no certificate is refused with the library's own code.
  auto cert = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
  EXPECT_EQ(WapiLoadX509ASCertificate("C:\\missing.pem", cert.get()), 214u);
  EXPECT_EQ(WapiDeleteCertificate(0), 229u);

  // The connect path reaches the library's protocol exports: cancelling
  // always succeeds; leaving the network without a chosen adapter gives the
  // library's driver-request failure, not the binding's "missing" result.
  EXPECT_EQ(WapiAccessUserCancle(), 0u);
  EXPECT_EQ(WapiDisAssociate(), 209u);
  // The utility never runs the library's adapter check, so the library
  // refuses to initialise with its own code.
  EXPECT_EQ(WapiInitialize(), 235u);
  EXPECT_EQ(StartWapi(), 0);
}

}  // namespace
