/*
 * Converts GBW certificates between their packed bytes and the fixed-size parsed form kept in a
 * certificate record. ParseBody and WriteBody visit the fields in the same order, so a change to
 * one needs the same change in the other. Unpacking fills a zeroed scratch form and copies it into
 * the record once the parse has succeeded; packing copies the form out, checks its counts and
 * writes the body. X.509 records skip the form and travel as raw bytes.
 */
#include "wapi/CertificateCodec.h"

#include <cstring>
#include <memory>

#include "wapi/ByteFields.h"

namespace pellam {
namespace {

// The length is one byte, so at most 255, which is exactly the room in text. The terminator behind
// it keeps the zero that the caller's memset put there.
bool ReadName(Reader& r, _WAPIPROTOCOL_GBW_NAME* name) {
  return r.U8(&name->length) && r.Bytes(name->text, name->length);
}

bool ParseBody(Reader& r, _WAPIPROTOCOL_GBW_CERTIFICATE* c) {
  if (!r.U16(&c->version) || !r.U32(&c->serial) || !ReadName(r, &c->issuer) || !r.U32(&c->notBefore) ||
      !r.U32(&c->notAfter) || !ReadName(r, &c->subject))
    return false;
  _WAPIPROTOCOL_GBW_PUBLIC_KEY& k = c->publicKey;
  // Parameter type 1 is the one layout accepted. The parameter length is a u16 while the field
  // holds 256 bytes, so it is checked before the copy.
  if (!r.U16(&k.length) || !r.U8(&k.algorithm) || !r.U8(&k.parameterType) || k.parameterType != 1 ||
      !r.U16(&k.parameterLength) || k.parameterLength > sizeof(k.parameter) ||
      !r.Bytes(k.parameter, k.parameterLength))
    return false;
  // Algorithm 1 carries a 49-byte point: the 0x04 marker and two 24-byte coordinates. For another
  // algorithm no value bytes are read, and WriteBody must keep the same condition.
  if (k.algorithm == 1 && !r.Bytes(k.value, 49)) return false;
  if (!r.U8(&c->extensionCount) || c->extensionCount > kGbwMaxExtensions) return false;
  for (int i = 0; i < c->extensionCount; ++i) {
    _WAPIPROTOCOL_GBW_EXTENSION& e = c->extensions[i];
    if (!r.U8(&e.first) || !r.U16(&e.second) || !r.U8(&e.valueLength) || !r.Bytes(e.value, e.valueLength) ||
        !r.U32(&e.last))
      return false;
  }
  _WAPIPROTOCOL_SIGNATURE_ALGORITHM& a = c->signatureAlgorithm;
  if (!r.U16(&a.length) || !r.U8(&a.hashAlgorithm) || !r.U8(&a.signatureAlgorithm) || !r.U8(&a.parameterType) ||
      a.parameterType != 1 || !r.U16(&a.parameterLength) || a.parameterLength > sizeof(a.parameter) ||
      !r.Bytes(a.parameter, a.parameterLength))
    return false;
  _WAPIPROTOCOL_SIGNATURE_VALUE& v = c->signatureValue;
  return r.U16(&v.length) && v.length <= sizeof(v.value) && r.Bytes(v.value, v.length);
}

void WriteBody(Writer& w, const _WAPIPROTOCOL_GBW_CERTIFICATE& c) {
  w.U16(c.version);
  w.U32(c.serial);
  w.U8(c.issuer.length);
  w.Bytes(c.issuer.text, c.issuer.length);
  w.U32(c.notBefore);
  w.U32(c.notAfter);
  w.U8(c.subject.length);
  w.Bytes(c.subject.text, c.subject.length);
  const _WAPIPROTOCOL_GBW_PUBLIC_KEY& k = c.publicKey;
  w.U16(k.length);
  w.U8(k.algorithm);
  w.U8(k.parameterType);
  w.U16(k.parameterLength);
  w.Bytes(k.parameter, k.parameterLength);
  if (k.algorithm == 1) w.Bytes(k.value, 49);
  w.U8(c.extensionCount);
  for (int i = 0; i < c.extensionCount; ++i) {
    const _WAPIPROTOCOL_GBW_EXTENSION& e = c.extensions[i];
    w.U8(e.first);
    w.U16(e.second);
    w.U8(e.valueLength);
    w.Bytes(e.value, e.valueLength);
    w.U32(e.last);
  }
  const _WAPIPROTOCOL_SIGNATURE_ALGORITHM& a = c.signatureAlgorithm;
  w.U16(a.length);
  w.U8(a.hashAlgorithm);
  w.U8(a.signatureAlgorithm);
  w.U8(a.parameterType);
  w.U16(a.parameterLength);
  w.Bytes(a.parameter, a.parameterLength);
  w.U16(c.signatureValue.length);
  w.Bytes(c.signatureValue.value, c.signatureValue.length);
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // '=' lands here too and counts as 0; Base64Decode looks at the text itself to recognise
  // padding.
  return 0;
}

}  // namespace

void ReadGbwForm(const _WAPIPROTOCOL_CERTIFICATE& record, _WAPIPROTOCOL_GBW_CERTIFICATE* form) {
  std::memcpy(form, record.data, sizeof(*form));
}

void WriteGbwForm(const _WAPIPROTOCOL_GBW_CERTIFICATE& form, _WAPIPROTOCOL_CERTIFICATE* record) {
  std::memcpy(record->data, &form, sizeof(form));
}

int UnpackGBWCertificateBody(const uint8_t* body, uint32_t length, _WAPIPROTOCOL_CERTIFICATE* out) {
  // Parsing into a separate form leaves out untouched on failure. Lengths above 65535 are refused
  // because cer_length has 16 bits.
  auto form = std::make_unique<_WAPIPROTOCOL_GBW_CERTIFICATE>();
  std::memset(form.get(), 0, sizeof(*form));
  Reader r(body, length);
  if (length > 0xFFFF || !ParseBody(r, form.get())) return -1;
  std::memset(out, 0, sizeof(*out));
  out->cer_identify = kCertGbw;
  out->cer_length = uint16_t(length);
  WriteGbwForm(*form, out);
  return 0;
}

int UnpackGBWCertificate(const uint8_t* data, uint32_t length, _WAPIPROTOCOL_CERTIFICATE* out) {
  if (length < 4) return -1;
  // The length is big-endian: bytes 01 2C give 300, and the input must then hold at least 304
  // bytes.
  uint16_t bodyLength = uint16_t(data[2] << 8 | data[3]);
  if (bodyLength > length - 4) return -1;
  return UnpackGBWCertificateBody(data + 4, bodyLength, out);
}

uint16_t PackCertificate(const _WAPIPROTOCOL_CERTIFICATE* certificate, uint8_t* buffer, uint16_t offset,
                         uint16_t size) {
  Writer w(buffer, offset, size);
  w.U16(certificate->cer_identify);
  uint32_t lengthAt = w.at();
  w.U16(certificate->cer_length);
  if (certificate->cer_identify == kCertGbw) {
    auto form = std::make_unique<_WAPIPROTOCOL_GBW_CERTIFICATE>();
    ReadGbwForm(*certificate, form.get());
    // A form whose counts exceed its own fields cannot be encoded.
    if (form->extensionCount > kGbwMaxExtensions || form->publicKey.parameterLength > 256 ||
        form->signatureAlgorithm.parameterLength > 256 || form->signatureValue.length > 256)
      return kPackFailed;
    WriteBody(w, *form);
    if (!w.ok()) return kPackFailed;
    // The length written first was the stored cer_length; the size really written replaces it.
    // With offset 0, lengthAt is 2, so a body ending at 304 gives 304 - 2 - 2 = 300, stored as 01
    // 2C. These writes go straight to the buffer, hence the ok check before them.
    uint32_t bodyLength = w.at() - lengthAt - 2;
    buffer[lengthAt] = uint8_t(bodyLength >> 8);
    buffer[lengthAt + 1] = uint8_t(bodyLength);
  } else {
    if (certificate->cer_length > sizeof(certificate->data)) return kPackFailed;
    w.Bytes(certificate->data, certificate->cer_length);
  }
  return w.ok() && w.at() <= 0xFFFF ? uint16_t(w.at()) : kPackFailed;
}

int Base64Decode(uint8_t* out, const char* text, int length) {
  if (length % 4 != 0) return -1;
  if (length < 1) return 0;
  int written = 0;
  for (int i = 0; i < length; i += 4) {
    int a = Base64Value(text[i]), b = Base64Value(text[i + 1]);
    int c = Base64Value(text[i + 2]), d = Base64Value(text[i + 3]);
    bool last = i + 4 == length;
    // Four 6-bit values make three bytes: "TWFu" is 19, 22, 5, 46 and gives 77, 97, 110.
    out[written++] = uint8_t(4 * a + b / 16);
    // Padding ends the output early in the last group alone: "TQ==" yields one byte and "TWE="
    // two.
    if (last && text[i + 2] == '=' && text[i + 3] == '=') break;
    out[written++] = uint8_t(16 * (b % 16) + c / 4);
    if (last && text[i + 3] == '=') break;
    out[written++] = uint8_t(64 * (c % 4) + d);
  }
  return written;
}

}  // namespace pellam
