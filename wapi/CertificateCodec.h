// Byte forms of certificates: the GBW certificate body and its attribute
// form (as WAI messages and the registry carry it), and the base64 decoder
// of the PEM readers.
#pragma once

#include <cstdint>

#include "wapi/CertificateRecords.h"

namespace pellam {

constexpr uint16_t kPackFailed = 0xFFFF;

// Parses a GBW certificate body (no attribute header) of `length` bytes into
// `out` (cer_identify 2, cer_length = length). 0, or -1 when a field runs
// past the body or exceeds its room in the parsed form.
int UnpackGBWCertificateBody(const uint8_t* body, uint32_t length, _WAPIPROTOCOL_CERTIFICATE* out);
// Reads the attribute header (u16 identify, u16 length) and then a GBW body
// whatever the identify field says. 0 or -1.
int UnpackGBWCertificate(const uint8_t* data, uint32_t length, _WAPIPROTOCOL_CERTIFICATE* out);
// Writes the certificate attribute (u16 identify, u16 length, body) at
// `offset`; for GBW the body is written from the parsed form, otherwise
// cer_length bytes as they are. The offset after it, or kPackFailed.
uint16_t PackCertificate(const _WAPIPROTOCOL_CERTIFICATE* certificate, uint8_t* buffer, uint16_t offset,
                         uint16_t size);

// The parsed GBW form kept in a certificate record (copied, since the record
// holds it at an offset that need not suit its alignment).
void ReadGbwForm(const _WAPIPROTOCOL_CERTIFICATE& record, _WAPIPROTOCOL_GBW_CERTIFICATE* form);
void WriteGbwForm(const _WAPIPROTOCOL_GBW_CERTIFICATE& form, _WAPIPROTOCOL_CERTIFICATE* record);

// Bytes written, or -1 when the length is not a multiple of 4. `out` must
// hold 3 * length / 4 bytes.
int Base64Decode(uint8_t* out, const char* text, int length);

}  // namespace pellam
