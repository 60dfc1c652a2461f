/*
 * Checks 192-bit elliptic curve code: scalar multiplication, key agreement, signatures, encryption
 * and the key derivation built on them. Tests hold scalars as 24 big-endian bytes and points as 48
 * bytes, x then y; the fixture's helpers turn these into the module's digit arrays and key
 * structures, call it, and turn the answer back. Most answers are compared as hex with OpenSSL's
 * for the same input, the rest with fixed numbers or with a required refusal. The curve has to be
 * set up before other calls, which the fixture does ahead of each test. Later tests also record
 * the operations performed, to show that secret scalars do not alter the work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/wapi/TestUtil.h"
#include "wapi/Ecc.h"
#include "wapi/KeyDerivation.h"

using namespace pellam;
using namespace wapitest;

namespace {

class EccTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a curve that was
  // not set up. It runs once per test, so setup has to succeed when repeated in one process.
  void SetUp() override { ASSERT_EQ(ecc_init_curve(), 1); }

  // A private key below n drawn from the pattern generator.
  static Bytes PrivateKey(uint32_t seed) {
    // With its top bit cleared the scalar stays below 2^191, so the stretch from 2^191 up to n is
    // never drawn here; ScalarSource and EdgeScalars reach it.
    Bytes d = Pattern(24, seed);
    d[0] &= 0x7F;  // below n's top byte 0xBD
    return d;
  }

  // Returns x || y, or an empty result when the module refuses the scalar, so a refusal cannot be
  // mistaken for a point. The point at infinity is not a refusal: it comes back as 48 zero bytes.
  static Bytes PublicKey(const Bytes& d) {
    uint32_t digits[kEccMaxDigits] = {}, count = 0;
    ecc_bytes_to_digits(d.data(), 24, digits, &count);
    ecc_public_key key;
    ecc_alloc_public_key(&key);
    Bytes out;
    if (ecc_public_key_from_private(digits, count, &key)) {
      out.resize(48);
      uint32_t n = 0;
      ecc_encode_public_key(&key, 48, &n, out.data());
    }
    ecc_free_public_key(&key);
    return out;
  }

  // Multiplies the peer's point by d. The outcome of decoding the peer is not looked at here, so a
  // bad peer still reaches ecc_shared_point and the refusal is read from that call. A refusal
  // gives an empty result, and callers that need the raw return value pass result.
  static Bytes Shared(const Bytes& d, const Bytes& peerXy, int* result = nullptr) {
    uint32_t digits[kEccMaxDigits] = {}, count = 0;
    ecc_bytes_to_digits(d.data(), uint32_t(d.size()), digits, &count);
    ecc_public_key peer, out;
    ecc_alloc_public_key(&peer);
    ecc_alloc_public_key(&out);
    ecc_decode_public_key(peerXy.data(), 48, &peer);
    int ok = ecc_shared_point(digits, &count, &peer, &out);
    if (result) *result = ok;
    Bytes xy(48);
    uint32_t n = 0;
    if (ok) ecc_encode_public_key(&out, 48, &n, xy.data());
    ecc_free_public_key(&peer);
    ecc_free_public_key(&out);
    return ok ? xy : Bytes();
  }

  static Bytes Sign(const Bytes& message, const Bytes& d) {
    uint32_t digits[kEccMaxDigits] = {}, count = 0;
    ecc_bytes_to_digits(d.data(), 24, digits, &count);
    Bytes sig(48);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // be used in a function that returns Bytes. After a failure the caller still gets a 48-byte
    // buffer.
    EXPECT_EQ(ecc_sign(sig.data(), message.data(), uint32_t(message.size()), digits, count), 48);
    return sig;
  }

  // Returns the module's own verdict, 1 for valid and 0 for invalid. The signature's real size is
  // passed on, while the public key must hold at least 48 bytes.
  static int Verify(const Bytes& message, const Bytes& sig, const Bytes& publicXy) {
    ecc_public_key key;
    ecc_alloc_public_key(&key);
    ecc_decode_public_key(publicXy.data(), 48, &key);
    int ok = ecc_verify(message.data(), uint32_t(message.size()), sig.data(), uint32_t(sig.size()), &key);
    ecc_free_public_key(&key);
    return ok;
  }

  // Writes the number as 24 big-endian bytes, though digits are stored lowest first. Byte 0 has
  // fromEnd 23, so it is digit 5 shifted right by 24; byte 23 is the low byte of digit 0. Digits
  // at or beyond length count as zero and are not read, since a short number need not have them
  // set.
  static Bytes ToBytes(const ecc_bigint& v) {
    Bytes out(24);
    for (int i = 0; i < 24; ++i) {
      int fromEnd = 23 - i;
      uint32_t d = uint32_t(fromEnd / 4);
      out[size_t(i)] = d < v.length ? uint8_t(v.digit[d] >> (8 * (fromEnd % 4))) : 0;
    }
    return out;
  }

  static Bytes PointBytes(const ecc_affine_point& q) {
    Bytes out = ToBytes(q.x), y = ToBytes(q.y);
    out.insert(out.end(), y.begin(), y.end());
    return out;
  }

  // GoogleTest builds a new fixture object for each test, so this reference curve is not shared
  // between tests.
  OsslCurve ossl;
};

// The table index is read as bits: bit j, for j from 0 to 5, adds 2^(32j) G, and adding 64 to the
// index multiplies the sum by 2^16. So entry 2 is 2^32 G, and entry 65 = 64 + 1 is 2^16 G.
TEST_F(EccTest, BasePointAndCombTable) {
  const ecc_affine_point& G = ecc_base_point();
  EXPECT_TRUE(ecc_point_on_curve(G.x, G.y));
  Bytes g = PointBytes(G);
  EXPECT_EQ(ToHex(PointBytes(ecc_comb_entry(1))), ToHex(g));
  Bytes two32(24, 0), two16(24, 0);
  // Byte 24 - 5 = 19 has four bytes after it, so a 1 there weighs 256^4 = 2^32; byte 21 has two
  // after it and weighs 2^16.
  two32[24 - 5] = 1;  // 2^32
  two16[24 - 3] = 1;  // 2^16
  EXPECT_EQ(ToHex(PointBytes(ecc_comb_entry(2))), ToHex(ossl.Multiply(two32)));
  EXPECT_EQ(ToHex(PointBytes(ecc_comb_entry(65))), ToHex(ossl.Multiply(two16)));
  // Entry 63 sums all six digit positions; entry 127 is 2^16 times it.
  Bytes all(24, 0);
  // Sets bytes 23, 19, 15, 11, 7 and 3, which weigh 2^0, 2^32 and so on up to 2^160: one bit for
  // each of the six index bits set in 63.
  for (int j = 0; j < 6; ++j) all[size_t(23 - 4 * j)] = 1;
  EXPECT_EQ(ToHex(PointBytes(ecc_comb_entry(63))), ToHex(ossl.Multiply(all)));
  // n G is the point at infinity in the independent implementation too.
  EXPECT_TRUE(ossl.Multiply(OsslCurve::Fixed(ossl.n())).empty());
}

TEST_F(EccTest, PublicKeyMatchesOpenSsl) {
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    Bytes d = PrivateKey(seed);
    ASSERT_EQ(ToHex(PublicKey(d)), ToHex(ossl.Multiply(d))) << seed;
  }
  // The scalar 3 has five zero digits above its lowest one, a shape the pattern keys are unlikely
  // to give.
  Bytes small(24, 0);
  small[23] = 3;
  EXPECT_EQ(ToHex(PublicKey(small)), ToHex(ossl.Multiply(small)));
}

// The accepted range ends at n - 1. Since nG is infinity, (n - 1)G must equal -G, which has the x
// of G and p - y as its y; that gives the expected key without a second multiplication.
TEST_F(EccTest, ScalarsAtAndAboveTheOrder) {
  Bytes n = OsslCurve::Fixed(ossl.n());
  Bytes nMinus1 = n;
  // The last byte of n is 0x77, so taking away or adding 1 changes that byte alone and needs no
  // borrow or carry.
  nMinus1[23] -= 1;
  const ecc_affine_point& G = ecc_base_point();
  Bytes expected = ToBytes(G.x);
  BIGNUM* y = BN_bin2bn(ToBytes(G.y).data(), 24, nullptr);
  BN_sub(y, ossl.p(), y);
  Bytes py = OsslCurve::Fixed(y);
  BN_free(y);
  expected.insert(expected.end(), py.begin(), py.end());
  EXPECT_EQ(ToHex(PublicKey(nMinus1)), ToHex(expected));

  Bytes nPlus1 = n;
  nPlus1[23] += 1;
  // The third value is 2^192 - 1, the largest that 24 bytes can hold.
  for (const Bytes& d : {n, nPlus1, Bytes(24, 0xFF)}) {
    uint32_t digits[kEccMaxDigits] = {}, count = 0;
    ecc_bytes_to_digits(d.data(), 24, digits, &count);
    ecc_public_key key;
    ecc_alloc_public_key(&key);
    // A marker value, so that a refused call which still wrote to the key would be noticed.
    key.x[0] = 0xAAAA;
    EXPECT_EQ(ecc_public_key_from_private(digits, count, &key), 0);
    EXPECT_EQ(key.x[0], 0xAAAAu);  // untouched
    ecc_free_public_key(&key);
    // Starts at neither 0 nor 1, so the check below passes only on a value that Shared really
    // stored.
    int result = -1;
    Shared(d, ossl.Multiply(PrivateKey(9)), &result);
    EXPECT_EQ(result, 0);
    // No key of the curve: signing refuses it rather than sign with d mod n.
    Bytes signature(48, 0x5A);
    const Bytes message = Pattern(30, 4);
    EXPECT_EQ(ecc_sign(signature.data(), message.data(), uint32_t(message.size()), digits, count), 0);
    EXPECT_EQ(ToHex(signature), ToHex(Bytes(48, 0x5A)));
    // The wrapper takes the key as counted bytes instead of digits; it has to pass the same
    // refusal on to its caller.
    _WAPIPROTOCOL_CERT_STRING wrapped{};
    wrapped.length = 24;
    std::memcpy(wrapped.data, d.data(), 24);
    EXPECT_EQ(WAISignData(message.data(), uint16_t(message.size()), &wrapped, signature.data()), 0);
  }
  // n - 1 is the last key: it signs, and the signature verifies with its key.
  const Bytes message = Pattern(30, 5);
  // Sign runs afresh for each of the two checks, so the module and OpenSSL judge different
  // signatures under the same key.
  EXPECT_EQ(Verify(message, Sign(message, nMinus1), expected), 1);
  EXPECT_TRUE(ossl.Verify(message, Sign(message, nMinus1), expected));
}

TEST_F(EccTest, SharedPointMatchesOpenSsl) {
  for (uint32_t seed = 1; seed <= 15; ++seed) {
    // Peers use seeds 101 to 115, apart from the seeds 1 to 15 of the private scalars.
    Bytes d = PrivateKey(seed), peer = ossl.Multiply(PrivateKey(seed + 100));
    ASSERT_EQ(ToHex(Shared(d, peer)), ToHex(ossl.Multiply(d, peer))) << seed;
  }
}

// Each peer must be turned down before its coordinates are used: multiplying a point of some other
// curve by a private scalar can leak that scalar. The four cases are a changed y, the pair (0, 0)
// that also encodes infinity, an x equal to p, and a y not reduced below p.
TEST_F(EccTest, SharedPointRefusesPeersOffTheCurve) {
  Bytes d = PrivateKey(3);
  Bytes good = ossl.Multiply(PrivateKey(4));
  Bytes offCurve = good;
  offCurve[47] ^= 1;
  Bytes zero(48, 0);
  Bytes xAtP = OsslCurve::Fixed(ossl.p());
  xAtP.insert(xAtP.end(), good.begin() + 24, good.end());
  // The same point with p added to y: equal modulo p but not below it.
  BIGNUM* y = BN_bin2bn(good.data() + 24, 24, nullptr);
  BN_add(y, y, ossl.p());
  Bytes bigY(good.begin(), good.begin() + 24);
  // The sum y + p fits in 24 bytes only if y is less than 2^192 - p. When it does not fit, the
  // changed-y case is simply used a second time.
  if (BN_num_bytes(y) <= 24) {
    Bytes yb = OsslCurve::Fixed(y);
    bigY.insert(bigY.end(), yb.begin(), yb.end());
  } else {
    bigY = offCurve;
  }
  BN_free(y);
  for (const Bytes& peer : {offCurve, zero, xAtP, bigY}) {
    int result = -1;
    Shared(d, peer, &result);
    EXPECT_EQ(result, 0) << ToHex(peer);
  }
}

TEST_F(EccTest, DigitBytesDropLeadingZerosOfTheTopDigitOnly) {
  uint8_t out[32];
  uint32_t length = 0;
  // The top digit 0x00ABCDEF loses its zero byte and gives 3 bytes; the five digits below it give
  // 4 each, so the length is 3 + 20 = 23.
  const uint32_t oneZero[6] = {1, 2, 3, 4, 5, 0x00ABCDEF};
  ASSERT_EQ(ecc_digits_to_bytes(oneZero, 6, 24, &length, out), 0);
  EXPECT_EQ(length, 23u);
  EXPECT_EQ(out[0], 0xAB);
  // A top digit of zero still gives one byte, and the digit below it keeps all four: 00, then 00
  // 00 00 05, so the 5 lands at out[4] and the length is 1 + 20 = 21.
  const uint32_t topZero[6] = {1, 2, 3, 4, 0x00000005, 0};
  ASSERT_EQ(ecc_digits_to_bytes(topZero, 6, 24, &length, out), 0);
  EXPECT_EQ(length, 21u);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[4], 0x05);
  // The third argument is the room available. The 23 bytes needed do not fit in 22, which is
  // reported as 5, while 0 means success.
  EXPECT_EQ(ecc_digits_to_bytes(oneZero, 6, 22, &length, out), 5);

  // Encoding a key whose x begins with zero bytes still writes 24 bytes for x.
  ecc_public_key key;
  ecc_alloc_public_key(&key);
  // Digit 5 is the top of x, so its two leading zero bytes must appear in the output. If they were
  // dropped as above, y would no longer begin at byte 24.
  key.x[5] = 0x0000ABCD;
  key.y[0] = 7;
  uint8_t enc[48];
  ASSERT_EQ(ecc_encode_public_key(&key, 48, &length, enc), 0);
  EXPECT_EQ(length, 48u);
  EXPECT_EQ(ToHex(enc, 4), "0000abcd");
  EXPECT_EQ(enc[47], 7);
  ecc_free_public_key(&key);
}

TEST_F(EccTest, SignaturesCrossVerifyWithOpenSsl) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Bytes d = PrivateKey(seed), pub = ossl.Multiply(d);
    // Lengths run from 23 to 114 bytes, so some messages need more than one 64-byte block of
    // SHA-256.
    Bytes message = Pattern(10 + seed * 13, seed);
    Bytes ours = Sign(message, d);
    EXPECT_TRUE(ossl.Verify(message, ours, pub)) << seed;
    EXPECT_EQ(Verify(message, ours, pub), 1);
    Bytes theirs = ossl.Sign(message, d);
    EXPECT_EQ(Verify(message, theirs, pub), 1) << seed;
  }
}

TEST_F(EccTest, AnyChangedByteInvalidatesASignature) {
  Bytes d = PrivateKey(77), pub = ossl.Multiply(d);
  Bytes message = Pattern(64, 78);
  Bytes sig = Sign(message, d);
  ASSERT_EQ(Verify(message, sig, pub), 1);
  // The message is sampled at every seventh byte, 0 to 63, but the signature loop below visits all
  // 48 bytes and so covers both r and s.
  for (size_t i = 0; i < message.size(); i += 7) {
    Bytes m = message;
    m[i] ^= 0x20;
    EXPECT_EQ(Verify(m, sig, pub), 0) << "message byte " << i;
  }
  for (size_t i = 0; i < 48; ++i) {
    Bytes s = sig;
    s[i] ^= 0x01;
    EXPECT_EQ(Verify(message, s, pub), 0) << "signature byte " << i;
  }
  Bytes otherPub = ossl.Multiply(PrivateKey(79));
  EXPECT_EQ(Verify(message, sig, otherPub), 0);
}

// ECDSA allows r and s only from 1 to n - 1. The cases take both at zero, each at n in turn, and
// both far above n; r fills the first 24 bytes and s the last 24.
TEST_F(EccTest, MalformedSignaturesAreInvalid) {
  Bytes d = PrivateKey(5), pub = ossl.Multiply(d);
  Bytes message = Pattern(20, 6);
  Bytes sig = Sign(message, d);
  Bytes n = OsslCurve::Fixed(ossl.n());
  Bytes rIsN = sig, sIsN = sig;
  std::copy(n.begin(), n.end(), rIsN.begin());
  std::copy(n.begin(), n.end(), sIsN.begin() + 24);
  for (const Bytes& bad : {Bytes(48, 0), rIsN, sIsN, Bytes(48, 0xFF)}) EXPECT_EQ(Verify(message, bad, pub), 0);
  // A public key off the curve is refused even with a signature that would
  // otherwise check out against its coordinates.
  Bytes offCurve = pub;
  offCurve[40] ^= 4;
  EXPECT_EQ(Verify(message, sig, offCurve), 0);
}

// Key and message are the same in both calls, so only the nonce can make the signatures differ.
// Two different messages signed with one nonce would let the private key be computed.
TEST_F(EccTest, FreshNonceForEverySignature) {
  Bytes d = PrivateKey(12), pub = ossl.Multiply(d);
  Bytes message = Pattern(30, 13);
  Bytes a = Sign(message, d), b = Sign(message, d);
  EXPECT_NE(ToHex(a), ToHex(b));
  EXPECT_EQ(Verify(message, a, pub), 1);
  EXPECT_EQ(Verify(message, b, pub), 1);
}

// Plain ECDSA cuts a 256-bit digest to its leftmost 192 bits for an order of this size. Here all
// 32 bytes are taken as one number and reduced modulo n, and the last check proves that the two
// rules part for this message.
TEST_F(EccTest, WholeDigestIsReducedModuloN) {
  // Find a message whose digest, as a number, is not below n and whose
  // reduction differs from its leftmost 192 bits (almost every message).
  Bytes message = Pattern(16, 1);
  uint8_t digest[32];
  SHA256(message.data(), message.size(), digest);
  ecc_bigint e;
  ecc_message_digest(message.data(), uint32_t(message.size()), &e);
  EXPECT_EQ(ToHex(ToBytes(e)), ToHex(ossl.ReducedDigest(message)));
  EXPECT_NE(ToHex(ToBytes(e)), ToHex(digest, 24));
}

// The last four digest bytes become digit 0, and length counts the digits up to the highest
// nonzero one. The second case has 28 leading zero bytes, so its length is 1 and the low and high
// digits are the same one.
TEST_F(EccTest, DigestBecomesABigEndianNumber) {
  struct Case {
    const char* digestHex;
    uint32_t length, low, high;
  };
  const Case cases[] = {
      {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 8, 0x1d1e1f20, 0x01020304},
      {"00000000000000000000000000000000000000000000000000000000deadbeef", 1, 0xdeadbeef, 0xdeadbeef},
      {"80000000000000000000000000000000000000000000000000000000000000ff", 8, 0x000000ff, 0x80000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digestHex);
    const Bytes digest = Hex(c.digestHex);
    ASSERT_EQ(digest.size(), 32u);
    ecc_bigint value;
    sha256_to_bigint(digest.data(), &value);
    EXPECT_EQ(value.length, c.length);
    EXPECT_EQ(value.digit[0], c.low);
    EXPECT_EQ(value.digit[value.length - 1], c.high);
  }
}

TEST_F(EccTest, EncryptionRoundTrip) {
  Bytes d = PrivateKey(40), pub = ossl.Multiply(d);
  uint32_t digits[kEccMaxDigits] = {}, count = 0;
  ecc_bytes_to_digits(d.data(), 24, digits, &count);
  ecc_public_key key;
  ecc_alloc_public_key(&key);
  ecc_decode_public_key(pub.data(), 48, &key);
  for (size_t length : {1, 5, 22}) {
    Bytes message = Pattern(length, uint32_t(length));
    message[0] |= 1;  // the decoder cannot tell leading zero bytes of a 22-byte message
    uint8_t cipher[80], plain[32];
    // The ciphertext takes 73 bytes whatever the length of the message, up to the limit of 22
    // bytes.
    ASSERT_EQ(ecc_encrypt(cipher, message.data(), uint32_t(length), &key), 73);
    EXPECT_EQ(cipher[0], 0x04);
    ASSERT_EQ(ecc_decrypt(plain, cipher, 73, digits, count), int(length));
    EXPECT_EQ(ToHex(plain, length), ToHex(message));
    // A zero byte is expected right after the message, so the output buffer needs room for length
    // + 1 bytes.
    EXPECT_EQ(plain[length], 0);
  }
  uint8_t cipher[80];
  Bytes tooLong = Pattern(23, 1);
  // 23 bytes is the first length over the limit, and it is refused with 0 instead of being cut
  // short.
  EXPECT_EQ(ecc_encrypt(cipher, tooLong.data(), 23, &key), 0);
  cipher[0] = 0x02;
  uint8_t plain[32];
  EXPECT_EQ(ecc_decrypt(plain, cipher, 73, digits, count), 0);
  ecc_free_public_key(&key);
}

// ------------------------------------------- scalars: answers and timing

// Worked out with plain affine arithmetic over the integers, apart from
// both this module and OpenSSL.
TEST_F(EccTest, KnownAnswers) {
  const std::string d1 = "6a0e1f2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f";
  const std::string d2 = "1f2e3d4c5b6a79881716151413121110f0e0d0c0b0a09080";
  const std::string d1G =
      "2cbe4ead0fa56c819f5a6e576f998f9ea76a3b0fc267efaa60a500c819a67cccae220a91b7a3a807db9fd8fd9b9fd8cd";
  const std::string d2G =
      "b297f360b66f283881acc6191bf145ff94536b945c1f712914363b92a4dd980b8e839339c4c5b1fe9aedb697831be49b";
  const std::string d1d2G =
      "2744900fa8555be2b468a1063de8c94b8a7a5c969957d6a622a6a408792cf3556e9587e28d882802ce1c1f46d8c1860e";
  const struct {
    std::string d, xy;
  } base[] = {
      {std::string(46, '0') + "01",
       "4ad5f7048de709ad51236de65e4d4b482c836dc6e410664002bb3a02d4aaadacae24817a4ca3a1b014b5270432db27d2"},
      {std::string(46, '0') + "02",
       "93a247c055d81f86336ba1859426a26f0b45619732aa0382022df9f17eb5ea0fe1c114b1a33cb94d5b7b224d08becba0"},
      {d1, d1G},
      {d2, d2G},
  };
  for (const auto& c : base) EXPECT_EQ(ToHex(PublicKey(Hex(c.d))), c.xy) << c.d;
  // d1 times d2G and d2 times d1G are the same point, so both sides of a key agreement are held to
  // one known answer.
  EXPECT_EQ(ToHex(Shared(Hex(d1), Hex(d2G))), d1d2G);
  EXPECT_EQ(ToHex(Shared(Hex(d2), Hex(d1G))), d1d2G);
  // r || s made with the nonce 0123...cdef under d1.
  const Bytes message = {'P', 'e', 'l', 'l', 'a', 'm', ' ', 'k', 'n', 'o', 'w', 'n', ' ',
                         'a', 'n', 's', 'w', 'e', 'r'};
  // This signature can only be tested through Verify: signing picks its own nonce, so it cannot be
  // made to produce these bytes.
  const Bytes sig = Hex(
      "8e8448e9556b0aee14cd95c2dbbd10922308f95ce1c2619916f62aa506a5ba5f5f30515edf5fc265be3a4dfc10b2cf4e");
  EXPECT_EQ(Verify(message, sig, Hex(d1G)), 1);
  EXPECT_EQ(Verify(message, sig, Hex(d2G)), 0);
}

// Scalars from the whole range below n (not only those under its top byte),
// from a fixed seed so a failure repeats.
class ScalarSource {
 public:
  // The output of std::mt19937 for a given seed is fixed by the C++ standard, so the scalars are
  // the same on every platform.
  explicit ScalarSource(uint32_t seed) : random_(seed) {}
  // Draws 24 bytes and starts again unless they are below n. For big-endian strings of equal
  // length, byte order is numeric order, so the lexicographic comparison is enough. With 0xBD as
  // the top byte of n, about three draws in four are kept; reducing modulo n instead would favour
  // small scalars.
  Bytes Below(const Bytes& n) {
    for (;;) {
      Bytes d(24);
      for (auto& b : d) b = uint8_t(random_());
      if (std::lexicographical_compare(d.begin(), d.end(), n.begin(), n.end())) return d;
    }
  }

 private:
  std::mt19937 random_;
};

// The edge scalars of both multiplications: the recoding's even and odd
// sides, the ends of the range and sparse or dense bit patterns.
std::vector<Bytes> EdgeScalars(const Bytes& n) {
  auto minus = [&](uint8_t k) {
    Bytes d = n;
    d[23] = uint8_t(d[23] - k);  // n ends in 0x77: no borrow for small k
    return d;
  };
  auto small = [](uint8_t k) {
    Bytes d(24, 0);
    d[23] = k;
    return d;
  };
  Bytes top(24, 0), ones(24, 0xFF), sparse(24, 0);
  top[0] = 0x80;                 // 2^191
  ones[0] = 0x7F;                // 2^191 - 1
  sparse[0] = sparse[12] = 0x01;  // two bits far apart
  // 15, 16 and 17 lie on both sides of the step from one hex digit to two, and the last three
  // entries are 2^191, 2^191 - 1 and 2^184 + 2^88.
  return {small(1), small(2), small(3), small(15), small(16), small(17), minus(1), minus(2), minus(3), top, ones, sparse};
}

TEST_F(EccTest, ScalarMultiplesMatchOpenSslAcrossTheRange) {
  const Bytes n = OsslCurve::Fixed(ossl.n());
  ScalarSource source(20261217);
  // Twelve edge scalars and 24 random ones, each used both on the base point and on one fixed
  // peer.
  std::vector<Bytes> scalars = EdgeScalars(n);
  for (int i = 0; i < 24; ++i) scalars.push_back(source.Below(n));
  const Bytes peer = ossl.Multiply(source.Below(n));
  for (const Bytes& d : scalars) {
    ASSERT_EQ(ToHex(PublicKey(d)), ToHex(ossl.Multiply(d))) << ToHex(d);
    ASSERT_EQ(ToHex(Shared(d, peer)), ToHex(ossl.Multiply(d, peer))) << ToHex(d);
  }
  // Random peers too, and the base point itself as a peer.
  for (int i = 0; i < 8; ++i) {
    const Bytes d = source.Below(n), q = ossl.Multiply(source.Below(n));
    ASSERT_EQ(ToHex(Shared(d, q)), ToHex(ossl.Multiply(d, q))) << ToHex(d);
  }
  const Bytes g = PointBytes(ecc_base_point());
  // With G as the peer, the general multiplication must give what the base point multiplication
  // gives, so two routes inside the module check each other.
  for (const Bytes& d : EdgeScalars(n)) EXPECT_EQ(ToHex(Shared(d, g)), ToHex(PublicKey(d))) << ToHex(d);
}

// Zero is accepted and n is refused, although both multiples are the point at infinity. The module
// encodes infinity as 48 zero bytes where the OpenSSL helper returns an empty result, so the two
// cannot be compared directly as elsewhere.
TEST_F(EccTest, ZeroScalarGivesTheEncodedPointAtInfinity) {
  const Bytes zero(24, 0), peer = ossl.Multiply(PrivateKey(5));
  EXPECT_TRUE(ossl.Multiply(zero).empty());
  EXPECT_EQ(ToHex(PublicKey(zero)), std::string(96, '0'));
  int result = 0;
  EXPECT_EQ(ToHex(Shared(zero, peer, &result)), std::string(96, '0'));
  EXPECT_EQ(result, 1);
  // n itself stays refused by both.
  Shared(OsslCurve::Fixed(ossl.n()), peer, &result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(PublicKey(OsslCurve::Fixed(ossl.n())).empty());
}

// Keys G and -G make the verifier's two multiplications meet the same point
// (sums that double or cancel), which the general addition must handle.
TEST_F(EccTest, VerificationWithTheBasePointAsKey) {
  const Bytes n = OsslCurve::Fixed(ossl.n());
  Bytes one(24, 0), minusOne = n;
  one[23] = 1;
  minusOne[23] = uint8_t(minusOne[23] - 1);
  // Verification adds a multiple of G to a multiple of the public key. With d = 1 the key is G and
  // with d = n - 1 it is -G, so both terms are multiples of the same point.
  for (const Bytes& d : {one, minusOne}) {
    const Bytes pub = ossl.Multiply(d);
    for (uint32_t seed = 1; seed <= 24; ++seed) {
      const Bytes message = Pattern(8 + seed, seed);
      const Bytes theirs = ossl.Sign(message, d);
      ASSERT_EQ(Verify(message, theirs, pub), 1) << seed;
      Bytes wrong = message;
      wrong[0] ^= 1;
      ASSERT_EQ(Verify(wrong, theirs, pub), 0) << seed;
      ASSERT_TRUE(ossl.Verify(message, Sign(message, d), pub)) << seed;
    }
  }
}

TEST_F(EccTest, VerificationMatchesOpenSslOnRandomKeys) {
  const Bytes n = OsslCurve::Fixed(ossl.n());
  ScalarSource source(4242);
  for (int i = 0; i < 20; ++i) {
    const Bytes d = source.Below(n), pub = ossl.Multiply(d);
    const Bytes message = Pattern(32, uint32_t(i) + 500);
    const Bytes theirs = ossl.Sign(message, d), ours = Sign(message, d);
    EXPECT_EQ(Verify(message, theirs, pub), 1) << i;
    EXPECT_TRUE(ossl.Verify(message, ours, pub)) << i;
    Bytes bent = theirs;
    bent[47] ^= 0x10;
    // The altered signature is held to OpenSSL's verdict instead of to a fixed 0, so the test asks
    // only that both implementations agree.
    EXPECT_EQ(Verify(message, bent, pub), int(ossl.Verify(message, bent, pub))) << i;
  }
}

// The record of what one operation did, taken through the public calls.
class OperationRecord {
 public:
  // Hands the module the address of trace_, so the object must stay where it was built while it
  // records. The destructor withdraws that address before trace_ is gone, and a test's braces thus
  // decide which calls are counted.
  OperationRecord() { ecc_record_operations(&trace_); }
  ~OperationRecord() { ecc_record_operations(nullptr); }
  // Puts the counts and the path into one string, so that a set of these strings has one element
  // exactly when all the recorded runs did the same work.
  std::string Text() const {
    return std::to_string(trace_.multiplications) + " mul, " + std::to_string(trace_.additions) + " add, " +
           std::to_string(trace_.lookups) + " looked up, path " + std::to_string(trace_.path);
  }
  uint64_t multiplications() const { return trace_.multiplications; }

 private:
  ecc_op_trace trace_;
};

// Signing, key agreement and key generation do the same work, in the same
// order, whatever the secret scalar or nonce is.
TEST_F(EccTest, SecretScalarsDoNotChangeTheWork) {
  const Bytes n = OsslCurve::Fixed(ossl.n());
  ScalarSource source(77);
  std::vector<Bytes> scalars = EdgeScalars(n);
  scalars.push_back(Bytes(24, 0));
  for (int i = 0; i < 6; ++i) scalars.push_back(source.Below(n));
  const Bytes peer = ossl.Multiply(source.Below(n)), otherPeer = ossl.Multiply(source.Below(n));

  // One set for each kind of operation, since only runs of the same kind must match. Nineteen
  // scalars go in: twelve edge cases, zero and six random ones.
  std::set<std::string> base, shared, signing;
  for (const Bytes& d : scalars) {
    {
      OperationRecord record;
      PublicKey(d);
      // Without a lower bound the test could pass on nothing: a recorder that counted no work
      // would give equal strings for every scalar.
      EXPECT_GT(record.multiplications(), 500u);  // 48 point steps of about ten each
      base.insert(record.Text());
    }
    // Results for both peers go into the same set, so the work may not depend on the peer's point
    // either.
    for (const Bytes* q : {&peer, &otherPeer}) {
      OperationRecord record;
      Shared(d, *q);
      EXPECT_GT(record.multiplications(), 2000u);  // 188 doublings, 47 additions
      shared.insert(record.Text());
    }
    {
      OperationRecord record;  // a fresh random nonce every time
      Sign(Pattern(40, d[23]), d);
      signing.insert(record.Text());
    }
  }
  EXPECT_EQ(base.size(), 1u) << ::testing::PrintToString(base);
  EXPECT_EQ(shared.size(), 1u) << ::testing::PrintToString(shared);
  EXPECT_EQ(signing.size(), 1u) << ::testing::PrintToString(signing);

  // The record does tell work apart: verification, whose scalars are public,
  // takes steps that follow them.
  std::set<std::string> verification;
  const Bytes d = source.Below(n), pub = ossl.Multiply(d);
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const Bytes message = Pattern(16, seed);
    const Bytes sig = ossl.Sign(message, d);
    OperationRecord record;
    ASSERT_EQ(Verify(message, sig, pub), 1);
    verification.insert(record.Text());
  }
  // This is the counter-check for the sets above: a record that came out the same for any work
  // would fail here.
  EXPECT_GT(verification.size(), 1u);
}

// A point for the addition step, decoded from x || y; none for infinity.
class StepPoint {
 public:
  // Allocates the key even when xy is null, so the destructor can free it in either case and an
  // object built from null can receive a result through out().
  explicit StepPoint(const Bytes* xy) {
    ecc_alloc_public_key(&key_);
    if (xy) ecc_decode_public_key(xy->data(), 48, &key_);
    given_ = xy != nullptr;
  }
  ~StepPoint() { ecc_free_public_key(&key_); }
  // Infinity is passed to the addition step as a null pointer, which is why given_ is kept apart
  // from the key.
  const ecc_public_key* get() const { return given_ ? &key_ : nullptr; }
  ecc_public_key* out() { return &key_; }
  Bytes Encoded() const {
    Bytes xy(48);
    uint32_t n = 0;
    ecc_encode_public_key(&key_, 48, &n, xy.data());
    return xy;
  }

 private:
  ecc_public_key key_;
  bool given_ = false;
};

// OpenSSL's p + q (none for infinity), x || y or empty for infinity.
Bytes OsslSum(const OsslCurve& curve, const Bytes* p, const Bytes* q) {
  // Both branches return a new point that the caller owns; the three frees below release the two
  // operands and the sum.
  auto point = [&](const Bytes* xy) {
    if (xy) return curve.Point(*xy);
    EC_POINT* infinity = EC_POINT_new(curve.group());
    EC_POINT_set_to_infinity(curve.group(), infinity);
    return infinity;
  };
  EC_POINT *a = point(p), *b = point(q), *r = EC_POINT_new(curve.group());
  // EC_POINT_add itself copes with equal points, opposite points and infinity, so the reference
  // needs no special cases.
  EC_POINT_add(curve.group(), r, a, b, curve.ctx());
  Bytes out = curve.Coordinates(r);
  EC_POINT_free(a);
  EC_POINT_free(b);
  EC_POINT_free(r);
  return out;
}

Bytes OsslNegated(const OsslCurve& curve, const Bytes& xy) {
  EC_POINT* q = curve.Point(xy);
  EC_POINT_invert(curve.group(), q, curve.ctx());
  Bytes out = curve.Coordinates(q);
  EC_POINT_free(q);
  return out;
}

// The addition step inside the multiplications: adding a point to itself, to
// its negative or to the point at infinity takes exactly the steps of an
// ordinary sum, in both forms (table point affine, or both Jacobian), and
// every sum agrees with OpenSSL. The scales make equal points differ in
// their coordinates, as a partial sum and a table entry do.
TEST_F(EccTest, AdditionStepIsTheSameWorkInEveryCase) {
  const Bytes n = OsslCurve::Fixed(ossl.n());
  ScalarSource source(314);
  const Bytes a = ossl.Multiply(source.Below(n)), b = ossl.Multiply(source.Below(n));
  const Bytes minusA = OsslNegated(ossl, a), base = ossl.Multiply(Hex("01"));
  struct Case {
    const char* name;
    const Bytes* p;
    uint32_t pScale;
    const Bytes* q;
    uint32_t qScale;
  };
  // Scaled coordinates name the same point by different numbers, so P = Q with scales 7 and 5
  // cannot be spotted by comparing coordinates directly, while with 1 and 1 it can. Null points
  // carry scale 0.
  const Case cases[] = {
      {"ordinary", &a, 7, &b, 5},
      {"ordinary, unscaled", &b, 1, &a, 1},
      {"P = Q", &a, 7, &a, 5},
      {"P = Q, same coordinates", &a, 1, &a, 1},
      {"P = Q = G", &base, 0xFFFFFFFFu, &base, 3},
      {"P = -Q", &a, 7, &minusA, 5},
      {"P at infinity", nullptr, 0, &b, 5},
      {"Q at infinity", &a, 7, nullptr, 0},
      {"both at infinity", nullptr, 0, nullptr, 0},
  };
  for (bool affineQ : {true, false}) {
    // A new set for each form: an affine Q may cost less than a Jacobian one, so only cases within
    // one form are compared, seven with affine Q and nine with Jacobian Q.
    std::set<std::string> work;
    for (const Case& c : cases) {
      if (affineQ && !c.q) continue;  // table entries are never the point at infinity
      SCOPED_TRACE(std::string(c.name) + (affineQ ? ", affine Q" : ", Jacobian Q"));
      StepPoint p(c.p), q(c.q), sum(nullptr);
      bool finite;
      {
        // The inner braces end the recording straight after the step, so encoding the sum below is
        // not counted.
        OperationRecord record;
        finite = ecc_add_step(p.get(), c.pScale, q.get(), c.qScale, affineQ, sum.out());
        work.insert(record.Text());
      }
      const Bytes expected = OsslSum(ossl, c.p, c.q);
      // The step returns false for a sum at infinity, which occurs for P = -Q and when both inputs
      // are infinite; the output must then encode as zeros.
      EXPECT_EQ(finite, !expected.empty());
      EXPECT_EQ(ToHex(sum.Encoded()), expected.empty() ? std::string(96, '0') : ToHex(expected));
    }
    EXPECT_EQ(work.size(), 1u) << ::testing::PrintToString(work);
  }
}

// ---------------------------------------------------- the WAI wrappers

TEST_F(EccTest, DeriveCertBkAgreesWithOpenSsl) {
  Bytes nAe = Pattern(32, 1), nAsue = Pattern(32, 2);
  int seenShort = 0;
  // Seeds 1 to 5 are checked whatever they give; after that only a shared x with a leading zero
  // byte is of interest, about one in 256. The loop stops at the first such x, since that is where
  // the length of the secret changes.
  for (uint32_t seed = 1; seed <= 600 && seenShort < 1; ++seed) {
    Bytes d = PrivateKey(seed * 31), aePriv = PrivateKey(seed * 31 + 1);
    Bytes aePub = ossl.Multiply(aePriv);
    Bytes shared = ossl.Multiply(d, aePub);
    // Secret: x without the leading zero bytes of its top 32-bit digit.
    size_t skip = 0;
    while (skip < 3 && shared[skip] == 0) ++skip;
    // At most three bytes are dropped, so a top digit of zero still leaves one byte, the same rule
    // as in the digit-to-bytes test. One zero byte gives a 23-byte secret, and HMAC with it
    // differs from HMAC with all 24.
    Bytes secret(shared.begin() + long(skip), shared.begin() + 24);
    bool interesting = seed <= 5 || skip > 0;
    if (!interesting) continue;
    if (skip > 0) ++seenShort;

    // The leading 49 counts the bytes after it: the 0x04 marker and the 48 bytes of x || y.
    Bytes keyData = {49, 0x04};
    keyData.insert(keyData.end(), aePub.begin(), aePub.end());
    uint8_t bk[16], next[32];
    ASSERT_EQ(DeriveCertBk(d.data(), keyData.data(), nAe.data(), nAsue.data(), bk, next), 1);

    Bytes text = nAe;
    text.insert(text.end(), nAsue.begin(), nAsue.end());
    text.insert(text.end(), kLabelBaseKey, kLabelBaseKey + 47);
    uint8_t z1[32], z2[32];
    unsigned int n = 0;
    HMAC(EVP_sha256(), secret.data(), int(secret.size()), text.data(), text.size(), z1, &n);
    // The second block is the HMAC of the first under the same secret, so z1 and z2 form one
    // stream. Its first 16 bytes are the key.
    HMAC(EVP_sha256(), secret.data(), int(secret.size()), z1, 32, z2, &n);
    EXPECT_EQ(ToHex(bk, 16), ToHex(z1, 16)) << "seed " << seed << " secret " << secret.size();
    // Stream bytes 16 to 47, the second half of z1 and the first half of z2, are hashed to give
    // the 32 bytes expected in next.
    Bytes rest(z1 + 16, z1 + 32);
    rest.insert(rest.end(), z2, z2 + 16);
    uint8_t id[32];
    SHA256(rest.data(), rest.size(), id);
    EXPECT_EQ(ToHex(next, 32), ToHex(id, 32));
  }
  EXPECT_EQ(seenShort, 1) << "no shared point with a leading zero byte among the keys tried";
}

TEST_F(EccTest, DeriveCertBkRefusesBadKeyData) {
  Bytes d = PrivateKey(1), aePub = ossl.Multiply(PrivateKey(2));
  Bytes nAe = Pattern(32, 1), nAsue = Pattern(32, 2);
  Bytes good = {49, 0x04};
  good.insert(good.end(), aePub.begin(), aePub.end());
  Bytes offCurve = good, compressed = good, shortData = good;
  // Two bytes of header come first, so index 30 is byte 28 of the point and lies in y.
  offCurve[30] ^= 1;
  compressed[1] = 0x02;
  // Only the count changes: 25 would fit a marker and x alone, while the marker still announces
  // both coordinates.
  shortData[0] = 25;
  for (const Bytes& data : {offCurve, compressed, shortData}) {
    uint8_t bk[16], next[32];
    EXPECT_EQ(DeriveCertBk(d.data(), data.data(), nAe.data(), nAsue.data(), bk, next), 0);
  }
}

TEST_F(EccTest, SignAndVerifyWrappers) {
  Bytes d = PrivateKey(90), pub = ossl.Multiply(d);
  _WAPIPROTOCOL_CERT_STRING priv{}, pubKey{};
  priv.length = 24;
  std::memcpy(priv.data, d.data(), 24);
  pubKey.length = 48;
  std::memcpy(pubKey.data, pub.data(), 48);
  Bytes data = Pattern(200, 91);

  _WAPIPROTOCOL_SIGNATURE_VALUE sig{};
  // The wrapper reports success as 1, unlike ecc_sign, which returns the signature's 48 bytes as a
  // count.
  ASSERT_EQ(WAISignData(data.data(), uint16_t(data.size()), &priv, sig.value), 1);
  sig.length = 48;
  EXPECT_EQ(WAIVerifySignature(data.data(), uint16_t(data.size()), &sig, &pubKey), 1);
  EXPECT_TRUE(ossl.Verify(data, Bytes(sig.value, sig.value + 48), pub));

  // The signature bytes are unchanged, so the refusal comes from the length alone. It is put back
  // to 48 before the data is altered, so that the next refusal has a single cause too.
  sig.length = 47;
  EXPECT_EQ(WAIVerifySignature(data.data(), uint16_t(data.size()), &sig, &pubKey), 0);
  sig.length = 48;
  data[0] ^= 1;
  EXPECT_EQ(WAIVerifySignature(data.data(), uint16_t(data.size()), &sig, &pubKey), 0);

  // A private key must be given as exactly 24 bytes; a count one short is refused even though the
  // buffer still holds the whole key.
  priv.length = 23;
  uint8_t out[48];
  EXPECT_EQ(WAISignData(data.data(), uint16_t(data.size()), &priv, out), 0);
}

}  // namespace
