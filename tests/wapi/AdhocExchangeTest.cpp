#include <gtest/gtest.h>

#include <cstring>

#include "tests/wapi/WaiStation.h"

using namespace pellam;
using namespace wapitest;

namespace {

const char kKey[] = "shared-among-peers";

class Adhoc : public WaiStation {
 protected:
  void Start(const Bytes& peerMac, const char* key = kKey) {
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AdhocStation, peerMac, kStationMac);
    peer_->SetPsk(kKey);
    _WAPIPROTOCOL_ADHOC_CONFIG c{};
    c.securityMode = 1;
    c.ssidLength = 5;
    std::memcpy(c.ssid, "Raft7", 5);
    c.channel = 6;
    c.keyKind = 0;
    std::strncpy(c.key, key, sizeof(c.key) - 1);
    result_ = WAPIAPIAcquireCreateAdhocConfigParam(&c);
    host_->PumpFor(10);
  }
  uint32_t result_ = 0;
};

// The peer starts; the station answers as responder, then negotiates its
// own multicast key toward the peer as initiator.
TEST_F(Adhoc, BothRolesAgainstAPeerWithTheHigherAddress) {
  const Bytes peerMac = Hex("02AA00000001");  // above the station's
  Start(peerMac);
  ASSERT_EQ(result_, 0u);
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->completed());            // the station acknowledged the peer's group key
  EXPECT_TRUE(peer_->responderCompleted());   // the peer took the station's group key
  WaiTestPeer::Keys asInitiator = peer_->aeKeys(), asResponder = peer_->responderKeys();
  auto keys = Keys();
  // The station's address is lower: it installs the unicast key of the
  // negotiation the peer started (twice), the peer's group key, and its own.
  ASSERT_EQ(keys.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(keys[i].keyKind, 0u);
    EXPECT_EQ(keys[i].installStep, uint32_t(i + 1));
    EXPECT_EQ(KeyHex(keys[i].encryptionKey), ToHex(asInitiator.uek));
    EXPECT_EQ(KeyHex(keys[i].integrityKey), ToHex(asInitiator.uck));
  }
  EXPECT_EQ(keys[2].keyKind, 1u);
  EXPECT_EQ(keys[2].installStep, 1u);
  EXPECT_EQ(KeyHex(keys[2].encryptionKey), ToHex(asInitiator.mek));
  EXPECT_EQ(KeyHex(keys[2].integrityKey), ToHex(asInitiator.mck));
  EXPECT_EQ(keys[3].keyKind, 1u);
  EXPECT_EQ(keys[3].installStep, 2u);
  EXPECT_EQ(KeyHex(keys[3].encryptionKey), ToHex(asResponder.mek));
  EXPECT_EQ(KeyHex(keys[3].integrityKey), ToHex(asResponder.mck));
  EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 2);
}

TEST_F(Adhoc, TheStationWithTheHigherAddressInstallsItsOwnUnicastKey) {
  const Bytes peerMac = Hex("000000000001");  // below the station's
  Start(peerMac);
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  EXPECT_EQ(peer_->lastError(), "");
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].keyKind, 1u);  // the peer's group key first
  EXPECT_EQ(keys[1].keyKind, 0u);
  EXPECT_EQ(keys[1].installStep, 3u);
  EXPECT_EQ(KeyHex(keys[1].encryptionKey), ToHex(peer_->responderKeys().uek));
  EXPECT_EQ(ToHex(keys[1].first, 6), ToHex(kStationMac));
  EXPECT_EQ(keys[2].installStep, 2u);
  EXPECT_EQ(KeyHex(keys[2].encryptionKey), ToHex(peer_->responderKeys().mek));
}

TEST_F(Adhoc, TheGroupKeyResponseGoesOutFourTimes) {
  Start(Hex("02AA00000001"));
  peer_->InitiateAdhoc();
  host_->PumpFor(5000);
  int responses = 0;
  for (auto subtype : peer_->received()) responses += subtype == 12;
  EXPECT_EQ(responses, 4);
}

TEST_F(Adhoc, AWrongKeyIsRefusedWithoutKeys) {
  Start(Hex("02AA00000001"), "another key");
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  EXPECT_TRUE(Reports::Get().Has(errorBKIDMisMatch));
  EXPECT_TRUE(Keys().empty());
}

TEST_F(Adhoc, AnEmptyKeyIsRefusedAfterTheNetworkIsSetUp) {
  Start(Hex("02AA00000001"), "");
  EXPECT_EQ(result_, 219u);
  EXPECT_EQ(driver_->SetsOf(OID_KX_WLAN_CONFIG).size(), 1u);
}

TEST_F(Adhoc, DestroyLeavesTheNetwork) {
  Start(Hex("02AA00000001"));
  EXPECT_EQ(WAPIAPIDestroyAdhoc(), 0u);
  auto configs = driver_->SetsOf(OID_KX_WLAN_CONFIG);
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_EQ(configs[1][80], 1);  // infrastructure
  // No responder is left to answer.
  peer_->InitiateAdhoc();
  host_->PumpFor(100);
  EXPECT_TRUE(peer_->received().empty());
}

TEST_F(Adhoc, DestroyRefusedByTheDriverKeepsTheNetworkAndItsThreads) {
  Start(Hex("02AA00000001"));
  driver_->Refuse(OID_KX_WLAN_CONFIG, 1);
  EXPECT_EQ(WAPIAPIDestroyAdhoc(), 0u);
  EXPECT_EQ(driver_->SetsOf(OID_KX_WLAN_CONFIG).size(), 1u);  // only the ad hoc set-up
  // The station still answers a peer in both roles.
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->completed());
  EXPECT_TRUE(peer_->responderCompleted());
}

}  // namespace
