// Small helpers shared by the library's tests and benchmark: hex, and the
// curve built in OpenSSL from the same domain parameters as an independent
// implementation to check against.
#pragma once

// Must come before the OpenSSL headers, which read it to decide whether the low-level EC_KEY and
// SHA256 calls below raise deprecation warnings.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wapitest {

using Bytes = std::vector<uint8_t>;

// Reads digits in pairs and skips other characters, so spaces may separate bytes. An unpaired last
// digit is dropped: "0A 3" gives the single byte 0A.
inline Bytes Hex(const std::string& text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(uint8_t(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string ToHex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
inline std::string ToHex(const Bytes& b) { return ToHex(b.data(), b.size()); }

// Repeatable test bytes from a linear congruential generator that wraps at 32 bits, taking bits 16
// to 23 of each state. Seed 1 moves to 41C67EA6, so the first byte is C6. With the same seed, a
// shorter pattern is a prefix of a longer one.
inline Bytes Pattern(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    b[i] = uint8_t(seed >> 16);
  }
  return b;
}

// The curve in OpenSSL, from the domain parameters alone.
class OsslCurve {
 public:
  OsslCurve() {
    // BN_hex2bn allocates the number when the pointer is null, so the members must start as
    // nullptr.
    BN_hex2bn(&p_, "BDB6F4FE3E8B1D9E0DA8C0D46F4C318CEFE4AFE3B6B8551F");
    BN_hex2bn(&a_, "BB8E5E8FBC115E139FE6A814FE48AAA6F0ADA1AA5DF91985");
    BN_hex2bn(&b_, "1854BEBDC31B21B7AEFC80AB0ECD10D5B1B3308E6DBF11C1");
    BN_hex2bn(&n_, "BDB6F4FE3E8B1D9E0DA8C0D40FC962195DFAE76F56564677");
    BIGNUM *gx = nullptr, *gy = nullptr;
    BN_hex2bn(&gx, "4AD5F7048DE709AD51236DE65E4D4B482C836DC6E4106640");
    BN_hex2bn(&gy, "02BB3A02D4AAADACAE24817A4CA3A1B014B5270432DB27D2");
    ctx_ = BN_CTX_new();
    group_ = EC_GROUP_new_curve_GFp(p_, a_, b_, ctx_);
    EC_POINT* g = EC_POINT_new(group_);
    EC_POINT_set_affine_coordinates(group_, g, gx, gy, ctx_);
    BIGNUM* one = BN_new();
    BN_one(one);
    // The group copies the generator, order and cofactor, so the temporaries can be freed straight
    // after. The cofactor of one says that n is the number of points on the whole curve.
    EC_GROUP_set_generator(group_, g, n_, one);
    BN_free(one);
    EC_POINT_free(g);
    BN_free(gx);
    BN_free(gy);
  }
  ~OsslCurve() {
    EC_GROUP_free(group_);
    BN_CTX_free(ctx_);
    BN_free(p_);
    BN_free(a_);
    BN_free(b_);
    BN_free(n_);
  }
  // The accessors lend pointers that stay owned by this object and must not outlive it.
  EC_GROUP* group() const { return group_; }
  // Scratch space that even the const methods write to, so one object must not be used from two
  // threads at once.
  BN_CTX* ctx() const { return ctx_; }
  const BIGNUM* n() const { return n_; }
  const BIGNUM* p() const { return p_; }

  // Pads with zeros on the left, so 5 becomes 23 zero bytes and 05. This keeps x || y and r || s
  // at fixed offsets; the value must fit in size bytes.
  static Bytes Fixed(const BIGNUM* v, int size = 24) {
    Bytes out(size);
    BN_bn2binpad(v, out.data(), size);
    return out;
  }

  // k*P (or k*G when px is empty) as x || y, 48 bytes; empty for infinity.
  Bytes Multiply(const Bytes& k, const Bytes& pxy = {}) const {
    BIGNUM* scalar = BN_bin2bn(k.data(), int(k.size()), nullptr);
    EC_POINT* r = EC_POINT_new(group_);
    // EC_POINT_mul takes the generator's scalar and another point's scalar in different arguments,
    // hence the two calls.
    if (pxy.empty()) {
      EC_POINT_mul(group_, r, scalar, nullptr, nullptr, ctx_);
    } else {
      EC_POINT* q = Point(pxy);
      EC_POINT_mul(group_, r, nullptr, q, scalar, ctx_);
      EC_POINT_free(q);
    }
    Bytes out = Coordinates(r);
    EC_POINT_free(r);
    BN_free(scalar);
    return out;
  }

  // Builds a point from 48 bytes of x || y that must lie on the curve. The caller frees it.
  EC_POINT* Point(const Bytes& xy) const {
    BIGNUM* x = BN_bin2bn(xy.data(), 24, nullptr);
    BIGNUM* y = BN_bin2bn(xy.data() + 24, 24, nullptr);
    EC_POINT* q = EC_POINT_new(group_);
    EC_POINT_set_affine_coordinates(group_, q, x, y, ctx_);
    BN_free(x);
    BN_free(y);
    return q;
  }

  Bytes Coordinates(const EC_POINT* r) const {
    // Infinity has no affine coordinates, so an empty result stands for it.
    if (EC_POINT_is_at_infinity(group_, r)) return {};
    BIGNUM* x = BN_new();
    BIGNUM* y = BN_new();
    EC_POINT_get_affine_coordinates(group_, r, x, y, ctx_);
    Bytes out = Fixed(x);
    Bytes yb = Fixed(y);
    out.insert(out.end(), yb.begin(), yb.end());
    BN_free(x);
    BN_free(y);
    return out;
  }

  // SHA-256 of the message read as a number and reduced modulo n: the value
  // this scheme signs, given to OpenSSL as 24 bytes.
  Bytes ReducedDigest(const Bytes& message) const {
    uint8_t d[32];
    SHA256(message.data(), message.size(), d);
    BIGNUM* e = BN_bin2bn(d, 32, nullptr);
    // The digest has 256 bits and n has 192. ECDSA would keep only the leftmost 192 bits of a
    // longer digest, so reducing first and passing 24 bytes makes OpenSSL use the whole reduced
    // value.
    BN_nnmod(e, e, n_, ctx_);
    Bytes out = Fixed(e);
    BN_free(e);
    return out;
  }

  // Derives the public point as d*G and returns a key the caller frees. The setters copy their
  // arguments, so d and pub are released here.
  EC_KEY* Key(const Bytes& privateKey) const {
    EC_KEY* key = EC_KEY_new();
    EC_KEY_set_group(key, group_);
    BIGNUM* d = BN_bin2bn(privateKey.data(), int(privateKey.size()), nullptr);
    EC_KEY_set_private_key(key, d);
    EC_POINT* pub = EC_POINT_new(group_);
    EC_POINT_mul(group_, pub, d, nullptr, nullptr, ctx_);
    EC_KEY_set_public_key(key, pub);
    EC_POINT_free(pub);
    BN_free(d);
    return key;
  }

  // OpenSSL's ECDSA over the reduced digest; r || s, 48 bytes.
  Bytes Sign(const Bytes& message, const Bytes& privateKey) const {
    EC_KEY* key = Key(privateKey);
    Bytes e = ReducedDigest(message);
    ECDSA_SIG* sig = ECDSA_do_sign(e.data(), int(e.size()), key);
    const BIGNUM *r, *s;
    // r and s still belong to sig, so they are copied out before it is freed.
    ECDSA_SIG_get0(sig, &r, &s);
    Bytes out = Fixed(r);
    Bytes sb = Fixed(s);
    out.insert(out.end(), sb.begin(), sb.end());
    ECDSA_SIG_free(sig);
    EC_KEY_free(key);
    return out;
  }

  bool Verify(const Bytes& message, const Bytes& signature, const Bytes& publicXy) const {
    EC_KEY* key = EC_KEY_new();
    EC_KEY_set_group(key, group_);
    EC_POINT* q = Point(publicXy);
    EC_KEY_set_public_key(key, q);
    EC_POINT_free(q);
    ECDSA_SIG* sig = ECDSA_SIG_new();
    // ECDSA_SIG_set0 takes ownership of both numbers, which is why only sig is freed below.
    ECDSA_SIG_set0(sig, BN_bin2bn(signature.data(), 24, nullptr), BN_bin2bn(signature.data() + 24, 24, nullptr));
    Bytes e = ReducedDigest(message);
    int ok = ECDSA_do_verify(e.data(), int(e.size()), sig, key);
    ECDSA_SIG_free(sig);
    EC_KEY_free(key);
    // OpenSSL returns 1 for valid, 0 for invalid and -1 for an error, so an error counts as a
    // failed check.
    return ok == 1;
  }

 private:
  BIGNUM *p_ = nullptr, *a_ = nullptr, *b_ = nullptr, *n_ = nullptr;
  BN_CTX* ctx_ = nullptr;
  EC_GROUP* group_ = nullptr;
};

}  // namespace wapitest
