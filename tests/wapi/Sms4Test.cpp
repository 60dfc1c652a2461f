#include <gtest/gtest.h>

#include <cstring>

#include "tests/wapi/TestUtil.h"
#include "wapi/Sms4.h"

using namespace pellam;
using namespace wapitest;

namespace {

Bytes Encrypt(const Bytes& key, const Bytes& block) {
  uint32_t rk[32];
  Sms4KeySchedule(key.data(), rk);
  Bytes out(16);
  Sms4EncryptBlock(block.data(), out.data(), rk);
  return out;
}

// OpenSSL's SM4 in the given mode, without padding.
Bytes OsslSm4(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& in) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data());
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes out(in.size() + 16);
  int n = 0, m = 0;
  EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(size_t(n + m));
  return out;
}

// Every case runs once with the processor's AES instructions and once on the
// portable tables, which processors without them use.
class Sms4 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    previous_ = Sms4AllowAesInstructions(GetParam());
    if (GetParam() && !Sms4UsesAesInstructions()) GTEST_SKIP() << "this processor has no AES instructions";
    ASSERT_EQ(Sms4UsesAesInstructions(), GetParam());
  }
  void TearDown() override { Sms4AllowAesInstructions(previous_); }

 private:
  bool previous_ = true;
};

INSTANTIATE_TEST_SUITE_P(Forms, Sms4, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AesInstructions" : "PortableTables";
                         });

TEST_P(Sms4, PublishedExamples) {
  Bytes key = Hex("0123456789abcdeffedcba9876543210");
  EXPECT_EQ(ToHex(Encrypt(key, key)), "681edf34d206965e86b3e94f536e4246");

  // The standard's second example: the same key, 1 000 000 encryptions.
  uint32_t rk[32];
  Sms4KeySchedule(key.data(), rk);
  Bytes block = key;
  for (int i = 0; i < 1000000; ++i) Sms4EncryptBlock(block.data(), block.data(), rk);
  EXPECT_EQ(ToHex(block), "595298c7c6fd271f0402f804c33d3f66");
}

TEST_P(Sms4, MatchesOpenSslEcb) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Bytes key = Pattern(16, seed), block = Pattern(16, seed * 7 + 3);
    ASSERT_EQ(ToHex(Encrypt(key, block)), ToHex(OsslSm4(EVP_sm4_ecb(), key, {}, block))) << seed;
  }
}

TEST_P(Sms4, OfbMatchesOpenSslForEveryLengthUpToThreeBlocks) {
  Bytes key = Pattern(16, 31), iv = Pattern(16, 32);
  for (uint32_t n = 1; n <= 48; ++n) {
    Bytes in = Pattern(n, n), out(n);
    ASSERT_EQ(Sms4Ofb(iv.data(), in.data(), n, key.data(), out.data()), 0);
    ASSERT_EQ(ToHex(out), ToHex(OsslSm4(EVP_sm4_ofb(), key, iv, in))) << n;
  }
}

TEST_P(Sms4, OfbOfTwentyBytesAndItsInverse) {
  Bytes key = Pattern(16, 41), iv = Pattern(16, 42), in = Pattern(20, 43);
  Bytes out(20), back(20);
  ASSERT_EQ(Sms4Ofb(iv.data(), in.data(), 20, key.data(), out.data()), 0);
  Bytes s1 = Encrypt(key, iv), s2 = Encrypt(key, s1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], in[i] ^ s1[i]);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(out[i], in[i] ^ s2[i - 16]);
  ASSERT_EQ(Sms4Ofb(iv.data(), out.data(), 20, key.data(), back.data()), 0);
  EXPECT_EQ(ToHex(back), ToHex(in));
}

TEST_P(Sms4, OfbOfNothingWritesNothing) {
  Bytes key = Pattern(16, 1), iv = Pattern(16, 2);
  uint8_t in[1] = {1}, out[1] = {0xEE};
  EXPECT_EQ(Sms4Ofb(iv.data(), in, 0, key.data(), out), 1);
  EXPECT_EQ(out[0], 0xEE);
}

TEST_P(Sms4, CbcMacEncryptsTheIvFirst) {
  Bytes key = Pattern(16, 51), iv = Pattern(16, 52), blocks = Pattern(48, 53);
  uint8_t mic[16];
  ASSERT_EQ(Sms4CbcMac(iv.data(), blocks.data(), 1, key.data(), mic), 0);
  Bytes x = Encrypt(key, iv);
  for (int i = 0; i < 16; ++i) x[i] ^= blocks[i];
  EXPECT_EQ(ToHex(mic, 16), ToHex(Encrypt(key, x)));

  // Three blocks: the same as OpenSSL's CBC over them with E(IV) as the IV.
  ASSERT_EQ(Sms4CbcMac(iv.data(), blocks.data(), 3, key.data(), mic), 0);
  Bytes cbc = OsslSm4(EVP_sm4_cbc(), key, Encrypt(key, iv), blocks);
  EXPECT_EQ(ToHex(mic, 16), ToHex(cbc.data() + 32, 16));
}

TEST_P(Sms4, CbcMacRefusesBlockCountsOutOfRange) {
  Bytes key = Pattern(16, 1), iv = Pattern(16, 2);
  Bytes blocks(16 * 4097);
  uint8_t mic[16];
  std::memset(mic, 0xEE, 16);
  for (int32_t count : {0, -1, 4097}) EXPECT_EQ(Sms4CbcMac(iv.data(), blocks.data(), count, key.data(), mic), 1);
  EXPECT_EQ(mic[0], 0xEE);
  EXPECT_EQ(Sms4CbcMac(iv.data(), blocks.data(), 4096, key.data(), mic), 0);
}

// Both forms expand keys to the same round keys and encrypt alike.
TEST(Sms4Forms, AgreeOnRoundKeysAndBlocks) {
  const bool previous = Sms4AllowAesInstructions(true);
  if (!Sms4UsesAesInstructions()) {
    Sms4AllowAesInstructions(previous);
    GTEST_SKIP() << "this processor has no AES instructions";
  }
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Bytes key = Pattern(16, seed), block = Pattern(16, seed + 1000);
    uint32_t fast[32], portable[32];
    Bytes fastOut(16), portableOut(16);
    Sms4AllowAesInstructions(true);
    Sms4KeySchedule(key.data(), fast);
    Sms4EncryptBlock(block.data(), fastOut.data(), fast);
    Sms4AllowAesInstructions(false);
    Sms4KeySchedule(key.data(), portable);
    Sms4EncryptBlock(block.data(), portableOut.data(), portable);
    ASSERT_EQ(std::memcmp(fast, portable, sizeof(fast)), 0) << seed;
    ASSERT_EQ(ToHex(fastOut), ToHex(portableOut)) << seed;
  }
  Sms4AllowAesInstructions(previous);
}

}  // namespace
