// Bounded big-endian field readers and writers shared by the certificate
// and WAI message codecs.
#pragma once

#include <cstdint>
#include <cstring>

namespace pellam {

// Big-endian reader that refuses to run past its end.
class Reader {
 public:
  Reader(const uint8_t* data, uint32_t length) : data_(data), end_(length) {}
  bool U8(uint8_t* v) {
    if (!Need(1)) return false;
    *v = data_[at_++];
    return true;
  }
  bool U16(uint16_t* v) {
    if (!Need(2)) return false;
    *v = uint16_t(data_[at_] << 8 | data_[at_ + 1]);
    at_ += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (!Need(4)) return false;
    *v = uint32_t(data_[at_]) << 24 | uint32_t(data_[at_ + 1]) << 16 | uint32_t(data_[at_ + 2]) << 8 |
         data_[at_ + 3];
    at_ += 4;
    return true;
  }
  bool Bytes(uint8_t* out, uint32_t n) {
    if (!Need(n)) return false;
    if (n) std::memcpy(out, data_ + at_, n);
    at_ += n;
    return true;
  }
  uint32_t at() const { return at_; }
  uint32_t remaining() const { return end_ - at_; }
  const uint8_t* here() const { return data_ + at_; }
  bool Skip(uint32_t n) {
    if (!Need(n)) return false;
    at_ += n;
    return true;
  }

 private:
  bool Need(uint32_t n) const { return n <= end_ - at_; }
  const uint8_t* data_;
  uint32_t end_;
  uint32_t at_ = 0;
};

class Writer {
 public:
  Writer(uint8_t* buffer, uint32_t offset, uint32_t size) : buffer_(buffer), at_(offset), size_(size) {}
  void U8(uint8_t v) {
    if (Need(1)) buffer_[at_++] = v;
  }
  void U16(uint16_t v) {
    if (!Need(2)) return;
    buffer_[at_++] = uint8_t(v >> 8);
    buffer_[at_++] = uint8_t(v);
  }
  void U32(uint32_t v) {
    if (!Need(4)) return;
    for (int s = 24; s >= 0; s -= 8) buffer_[at_++] = uint8_t(v >> s);
  }
  void Bytes(const uint8_t* p, uint32_t n) {
    if (!Need(n)) return;
    if (n) std::memcpy(buffer_ + at_, p, n);
    at_ += n;
  }
  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }
  // Moves past bytes that another packer wrote in place.
  void Skip(uint32_t n) {
    if (Need(n)) at_ += n;
  }
  uint16_t size() const { return uint16_t(size_ > 0xFFFF ? 0xFFFF : size_); }
  uint32_t at() const { return at_; }
  uint8_t* buffer() { return buffer_; }

 private:
  // Once a field has failed every later field fails.
  bool Need(uint32_t n) {
    if (!ok_ || at_ > size_ || n > size_ - at_) ok_ = false;
    return ok_;
  }
  uint8_t* buffer_;
  uint32_t at_;
  uint32_t size_;
  bool ok_ = true;
};

}  // namespace pellam
