/*
 * Checks the library's SHA-256 and HMAC-SHA-256 against published vectors and against OpenSSL as
 * an independent reference. Digests are compared as lowercase hex, so a failure prints both
 * values. The lengths are chosen around the 64-byte block, where padding and key handling change.
 * The HMAC calls return the number of bytes written, or 0 when they refuse, and the tests check
 * that along with the output.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/wapi/TestUtil.h"
#include "wapi/KeyDerivation.h"
#include "wapi/Sha256.h"

using namespace pellam;
using namespace wapitest;

namespace {

std::string Sha(const Bytes& m) {
  uint8_t d[32];
  Sha256Digest(m.data(), m.size(), d);
  return ToHex(d, 32);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Sha256, PublishedVectors) {
  EXPECT_EQ(Sha(Text("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha(Text("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // These 56 bytes leave no room for the 9 bytes of minimum padding in a 64-byte block, so a
  // second block is needed.
  EXPECT_EQ(Sha(Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes is exactly 15625 blocks, so the padding fills a block of its own.
  EXPECT_EQ(Sha(Bytes(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, MatchesOpenSslAtEveryPaddingBoundary) {
  // Padding grows by a block between lengths 55 and 56 (55 + 9 = 64), and again at 119/120,
  // 183/184 and 247/248, all inside this range.
  for (size_t n = 0; n < 300; ++n) {
    Bytes m = Pattern(n, uint32_t(n));
    uint8_t ref[32];
    SHA256(m.data(), m.size(), ref);
    ASSERT_EQ(Sha(m), ToHex(ref, 32)) << "length " << n;
  }
}

TEST(Sha256, VectorHashesTheConcatenation) {
  Bytes m = Pattern(150, 7);
  // The parts cover all 150 bytes in order. The empty one must change nothing, 1 + 0 + 63 fills
  // the first block exactly, and the last 86 bytes span a block boundary.
  HashPart parts[] = {{m.data(), 1}, {m.data() + 1, 0}, {m.data() + 1, 63}, {m.data() + 64, 86}};
  uint8_t d[32];
  Sha256Vector(parts, 4, d);
  EXPECT_EQ(ToHex(d, 32), Sha(m));
}

struct HmacCase {
  Bytes key;
  Bytes data;
  const char* expected;
};

TEST(Hmac, Rfc4231Vectors) {
  // The 131-byte keys exceed the block and so are hashed before use; the shorter ones are padded
  // with zeros.
  const HmacCase cases[] = {
      {Bytes(20, 0x0b), Text("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {Text("Jefe"), Text("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {Bytes(20, 0xaa), Bytes(50, 0xdd), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {Hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Bytes(50, 0xcd),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {Bytes(131, 0xaa), Text("Test Using Larger Than Block-Size Key - Hash Key First"),
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {Bytes(131, 0xaa),
       Text("This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
            "be hashed before being used by the HMAC algorithm."),
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const HmacCase& c : cases) {
    uint8_t out[32];
    ASSERT_EQ(WAIHmacSha256(c.data.data(), uint32_t(c.data.size()), c.key.data(), uint32_t(c.key.size()), out, 32),
              32u);
    EXPECT_EQ(ToHex(out, 32), c.expected);
  }
  // RFC 4231 case 5: output truncated to 128 bits.
  Bytes key5(20, 0x0c);
  Bytes data5 = Text("Test With Truncation");
  uint8_t out5[16];
  // Hash id 17 selects HMAC-SHA-256, and asking for 16 bytes yields the first half of the 32-byte
  // result.
  ASSERT_EQ(HmacByHashId(17, data5.data(), uint32_t(data5.size()), key5.data(), 20, out5, 16), 16u);
  EXPECT_EQ(ToHex(out5, 16), "a3b6167473100ee06e0c796c2955552b");
}

TEST(Hmac, MatchesOpenSslForKeyLengthsAroundTheBlock) {
  // A 64-byte key is still used as it stands, while 65 is the first length that gets hashed. The
  // data length varies too: key length 64 gives 197 bytes.
  for (size_t keyLength : {0, 1, 16, 32, 63, 64, 65, 100, 200}) {
    Bytes key = Pattern(keyLength, uint32_t(keyLength) + 1);
    Bytes data = Pattern(keyLength * 3 + 5, 99);
    uint8_t ours[32], ref[32];
    unsigned int refLength = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), data.data(), data.size(), ref, &refLength);
    ASSERT_EQ(WAIHmacSha256(data.data(), uint32_t(data.size()), key.data(), uint32_t(key.size()), ours, 32), 32u);
    EXPECT_EQ(ToHex(ours, 32), ToHex(ref, 32)) << "key length " << keyLength;
  }
}

// HMAC replaces a key longer than 64 bytes with its digest, so the 100-byte key and its 32-byte
// digest must give the same result.
TEST(Hmac, LongKeyEqualsItsDigestAsKey) {
  Bytes key = Pattern(100, 3), data = Pattern(40, 4);
  uint8_t keyDigest[32], a[32], b[32];
  Sha256Digest(key.data(), key.size(), keyDigest);
  WAIHmacSha256(data.data(), 40, key.data(), 100, a, 32);
  WAIHmacSha256(data.data(), 40, keyDigest, 32, b, 32);
  EXPECT_EQ(ToHex(a, 32), ToHex(b, 32));
}

TEST(Hmac, OutputLengthAndUnknownHash) {
  Bytes key = Pattern(16, 1), data = Pattern(30, 2);
  uint8_t full[32], out[40];
  WAIHmacSha256(data.data(), 30, key.data(), 16, full, 32);

  // The 0xEE fill reveals stray writes. The buffer is larger than the 33 bytes requested next, so
  // a wrongly accepted request would still stay inside it.
  std::memset(out, 0xEE, sizeof(out));
  // One byte more than the digest holds is refused outright, not shortened to 32.
  EXPECT_EQ(HmacByHashId(17, data.data(), 30, key.data(), 16, out, 33), 0u);
  EXPECT_EQ(out[0], 0xEE);  // nothing written
  EXPECT_EQ(HmacByHashId(5, data.data(), 30, key.data(), 16, out, 20), 0u);
  EXPECT_EQ(out[0], 0xEE);

  EXPECT_EQ(HmacByHashId(17, data.data(), 30, key.data(), 16, out, 20), 20u);
  EXPECT_EQ(ToHex(out, 20), ToHex(full, 20));
  // Byte 20 is the first past the requested output and must keep its fill.
  EXPECT_EQ(out[20], 0xEE);
}

}  // namespace
