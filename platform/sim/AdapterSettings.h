// The driver state behind the station settings pages: the register spaces,
// the block-acknowledgement sessions, the peers offered for them, the
// direct links and the power-save (APSD) settings. Each adapter gets them
// when it is built; they answer on the adapter's request entry like every
// other OID (and are logged with it).
//
// Register access (OID_KX_REGISTER_ACCESS, query 0xFF0C0008, set
// 0xFF8C0008): a 12-byte {u32 kind, u32 offset, u32 value}. A query carries
// its input: the caller writes kind and offset, the driver answers the
// value in the same buffer. Kinds: 0 MAC registers (32 bits, any offset),
// 1 baseband registers (ids 0-255, 8 bits), 2 RF registers (ids 0-255,
// 8 bits), 3 EEPROM words (offsets 0-0x3FF, 16 bits). Another kind, an id
// or offset beyond its space, or a buffer under 12 bytes is refused with
// ERROR_INVALID_PARAMETER. A word never written reads 0, but for the
// EEPROM's chip id (word 0, 0x2860) and MAC address (words 2-4, low byte
// first). While bit 31 of MAC
// register 0x580 is set the EEPROM is write-protected: its sets are refused
// with ERROR_WRITE_PROTECT.
//
// Country regions (OID_KX_COUNTRY_REGION, 0xFF0C0003 / 0xFF8C0003, from
// [adapter] country_region): the 2.4 GHz region in bits 0-6, the 5 GHz
// region in bits 8-14, bit 7 or 15 when the EEPROM fixes that band's region,
// bytes 2 and 3 the highest region of each band the chip knows (0: every
// one). A set changes only the regions that are not fixed.
//
// Block-ack sessions (OID_KX_BLOCK_ACK, query 0xFF0C0025: the 3076-byte
// table of 32 originator and 32 recipient entries of 48 bytes and the two
// counts; set 0xFF8C0025 with a 14-byte session request adds a session,
// set 0xFF8C0027 deletes one TID's session or, with the all-sessions byte,
// every session with the peer). A session is refused (ERROR_INVALID_PARAMETER)
// for a TID above 7, a window size of 0 or above 64, or a peer that is not
// offered; a delete of something that does not stand changes nothing. In
// access-point mode the soft-AP's numbering reaches the same table (query
// 0x0D710138, add 0x0DF10138, delete 0x0DF1013A), and the peers its
// sessions may have are the stations associated with the access point.
//
// Offered peers (OID_KX_AVAILABLE_BSSIDS, query 0xFF0C0029, 324 bytes): the
// 802.11n networks the adapter hears in its wireless mode, in the air's
// order, each a 10-byte entry {MAC, u8 TID count 8, 3 zero bytes}.
//
// Direct links (OID_KX_DLS_LINK, query 0xFF710132: four 12-byte entries;
// set 0xFFF10132 with one entry {u16 timeout, u16 0, MAC, u8 state, u8 in
// use}): an entry in use sets a link up (state 2, established, while the
// adapter is associated and DLS is on through OID_KX_DLS 0xFFF10131, else
// 1, asked for); in use 0 tears the peer's link down. A fifth link is
// refused with ERROR_GEN_FAILURE.
//
// Power save (OID_KX_APSD, 0xFF71012A / 0xFFF1012A, the bitmap: bit 0 on,
// 0x02 BE, 0x04 BK, 0x08 VI, 0x10 VO; 0 at start), DLS (0xFFF10131, 0 at
// start) and WMM (0xFFF1012D, one byte, 1 at start). The driver turns power
// save off with WMM: a WMM set of 0 clears the whole APSD bitmap.
#pragma once

namespace sim {

class Adapter;

// Installs the handlers of the OIDs above on a new adapter.
void InstallSettingsOids(Adapter& adapter);

}  // namespace sim
