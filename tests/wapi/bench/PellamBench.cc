// The library's primitives beside OpenSSL on the same inputs: SMS4 block
// encryption and key unwrapping, k G, signing, verification and key
// agreement over the WAI curve. Each OpenSsl_ figure follows its own.
#include <benchmark/benchmark.h>

#include "tests/wapi/TestUtil.h"
#include "wapi/Ecc.h"
#include "wapi/KeyDerivation.h"
#include "wapi/Sha256.h"
#include "wapi/Sms4.h"

using namespace pellam;
using namespace wapitest;

namespace {

const Bytes kKey = Hex("0123456789abcdeffedcba9876543210");
const Bytes kPrivate = Hex("1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f7081");
const Bytes kPeerPrivate = Hex("2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192");
const Bytes kMessage = Pattern(256, 7);

OsslCurve& Curve() {
  static OsslCurve curve;
  return curve;
}

struct Scalar {
  explicit Scalar(const Bytes& b) { ecc_bytes_to_digits(b.data(), uint32_t(b.size()), digits, &count); }
  uint32_t digits[kEccMaxDigits] = {};
  uint32_t count = 0;
};

struct Key {
  explicit Key(const Bytes& xy) {
    ecc_alloc_public_key(&key);
    ecc_decode_public_key(xy.data(), 48, &key);
  }
  ~Key() { ecc_free_public_key(&key); }
  ecc_public_key key;
};

// One fixed block encrypted into another buffer, in the form now in use.
void EncryptFixedBlock(benchmark::State& state) {
  uint32_t rk[32];
  Sms4KeySchedule(kKey.data(), rk);
  uint8_t block[16] = {}, out[16];
  for (auto _ : state) {
    Sms4EncryptBlock(block, out, rk);
    benchmark::DoNotOptimize(out);
  }
}

// The form the library uses on this processor (the fastest it has); the
// label names it.
void Sms4Block(benchmark::State& state) {
  EncryptFixedBlock(state);
  state.SetLabel(Sms4CurrentForm() == Sms4Form::GaloisFieldInstructions ? "Galois-field instructions"
                 : Sms4CurrentForm() == Sms4Form::AesInstructions       ? "AES instructions"
                                                                         : "tables");
}
BENCHMARK(Sms4Block);

void OpenSsl_Sms4Block(benchmark::State& state) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_sm4_ecb(), nullptr, kKey.data(), nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  uint8_t block[16] = {}, out[32];
  int n = 0;
  for (auto _ : state) {
    EVP_EncryptUpdate(ctx, out, &n, block, 16);
    benchmark::DoNotOptimize(out);
  }
  EVP_CIPHER_CTX_free(ctx);
}
BENCHMARK(OpenSsl_Sms4Block);

// The slower forms, for processors without the faster form's instructions:
// the AES instructions' S-box and the plain tables.
void Sms4BlockLimited(benchmark::State& state, Sms4Form limit) {
  const Sms4Form previous = Sms4LimitForm(limit);
  if (Sms4CurrentForm() != limit) {
    Sms4LimitForm(previous);
    state.SkipWithError("this processor lacks the form's instructions");
    return;
  }
  EncryptFixedBlock(state);
  Sms4LimitForm(previous);
}
BENCHMARK_CAPTURE(Sms4BlockLimited, AesInstructions, Sms4Form::AesInstructions);
BENCHMARK_CAPTURE(Sms4BlockLimited, Tables, Sms4Form::Tables);

// The 16-byte notification master key through the output-feedback mode, key
// schedule included, as the group key handshake unwraps it.
void Sms4OfbKeyWrap(benchmark::State& state) {
  const Bytes iv = Pattern(16, 3), nmk = Pattern(16, 4);
  uint8_t out[16];
  for (auto _ : state) {
    Sms4Ofb(iv.data(), nmk.data(), 16, kKey.data(), out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(Sms4OfbKeyWrap);

void OpenSsl_Sms4OfbKeyWrap(benchmark::State& state) {
  const Bytes iv = Pattern(16, 3), nmk = Pattern(16, 4);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  uint8_t out[32];
  int n = 0;
  for (auto _ : state) {
    EVP_EncryptInit_ex(ctx, EVP_sm4_ofb(), nullptr, kKey.data(), iv.data());
    EVP_EncryptUpdate(ctx, out, &n, nmk.data(), 16);
    benchmark::DoNotOptimize(out);
  }
  EVP_CIPHER_CTX_free(ctx);
}
BENCHMARK(OpenSsl_Sms4OfbKeyWrap);

// k G: the ASUE's temporary public key.
void BaseMultiply(benchmark::State& state) {
  ecc_init_curve();
  Scalar d(kPrivate);
  ecc_public_key out;
  ecc_alloc_public_key(&out);
  for (auto _ : state) benchmark::DoNotOptimize(ecc_public_key_from_private(d.digits, d.count, &out));
  ecc_free_public_key(&out);
}
BENCHMARK(BaseMultiply);

void OpenSsl_BaseMultiply(benchmark::State& state) {
  BIGNUM* k = BN_bin2bn(kPrivate.data(), int(kPrivate.size()), nullptr);
  EC_POINT* r = EC_POINT_new(Curve().group());
  for (auto _ : state) benchmark::DoNotOptimize(EC_POINT_mul(Curve().group(), r, k, nullptr, nullptr, Curve().ctx()));
  EC_POINT_free(r);
  BN_free(k);
}
BENCHMARK(OpenSsl_BaseMultiply);

void Sign(benchmark::State& state) {
  ecc_init_curve();
  Scalar d(kPrivate);
  uint8_t sig[48];
  for (auto _ : state) benchmark::DoNotOptimize(ecc_sign(sig, kMessage.data(), uint32_t(kMessage.size()), d.digits, d.count));
}
BENCHMARK(Sign);

void OpenSsl_Sign(benchmark::State& state) {
  EC_KEY* key = Curve().Key(kPrivate);
  for (auto _ : state) {
    Bytes e = Curve().ReducedDigest(kMessage);
    ECDSA_SIG* sig = ECDSA_do_sign(e.data(), int(e.size()), key);
    ECDSA_SIG_free(sig);
  }
  EC_KEY_free(key);
}
BENCHMARK(OpenSsl_Sign);

void Verify(benchmark::State& state) {
  ecc_init_curve();
  Bytes pub = Curve().Multiply(kPrivate);
  Bytes sig = Curve().Sign(kMessage, kPrivate);
  Key q(pub);
  for (auto _ : state)
    benchmark::DoNotOptimize(ecc_verify(kMessage.data(), uint32_t(kMessage.size()), sig.data(), 48, &q.key));
}
BENCHMARK(Verify);

// The key and signature objects are built once; each pass digests the
// message and verifies, as ecc_verify does.
void OpenSsl_Verify(benchmark::State& state) {
  Bytes pub = Curve().Multiply(kPrivate);
  Bytes sig = Curve().Sign(kMessage, kPrivate);
  EC_KEY* key = EC_KEY_new();
  EC_KEY_set_group(key, Curve().group());
  EC_POINT* q = Curve().Point(pub);
  EC_KEY_set_public_key(key, q);
  EC_POINT_free(q);
  ECDSA_SIG* s = ECDSA_SIG_new();
  ECDSA_SIG_set0(s, BN_bin2bn(sig.data(), 24, nullptr), BN_bin2bn(sig.data() + 24, 24, nullptr));
  for (auto _ : state) {
    Bytes e = Curve().ReducedDigest(kMessage);
    benchmark::DoNotOptimize(ECDSA_do_verify(e.data(), int(e.size()), s, key));
  }
  ECDSA_SIG_free(s);
  EC_KEY_free(key);
}
BENCHMARK(OpenSsl_Verify);

void KeyAgreement(benchmark::State& state) {
  ecc_init_curve();
  Scalar d(kPrivate);
  Key peer(Curve().Multiply(kPeerPrivate));
  ecc_public_key out;
  ecc_alloc_public_key(&out);
  for (auto _ : state) benchmark::DoNotOptimize(ecc_shared_point(d.digits, &d.count, &peer.key, &out));
  ecc_free_public_key(&out);
}
BENCHMARK(KeyAgreement);

void OpenSsl_KeyAgreement(benchmark::State& state) {
  Bytes peer = Curve().Multiply(kPeerPrivate);
  for (auto _ : state) benchmark::DoNotOptimize(Curve().Multiply(kPrivate, peer));
}
BENCHMARK(OpenSsl_KeyAgreement);

// OpenSSL's k Q alone, without importing, checking or exporting points:
// a floor under OpenSsl_KeyAgreement.
void OpenSsl_PointMultiply(benchmark::State& state) {
  BIGNUM* k = BN_bin2bn(kPrivate.data(), int(kPrivate.size()), nullptr);
  EC_POINT* q = Curve().Point(Curve().Multiply(kPeerPrivate));
  EC_POINT* r = EC_POINT_new(Curve().group());
  for (auto _ : state) benchmark::DoNotOptimize(EC_POINT_mul(Curve().group(), r, nullptr, q, k, Curve().ctx()));
  EC_POINT_free(r);
  EC_POINT_free(q);
  BN_free(k);
}
BENCHMARK(OpenSsl_PointMultiply);

}  // namespace

BENCHMARK_MAIN();
