// Arithmetic, key agreement and signatures over the 192-bit prime-field curve
// that WAI certificates use (OID 1.2.156.11235.1.1.2.1). Self-contained apart
// from the random generator; every value below p or n has at most six
// 32-bit digits.
#pragma once

#include <cstdint>

namespace pellam {

constexpr int kEccMaxDigits = 14;
constexpr int kEccDigits = 6;

struct ecc_bigint {
  uint32_t length = 0;  // digits in use; zero is length 0 or a single zero digit
  uint32_t digit[kEccMaxDigits] = {};
};

struct ecc_affine_point {
  uint32_t infinity = 1;
  ecc_bigint x;
  ecc_bigint y;
};

struct ecc_jacobian_point {
  ecc_bigint X, Y, Z;
};

// The point form that crosses to the WAI code: six digits each, least
// significant first; the point at infinity is x = y = 0.
struct ecc_public_key {
  uint32_t* x = nullptr;
  uint32_t* y = nullptr;
};

// Sets the domain parameters and the comb table; safe to call more than once.
int ecc_init_curve();

int ecc_bytes_to_digits(const uint8_t* bytes, uint32_t byteCount, uint32_t* digits, uint32_t* digitCount);
// 0, or 5 when the bytes would exceed the room.
int ecc_digits_to_bytes(const uint32_t* digits, uint32_t digitCount, uint32_t room, uint32_t* length,
                        uint8_t* bytes);
// 0; 5 for a length other than 48 (out untouched).
int ecc_decode_public_key(const uint8_t* bytes, uint32_t length, ecc_public_key* out);
int ecc_encode_public_key(const ecc_public_key* key, uint32_t room, uint32_t* length, uint8_t* bytes);
void ecc_alloc_public_key(ecc_public_key* key);
void ecc_free_public_key(ecc_public_key* key);

// 1 with out = d*G; 0 when d >= n (out untouched).
int ecc_public_key_from_private(const uint32_t* d, uint32_t digitCount, ecc_public_key* out);
// 1 with out = d*Q; 0 when d >= n or Q is not a point of the curve.
int ecc_shared_point(const uint32_t* d, const uint32_t* digitCount, const ecc_public_key* peer,
                     ecc_public_key* out);
// Writes r || s (48 bytes) and returns 48; 0 when d is not below n (nothing
// written: a larger d is no key of this curve).
int ecc_sign(uint8_t* signature, const uint8_t* message, uint32_t messageLength, const uint32_t* d,
             uint32_t digitCount);
// 1 valid, 0 invalid (also for a public key that is not on the curve).
int ecc_verify(const uint8_t* message, uint32_t messageLength, const uint8_t* signature, uint32_t signatureLength,
               const ecc_public_key* q);
// 73 bytes written, or 0 when refused (message over 22 bytes, Q not on the curve).
int ecc_encrypt(uint8_t* out, const uint8_t* message, uint32_t messageLength, const ecc_public_key* q);
// Message length (a zero byte follows it), or 0 for malformed input.
int ecc_decrypt(uint8_t* out, const uint8_t* ciphertext, uint32_t length, const uint32_t* d, uint32_t digitCount);

// ---- Internals exposed for tests and the benchmark ----
const ecc_bigint& ecc_prime();
const ecc_bigint& ecc_order();
const ecc_affine_point& ecc_base_point();
const ecc_affine_point& ecc_comb_entry(int index);
bool ecc_point_on_curve(const ecc_bigint& x, const ecc_bigint& y);
// e = SHA-256(message) mod n, as signing and verification use it.
void ecc_message_digest(const uint8_t* message, uint32_t messageLength, ecc_bigint* e);
// The 32-byte digest as a number, big-endian: its last four bytes form the
// least significant digit (leading zero digits are not counted in length).
void sha256_to_bigint(const uint8_t digest[32], ecc_bigint* out);
// Fills `out` with a value drawn uniformly from [1, bound - 1].
bool ecc_random_below(const ecc_bigint& bound, ecc_bigint* out);
// Random bytes from the operating system's cryptographic generator.
bool ecc_random_bytes(uint8_t* out, uint32_t length);

// What the operations did: field multiplications and additions, table
// entries read, and a digest of the sequence of point steps.
struct ecc_op_trace {
  uint64_t multiplications = 0;
  uint64_t additions = 0;
  uint64_t lookups = 0;
  uint64_t path = 0;
};
// While set, every operation on this thread adds its record to *trace;
// null stops the recording.
void ecc_record_operations(ecc_op_trace* trace);

// One addition step of the scalar multiplications: p + q, p in Jacobian
// coordinates scaled by pScale (X = x z^2, Y = y z^3, Z = z; a null p is the
// point at infinity), q either affine (`affineQ`, the form in which comb
// entries are added) or Jacobian scaled by qScale (null: infinity). Writes the
// sum ((0, 0) for infinity) and returns whether it is finite; only the step
// itself goes to the operation record. Points are not checked.
bool ecc_add_step(const ecc_public_key* p, uint32_t pScale, const ecc_public_key* q, uint32_t qScale, bool affineQ,
                  ecc_public_key* sum);

}  // namespace pellam
