// Certificate mode with GBW certificates: the access point and its ASU carry
// GBW certificates, and the station's comes from a GBW file, either through
// the library's store or in the configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/sim/Disk.h"
#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/WaiStation.h"

using namespace pellam;
using namespace wapitest;

namespace {

const Bytes kApMac = Hex("002133445566");

// Builds a public key as an uncompressed elliptic-curve point: the 0x04 marker, then the
// coordinates derived from the private key.
Bytes KeyValue(const Bytes& privateKey) {
  Bytes v = {0x04};
  Bytes xy = PublicKeyFor(privateKey);
  v.insert(v.end(), xy.begin(), xy.end());
  return v;
}

// Gives the peer the access point's and the ASU's certificates and puts the station's on the
// simulated disk. The tests differ in how that file reaches the station.
class GbwExchange : public WaiStation {
 protected:
  const Bytes asuKey_ = PrivateKeyFor(41), aeKey_ = PrivateKeyFor(42), userKey_ = PrivateKeyFor(43);
  Bytes asuBody_, userBody_;

  void SetUp() override {
    WaiStation::SetUp();
    GbwDraft asu;
    asu.issuer = asu.subject = "Harbor GBW ASU";
    asu.serial = 0x0A000001;
    asu.keyValue = KeyValue(asuKey_);
    asuBody_ = GbwBody(asu);
    // Copying the ASU's draft keeps its issuer, so all three certificates name the same ASU.
    // Subject, serial and key must then be replaced in each copy.
    GbwDraft ae = asu;
    ae.subject = "Harbor GBW AP";
    ae.serial = 0x0A000002;
    ae.keyValue = KeyValue(aeKey_);
    GbwDraft user = asu;
    user.subject = "Deck GBW";
    user.serial = 0x0A000003;
    user.keyValue = KeyValue(userKey_);
    userBody_ = GbwBody(user);
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
    peer_->SetCertificates({GbwBody(ae), aeKey_, 2}, {asuBody_, asuKey_, 2});
    // The second byte counts what follows it: 0x14 is 20, for 22 bytes in all.
    peer_->SetWie({0x44, 0x14, 0x01, 0x00, 0x01, 0x00, 0x00, 0x14, 0x72, 0x01, 0x01,
                   0x00, 0x00, 0x14, 0x72, 0x01, 0x00, 0x14, 0x72, 0x01, 0x00, 0x00});
    // The file holds the ASU's certificate, the user's and the user's private key, but not the
    // access point's, which the station has to get from the exchange.
    ASSERT_TRUE(host_->machine().Get<sim::Disk>().WriteFile(
        "C:\\certs\\deck.gbw", ToString(GbwFile({{1, asuBody_}, {2, userBody_}, {3, userKey_}}))));
  }
  static std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

  void Configure(const _WAPIPROTOCOL_ACCESSAP_CONFIG& c) {
    ASSERT_EQ(WAPIAPIAcquireAccessAPConfigParam(&c), 0u);
    host_->PumpFor(10);
  }
  // The zeroed structure leaves the certificate fields empty, so a test that wants them in the
  // configuration has to fill them itself.
  static std::unique_ptr<_WAPIPROTOCOL_ACCESSAP_CONFIG> CertificateConfig() {
    auto c = std::make_unique<_WAPIPROTOCOL_ACCESSAP_CONFIG>();
    std::memset(c.get(), 0, sizeof(*c));
    c->securityMode = 2;
    std::memcpy(c->bssid, kApMac.data(), 6);
    c->wie = TestWie(kSuiteCertificate);
    c->infrastructure = 1;
    return c;
  }
  // Frames and subtypes are parallel lists, matched by index. The body must appear unbroken in an
  // access authentication request; finding it in another kind of frame doesn't count.
  bool RequestCarriesTheUserBody() {
    auto frames = peer_->frames();
    auto subtypes = peer_->received();
    for (size_t i = 0; i < frames.size(); ++i)
      if (subtypes[i] == WAI_ACCESS_AUTH_REQU &&
          std::search(frames[i].begin(), frames[i].end(), userBody_.begin(), userBody_.end()) != frames[i].end())
        return true;
    return false;
  }
  // Authentication comes first because the session negotiation works from the base key it yields.
  void RunAndCheckKeys() {
    peer_->SendAuthActive();
    host_->PumpFor(100);
    EXPECT_EQ(peer_->lastError(), "");
    EXPECT_TRUE(RequestCarriesTheUserBody());
    peer_->SendSessNegRequ();
    host_->PumpFor(100);
    EXPECT_EQ(peer_->lastError(), "");
    ASSERT_TRUE(peer_->completed());
    auto keys = Keys();
    // Guards the indexes below: the unicast key is installed in two steps, entries 0 and 1, and
    // the multicast key is entry 2.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(KeyHex(keys[1].EncryptionKey), ToHex(peer_->aeKeys().uek));
    EXPECT_EQ(KeyHex(keys[2].EncryptionKey), ToHex(peer_->aeKeys().mek));
  }
};

TEST_F(GbwExchange, CertificatesFromTheStoreAuthenticateAndInstallThePeersKeys) {
  auto as = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
  auto user = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
  _WAPIPROTOCOL_CERT_STRING key{};
  // The loaded structures are not passed on, so the exchange can succeed only with what this call
  // left in the library.
  ASSERT_EQ(WAPIAPISetupGBWCertificate("C:\\certs\\deck.gbw", as.get(), user.get(), &key), 0u);
  Configure(*CertificateConfig());
  RunAndCheckKeys();
}

TEST_F(GbwExchange, CertificatesInTheConfigurationAuthenticateAndInstallThePeersKeys) {
  auto c = CertificateConfig();
  // Unlike the store test, the outputs land directly in the configuration that is handed over
  // next.
  ASSERT_EQ(WAPIAPILoadGBWCertificate("C:\\certs\\deck.gbw", &c->cert.as, &c->cert.user, &c->cert.userKey), 0u);
  Configure(*c);
  RunAndCheckKeys();
}

TEST_F(GbwExchange, AnAccessPointSignatureThatDoesNotVerifyWithItsGbwKeyIsRefused) {
  auto c = CertificateConfig();
  ASSERT_EQ(WAPIAPILoadGBWCertificate("C:\\certs\\deck.gbw", &c->cert.as, &c->cert.user, &c->cert.userKey), 0u);
  Configure(*c);
  peer_->faults.badAeSignature = true;
  peer_->SendAuthActive();
  host_->PumpFor(100);
  // Negotiation is still attempted after the refusal, to show that it neither completes nor
  // installs a key.
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(Reports::Get().Has(errorVerifyAESignFailure));
  EXPECT_FALSE(peer_->completed());
  EXPECT_TRUE(Keys().empty());
}

}  // namespace
