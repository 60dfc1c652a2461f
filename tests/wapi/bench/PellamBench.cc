// The library's primitives beside OpenSSL on the same inputs: SMS4 block
// encryption, signing, verification and key agreement over the WAI curve.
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

void Sms4Block(benchmark::State& state) {
  uint32_t rk[32];
  Sms4KeySchedule(kKey.data(), rk);
  uint8_t block[16] = {};
  for (auto _ : state) {
    Sms4EncryptBlock(block, block, rk);
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(Sms4Block);

void OpenSsl_Sm4Block(benchmark::State& state) {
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
BENCHMARK(OpenSsl_Sm4Block);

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

void OpenSsl_Verify(benchmark::State& state) {
  Bytes pub = Curve().Multiply(kPrivate);
  Bytes sig = Curve().Sign(kMessage, kPrivate);
  for (auto _ : state) benchmark::DoNotOptimize(Curve().Verify(kMessage, sig, pub));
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

}  // namespace

BENCHMARK_MAIN();
