#include <gtest/gtest.h>

#include <cstring>

#include "tests/wapi/TestUtil.h"
#include "wapi/Ecc.h"
#include "wapi/KeyDerivation.h"

using namespace pellam;
using namespace wapitest;

namespace {

// HMAC-SHA256 by OpenSSL, the independent reference of the expansion.
Bytes RefHmac(const Bytes& key, const Bytes& data) {
  uint8_t out[32];
  unsigned int n = 0;
  HMAC(EVP_sha256(), key.data(), int(key.size()), data.data(), data.size(), out, &n);
  return Bytes(out, out + 32);
}

// z1 = HMAC(key, text), z(i+1) = HMAC(key, zi), cut to n bytes.
Bytes RefKd(const Bytes& key, const Bytes& text, size_t n) {
  Bytes out, z = text;
  while (out.size() < n) {
    z = RefHmac(key, z);
    out.insert(out.end(), z.begin(), z.end());
  }
  out.resize(n);
  return out;
}

Bytes Label(const char* label) { return Bytes(label, label + std::strlen(label)); }

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(KdHmacSha256, ChainsHmacBlocksAndCutsTheLast) {
  Bytes key = Pattern(16, 5), text = Pattern(70, 6);
  for (uint32_t n : {1u, 16u, 31u, 32u, 33u, 48u, 64u, 96u, 100u}) {
    Bytes out(n);
    KdHmacSha256(text.data(), uint32_t(text.size()), key.data(), 16, out.data(), n);
    EXPECT_EQ(ToHex(out), ToHex(RefKd(key, text, n))) << n;
  }
  // n = 48: the first 32 bytes are HMAC(key, text), the next 16 start HMAC(key, those 32).
  Bytes out(48);
  KdHmacSha256(text.data(), uint32_t(text.size()), key.data(), 16, out.data(), 48);
  Bytes z1 = RefHmac(key, text);
  Bytes z2 = RefHmac(key, z1);
  EXPECT_EQ(ToHex(out.data(), 32), ToHex(z1));
  EXPECT_EQ(ToHex(out.data() + 32, 16), ToHex(z2.data(), 16));
}

TEST(KeyExpansions, UseTheirLabelsKeysAndLengths) {
  Bytes k16 = Pattern(16, 11);
  uint8_t out[96];

  ExpandMsk(k16.data(), out);
  EXPECT_EQ(ToHex(out, 32), ToHex(RefKd(k16, Label(kLabelMulticastKey), 32)));

  ExpandInfrastructureUnicast(k16.data(), out);
  EXPECT_EQ(ToHex(out, 48), ToHex(RefKd(k16, Label(kLabelInfraUnicast), 48)));

  ExpandGroupKey(k16.data(), out);
  EXPECT_EQ(ToHex(out, 32), ToHex(RefKd(k16, Label(kLabelGroupKey), 32)));

  ExpandAdhocPreShareKey(k16.data(), out);
  EXPECT_EQ(ToHex(out, 32), ToHex(RefKd(k16, Label(kLabelAdhocPreShareKey), 32)));

  Bytes psk = Pattern(13, 12);
  ExpandPresharedBk(psk.data(), uint32_t(psk.size()), out);
  EXPECT_EQ(ToHex(out, 16), ToHex(RefKd(psk, Label(kLabelPresharedBk), 16)));

  // USK: text (ADDID || N_AE || N_ASUE) followed by the label, 96 bytes that
  // the exchange splits into UEK, UCK, MAK, KEK and the next challenge's seed.
  Bytes text = Pattern(76, 13);
  uint8_t usk[96];
  ExpandUsk(k16.data(), text.data(), uint32_t(text.size()), usk);
  Bytes ref = RefKd(k16, Cat(text, Label(kLabelPairwiseKey)), 96);
  EXPECT_EQ(ToHex(usk, 96), ToHex(ref));
}

TEST(DerivePskBk, KindsAndHexDigits) {
  uint8_t lower[16], upper[16], two[16], odd[16], asText[16];
  ASSERT_EQ(DerivePskBk("abcd", 1, lower), 1);
  ASSERT_EQ(DerivePskBk("ABCD", 1, upper), 1);
  ASSERT_EQ(DerivePskBk("abcd7", 1, odd), 1);  // odd last character ignored
  EXPECT_EQ(ToHex(lower, 16), ToHex(upper, 16));
  EXPECT_EQ(ToHex(lower, 16), ToHex(odd, 16));
  uint8_t ref[16];
  const uint8_t key[2] = {0xAB, 0xCD};
  ExpandPresharedBk(key, 2, ref);
  EXPECT_EQ(ToHex(lower, 16), ToHex(ref, 16));

  ASSERT_EQ(DerivePskBk("abcd", 0, asText), 1);
  ExpandPresharedBk(reinterpret_cast<const uint8_t*>("abcd"), 4, ref);
  EXPECT_EQ(ToHex(asText, 16), ToHex(ref, 16));
  EXPECT_NE(ToHex(asText, 16), ToHex(lower, 16));

  std::memset(two, 0x5A, 16);
  EXPECT_EQ(DerivePskBk("abcd", 2, two), 0);
  EXPECT_EQ(ToHex(two, 16), ToHex(Bytes(16, 0x5A)));
}

// A character that is no digit counts 0, as the access point reads the
// same text: "zz00" is the key 00 00, "1-" the key 10.
TEST(DerivePskBk, CharactersThatAreNoDigitsCountZero) {
  const struct {
    const char* text;
    Bytes key;
  } rows[] = {{"zz00", {0x00, 0x00}}, {"0g", {0x00}}, {"12 4", {0x12, 0x04}}, {"1-", {0x10}},
              {"abcx", {0xAB, 0xC0}}, {"G1g2", {0x01, 0x02}}, {"?x;!", {0x00, 0x00}}};
  for (const auto& row : rows) {
    uint8_t bk[16], ref[16];
    ASSERT_EQ(DerivePskBk(row.text, 1, bk), 1) << row.text;
    ExpandPresharedBk(row.key.data(), uint32_t(row.key.size()), ref);
    EXPECT_EQ(ToHex(bk, 16), ToHex(ref, 16)) << row.text;
  }
}

// Every byte value in either place of a pair: the hexadecimal digits decode
// to their values; every other character, those next to the digits' ranges
// ('/', ':', '@', 'G', '`', 'g') and bytes above 0x7F included, counts 0.
TEST(DerivePskBk, EveryCharacterHasItsValue) {
  for (int c = 1; c < 256; ++c) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    const int value = !digit ? 0 : c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    const char first[3] = {char(c), '5', 0}, second[3] = {'5', char(c), 0};
    uint8_t bk[16], ref[16];
    for (int place = 0; place < 2; ++place) {
      ASSERT_EQ(DerivePskBk(place == 0 ? first : second, 1, bk), 1) << c << " in place " << place;
      const uint8_t key[1] = {uint8_t(place == 0 ? value * 16 + 5 : 0x50 + value)};
      ExpandPresharedBk(key, 1, ref);
      EXPECT_EQ(ToHex(bk, 16), ToHex(ref, 16)) << c << " in place " << place;
    }
  }
}

TEST(Mic, ComputeAndVerify) {
  Bytes data = Pattern(120, 21), key = Pattern(16, 22);
  uint8_t mic[20];
  ASSERT_EQ(WAIComputeMic(data.data(), uint16_t(data.size()), key.data(), mic), 1);
  EXPECT_EQ(ToHex(mic, 20), ToHex(RefHmac(key, data).data(), 20));
  EXPECT_EQ(WAIVerifyMic(data.data(), uint16_t(data.size()), key.data(), mic), 1);
  for (int i = 0; i < 20; ++i) {
    uint8_t bad[20];
    std::memcpy(bad, mic, 20);
    bad[i] ^= 0x01;
    EXPECT_EQ(WAIVerifyMic(data.data(), uint16_t(data.size()), key.data(), bad), 0) << i;
  }
}

}  // namespace
