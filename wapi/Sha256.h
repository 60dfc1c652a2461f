// SHA-256 (FIPS 180-2), the one digest of the library: key derivation, MICs,
// GBW file digests and the elliptic-curve signatures all use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellam {

class Sha256 {
 public:
  Sha256();
  void Update(const uint8_t* data, size_t length);
  // Writes the eight state words big-endian; the object is spent afterwards.
  void Final(uint8_t digest[32]);

 private:
  void Block(const uint8_t block[64]);

  uint32_t state_[8];
  uint64_t bitLength_ = 0;
  uint8_t buffer_[64] = {};
  size_t used_ = 0;
};

// One buffer of a hash list: the digest is taken over the concatenation.
struct HashPart {
  const uint8_t* data;
  size_t length;
};

void Sha256Vector(const HashPart* parts, size_t count, uint8_t digest[32]);
// Convenience for a single buffer.
void Sha256Digest(const uint8_t* data, size_t length, uint8_t digest[32]);

}  // namespace pellam
