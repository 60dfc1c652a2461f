/*
 * Checks SHA-1, HMAC-SHA1 and the derivation of a WPA key from a passphrase, from the lowest layer
 * up, so the first failing group points at the layer that broke. Results are held against fixed
 * digests and against OpenSSL given the same input. A hash runs as Sha1Init, then one or more
 * Sha1Update calls, then Sha1Final, which writes 20 bytes. Digests are compared as hex text so
 * that a mismatch prints readably.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "station/device/Sha1.h"

using namespace corvina;

namespace {

// The high half of each byte comes first, so 0x0b gives "0b". The digits are lower case, and
// expected strings must be too.
std::string Hex(const BYTE* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

std::string Sha1Hex(const std::string& text) {
  Sha1Context ctx;
  Sha1Init(&ctx);
  Sha1Update(&ctx, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
  BYTE d[20];
  Sha1Final(&ctx, d);
  return Hex(d, 20);
}

// The pointer borrows the string's memory. A temporary passed here lives until the end of the full
// expression, which is long enough for a call but not for keeping the pointer.
const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

}  // namespace

TEST(Sha1, PublishedDigests) {
  EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // These 56 characters plus the 0x80 byte and the 8-byte length make 65 bytes, one more than a
  // block, so the padding spills into a second block.
  EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  // A million bytes are exactly 15625 blocks of 64, so the padding gets a block of its own.
  EXPECT_EQ(Sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, AgreesWithOpenSslAcrossBlockBoundariesAndSplitUpdates) {
  // The fixed seed gives the same data in every run, so a failing length can be reproduced.
  std::mt19937 rng(7);
  for (size_t len : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
    std::vector<BYTE> data(len);
    for (auto& b : data) b = static_cast<BYTE>(rng());
    BYTE expected[20];
    SHA1(data.data(), data.size(), expected);
    // Feed in two pieces split at an odd place to exercise the byte-wise buffer.
    Sha1Context ctx;
    Sha1Init(&ctx);
    // Length 1 splits into 0 and 1, which also covers an empty first update; 64 splits into 21 and
    // 43, so the block is completed by the second call.
    size_t split = len / 3;
    Sha1Update(&ctx, data.data(), static_cast<DWORD>(split));
    Sha1Update(&ctx, data.data() + split, static_cast<DWORD>(len - split));
    BYTE got[20];
    Sha1Final(&ctx, got);
    EXPECT_EQ(Hex(got, 20), Hex(expected, 20)) << "length " << len;
  }
}

TEST(HmacSha1, Rfc2202CasesAndLongKeysMatchOpenSsl) {
  BYTE out[20];
  std::string key1(20, '\x0b');
  // The key's length comes before the key, while the data's length comes after the data.
  HmacSha1(20, Bytes(key1), Bytes(std::string("Hi There")), 8, out);
  EXPECT_EQ(Hex(out, 20), "b617318655057264e28bc0b6fb378c8ef146be00");
  HmacSha1(4, Bytes(std::string("Jefe")), Bytes(std::string("what do ya want for nothing?")), 28, out);
  EXPECT_EQ(Hex(out, 20), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");

  // Keys of 64 bytes are used as they are, longer ones are hashed first.
  for (size_t keyLen : {0u, 63u, 64u, 65u, 80u, 200u}) {
    // A 63-byte key is filled up with a zero to the block size, while a 65-byte key is replaced by
    // its 20-byte digest.
    std::string key(keyLen, '\xaa');
    std::string data = "Test Using Larger Than Block-Size Key - Hash Key First";
    HmacSha1(static_cast<DWORD>(keyLen), Bytes(key), Bytes(data), static_cast<DWORD>(data.size()), out);
    unsigned int n = 0;
    BYTE expected[20];
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), Bytes(data), data.size(), expected, &n);
    EXPECT_EQ(Hex(out, 20), Hex(expected, 20)) << "key length " << keyLen;
  }
}

TEST(WirelessWpaPskFromPassphrase, Ieee80211iAnnexHVectors) {
  struct Case {
    std::string passphrase, ssid, psk;
  } cases[] = {
      {"password", "IEEE", "f4283b8e6940bc1d97d04814799eeff98ed1b904ac01079fbff2591de6862e91"},
      {"ThisIsAPassword", "ThisIsASSID", "0dc6e368c20ad8b091d39484626366da2481302443ee8419b473201c1b64a0b6"},
      {std::string(32, 'a'), std::string(32, 'Z'), "becb93866bb8c3832cb777c2f559807c8c59afcb6eae734885001300a981cc62"},
  };
  for (const auto& c : cases) {
    // The output is made of two 20-byte SHA-1 blocks, so the buffer needs 40 bytes although the
    // key is the first 32.
    BYTE out[40];
    ASSERT_EQ(WirelessWpaPskFromPassphrase(c.passphrase.c_str(), Bytes(c.ssid), static_cast<DWORD>(c.ssid.size()), out),
              1);
    EXPECT_EQ(Hex(out, 32), c.psk) << c.passphrase;
  }
}

// Compares all 40 bytes, including the last 8 that are not part of the key, so the whole second
// block is checked.
TEST(WirelessWpaPskFromPassphrase, BothBlocksMatchOpenSslPbkdf2) {
  std::string pass = "correct horse battery staple";
  std::string ssid = "Office-5G";
  BYTE out[40];
  ASSERT_EQ(WirelessWpaPskFromPassphrase(pass.c_str(), Bytes(ssid), static_cast<DWORD>(ssid.size()), out), 1);
  BYTE expected[40];
  ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(pass.c_str(), static_cast<int>(pass.size()), Bytes(ssid),
                                   static_cast<int>(ssid.size()), 4096, 40, expected),
            1);
  EXPECT_EQ(Hex(out, 40), Hex(expected, 40));
}

// Each limit is exceeded alone while the other value sits at its maximum: 64 characters with a
// 32-byte SSID, then 63 characters with a 33-byte one. Both maxima together must be accepted.
TEST(WirelessWpaPskFromPassphrase, LengthLimits) {
  std::string ssid32(32, 'S'), ssid33(33, 'S');
  std::string pass63(63, 'p'), pass64(64, 'p');
  BYTE out[40];
  // The fill pattern makes any write by a refused call visible.
  std::memset(out, 0xCC, sizeof out);
  EXPECT_EQ(WirelessWpaPskFromPassphrase(pass64.c_str(), Bytes(ssid32), 32, out), 0);
  EXPECT_EQ(WirelessWpaPskFromPassphrase(pass63.c_str(), Bytes(ssid33), 33, out), 0);
  for (BYTE b : out) ASSERT_EQ(b, 0xCC) << "a refused request must write nothing";

  ASSERT_EQ(WirelessWpaPskFromPassphrase(pass63.c_str(), Bytes(ssid32), 32, out), 1);
  BYTE expected[32];
  // Asking for 32 bytes instead of 40 only cuts the PBKDF2 output short and does not change its
  // start, so the two compare directly.
  PKCS5_PBKDF2_HMAC_SHA1(pass63.c_str(), 63, Bytes(ssid32), 32, 4096, 32, expected);
  EXPECT_EQ(Hex(out, 32), Hex(expected, 32));

  // Short passphrases are not refused here; the dialogs check the length.
  EXPECT_EQ(WirelessWpaPskFromPassphrase("abc", Bytes(ssid32), 0, out), 1);
}
