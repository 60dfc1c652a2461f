/*
 * Checks the SMS4 block cipher, its OFB mode and its CBC-MAC against fixed vectors and OpenSSL's
 * SM4. The parameterized cases run once per cipher form, with the fixture setting a process-wide
 * limit before the case and putting the old one back afterwards. A final test compares the
 * instruction-based forms directly with the table form.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/wapi/TestUtil.h"
#include "wapi/Sms4.h"

using namespace pellam;
using namespace wapitest;

namespace {

// Expands the key into 32 round keys and encrypts a single block. Both arguments must hold 16
// bytes, as the cipher receives bare pointers.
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
  // With padding on, a 16-byte ECB input would come out as 32 bytes and no longer compare equal.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes out(in.size() + 16);
  int n = 0, m = 0;
  EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
  EVP_CIPHER_CTX_free(ctx);
  // Cuts the spare block off again: n bytes came from the update and m from the final call.
  out.resize(size_t(n + m));
  return out;
}

// Every case runs in each form the cipher has, on the tables that processors
// without the instructions use too; a form this processor lacks is skipped.
class Sms4 : public ::testing::TestWithParam<Sms4Form> {
 protected:
  // The limit is only an upper bound, so the form actually in use is read back. If the processor
  // lacks the requested one, the case is skipped instead of silently testing another form.
  void SetUp() override {
    previous_ = Sms4LimitForm(GetParam());
    if (Sms4CurrentForm() != GetParam()) GTEST_SKIP() << "this processor lacks the form's instructions";
  }
  // GoogleTest calls this after a skip in SetUp too, so the limit does not leak into later tests.
  void TearDown() override { Sms4LimitForm(previous_); }

 private:
  Sms4Form previous_ = Sms4Form::GaloisFieldInstructions;
};

// The result becomes part of the test name, as in Forms/Sms4.MatchesOpenSslEcb/PortableTables, so
// it must be unique per form and contain no spaces or punctuation.
std::string FormName(Sms4Form form) {
  switch (form) {
    case Sms4Form::Tables:
      return "PortableTables";
    case Sms4Form::AesInstructions:
      return "AesInstructions";
    case Sms4Form::GaloisFieldInstructions:
      return "GaloisFieldInstructions";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Forms, Sms4,
                         ::testing::Values(Sms4Form::GaloisFieldInstructions, Sms4Form::AesInstructions,
                                           Sms4Form::Tables),
                         [](const ::testing::TestParamInfo<Sms4Form>& info) { return FormName(info.param); });

TEST_P(Sms4, PublishedExamples) {
  Bytes key = Hex("0123456789abcdeffedcba9876543210");
  EXPECT_EQ(ToHex(Encrypt(key, key)), "681edf34d206965e86b3e94f536e4246");

  // The standard's second example: the same key, 1 000 000 encryptions.
  uint32_t rk[32];
  Sms4KeySchedule(key.data(), rk);
  Bytes block = key;
  // Input and output are the same buffer, so this also requires the block function to work in
  // place.
  for (int i = 0; i < 1000000; ++i) Sms4EncryptBlock(block.data(), block.data(), rk);
  EXPECT_EQ(ToHex(block), "595298c7c6fd271f0402f804c33d3f66");
}

TEST_P(Sms4, MatchesOpenSslEcb) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // The block's seed differs from the key's, for example 1 and 10 in the first round, so the two
    // inputs are not the same bytes.
    Bytes key = Pattern(16, seed), block = Pattern(16, seed * 7 + 3);
    ASSERT_EQ(ToHex(Encrypt(key, block)), ToHex(OsslSm4(EVP_sm4_ecb(), key, {}, block))) << seed;
  }
}

TEST_P(Sms4, OfbMatchesOpenSslForEveryLengthUpToThreeBlocks) {
  Bytes key = Pattern(16, 31), iv = Pattern(16, 32);
  // Lengths such as 15, 16 and 17 cover both sides of a block boundary, where a partial keystream
  // block is used.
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
  // OFB keystream is E(IV), then E(E(IV)). Bytes 0 to 15 use s1, and bytes 16 to 19 use the first
  // four bytes of s2.
  Bytes s1 = Encrypt(key, iv), s2 = Encrypt(key, s1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], in[i] ^ s1[i]);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(out[i], in[i] ^ s2[i - 16]);
  // OFB only XORs the keystream, so the same call with the same key and IV decrypts.
  ASSERT_EQ(Sms4Ofb(iv.data(), out.data(), 20, key.data(), back.data()), 0);
  EXPECT_EQ(ToHex(back), ToHex(in));
}

TEST_P(Sms4, OfbOfNothingWritesNothing) {
  Bytes key = Pattern(16, 1), iv = Pattern(16, 2);
  uint8_t in[1] = {1}, out[1] = {0xEE};
  // Zero length is refused with 1, and the 0xEE marker shows that the output was left alone.
  EXPECT_EQ(Sms4Ofb(iv.data(), in, 0, key.data(), out), 1);
  EXPECT_EQ(out[0], 0xEE);
}

TEST_P(Sms4, CbcMacEncryptsTheIvFirst) {
  Bytes key = Pattern(16, 51), iv = Pattern(16, 52), blocks = Pattern(48, 53);
  uint8_t mic[16];
  ASSERT_EQ(Sms4CbcMac(iv.data(), blocks.data(), 1, key.data(), mic), 0);
  // For one block the MAC is E(E(IV) ^ block), while plain CBC-MAC with an IV would give E(IV ^
  // block).
  Bytes x = Encrypt(key, iv);
  for (int i = 0; i < 16; ++i) x[i] ^= blocks[i];
  EXPECT_EQ(ToHex(mic, 16), ToHex(Encrypt(key, x)));

  // Three blocks: the same as OpenSSL's CBC over them with E(IV) as the IV.
  ASSERT_EQ(Sms4CbcMac(iv.data(), blocks.data(), 3, key.data(), mic), 0);
  Bytes cbc = OsslSm4(EVP_sm4_cbc(), key, Encrypt(key, iv), blocks);
  // The MAC is the last CBC block, bytes 32 to 47 of the 48.
  EXPECT_EQ(ToHex(mic, 16), ToHex(cbc.data() + 32, 16));
}

TEST_P(Sms4, CbcMacRefusesBlockCountsOutOfRange) {
  Bytes key = Pattern(16, 1), iv = Pattern(16, 2);
  // Large enough for the 4097-block call, so the buffer matches the count even there. 4096 is the
  // largest count accepted.
  Bytes blocks(16 * 4097);
  uint8_t mic[16];
  std::memset(mic, 0xEE, 16);
  for (int32_t count : {0, -1, 4097}) EXPECT_EQ(Sms4CbcMac(iv.data(), blocks.data(), count, key.data(), mic), 1);
  EXPECT_EQ(mic[0], 0xEE);
  EXPECT_EQ(Sms4CbcMac(iv.data(), blocks.data(), 4096, key.data(), mic), 0);
}

// Every form expands keys to the same round keys and encrypts alike, also
// block after block in the modes.
TEST(Sms4Forms, AgreeOnRoundKeysBlocksAndModes) {
  // Setting a limit is also how the old one is obtained. No fixture restores it here, so the skip
  // path and the end of the test do so themselves.
  const Sms4Form previous = Sms4LimitForm(Sms4Form::GaloisFieldInstructions);
  std::vector<Sms4Form> forms;
  for (Sms4Form form : {Sms4Form::GaloisFieldInstructions, Sms4Form::AesInstructions}) {
    Sms4LimitForm(form);
    // Keeps just the forms this processor really runs; otherwise a fallback would be compared with
    // itself.
    if (Sms4CurrentForm() == form) forms.push_back(form);
  }
  if (forms.empty()) {
    Sms4LimitForm(previous);
    GTEST_SKIP() << "this processor has no instructions to compute the S-box";
  }
  const Bytes iv = Pattern(16, 77);
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const Bytes key = Pattern(16, seed), block = Pattern(16, seed + 1000), data = Pattern(64, seed + 2000);
    struct Result {
      uint32_t roundKeys[32];
      Bytes out = Bytes(16), ofb = Bytes(64), mic = Bytes(16);
    };
    // Sets the form before expanding the key, so key schedule, single block and both modes run
    // under the same one. The modes take the raw key, not the round keys made here.
    auto run = [&](Sms4Form form) {
      Sms4LimitForm(form);
      Result r;
      Sms4KeySchedule(key.data(), r.roundKeys);
      Sms4EncryptBlock(block.data(), r.out.data(), r.roundKeys);
      Sms4Ofb(iv.data(), data.data(), 64, key.data(), r.ofb.data());
      Sms4CbcMac(iv.data(), data.data(), 4, key.data(), r.mic.data());
      return r;
    };
    // The table form is the reference because it needs no special instructions.
    const Result portable = run(Sms4Form::Tables);
    for (Sms4Form form : forms) {
      const Result fast = run(form);
      ASSERT_EQ(std::memcmp(fast.roundKeys, portable.roundKeys, sizeof(fast.roundKeys)), 0) << seed;
      ASSERT_EQ(ToHex(fast.out), ToHex(portable.out)) << seed;
      ASSERT_EQ(ToHex(fast.ofb), ToHex(portable.ofb)) << seed;
      ASSERT_EQ(ToHex(fast.mic), ToHex(portable.mic)) << seed;
    }
  }
  Sms4LimitForm(previous);
}

}  // namespace
