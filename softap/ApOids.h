// The soft-AP utility's driver requests: the OID numbers (queried as
// published or as 0x0D71nnnn, set with 0x00800000 ORed in) and the vendor
// records the start-up sequence and the pages share. Little-endian, every
// field a writer does not fill is zero unless said otherwise.
#pragma once

#include <cstddef>

#include "platform/Win32.h"
#include "station/device/NdisTypes.h"
#include "station/device/Oids.h"

namespace belvane {

using corvina::NDIS_802_11_CONFIGURATION;
using corvina::NDIS_802_11_KEY;
using corvina::NDIS_802_11_REMOVE_KEY;
using corvina::NDIS_802_11_SSID;

// The published OIDs the station utility names too.
using corvina::OID_GEN_DRIVER_VERSION;
using corvina::OID_GEN_MEDIA_CONNECT_STATUS;
using corvina::OID_GEN_RCV_OK;
using corvina::OID_GEN_RCV_NO_BUFFER;
using corvina::OID_802_3_CURRENT_ADDRESS;
using corvina::OID_802_11_BSSID;
using corvina::OID_802_11_SSID;
using corvina::OID_802_11_NETWORK_TYPES_SUPPORTED;
using corvina::OID_802_11_DESIRED_RATES;
using corvina::OID_802_11_CONFIGURATION;

// The bits that turn a query OID into its set form.
constexpr DWORD OID_AP_SET_MARK = 0x00800000;

// Bit 23 is clear in every number of this list and the vendor list below, so ORing in
// OID_AP_SET_MARK gives a distinct set form: 0x0D010118 becomes 0x0D810118. A number added here
// must keep that bit clear, or its query and set would be the same request.
constexpr DWORD OID_802_11_AUTHENTICATION_MODE = 0x0D010118;
constexpr DWORD OID_802_11_ENCRYPTION_STATUS = 0x0D01011B;
constexpr DWORD OID_802_11_ADD_KEY = 0x0D01011D;
constexpr DWORD OID_802_11_REMOVE_KEY = 0x0D01011E;
constexpr DWORD OID_802_11_RSSI = 0x0D010206;
constexpr DWORD OID_802_11_FRAGMENTATION_THRESHOLD = 0x0D010209;
constexpr DWORD OID_802_11_RTS_THRESHOLD = 0x0D01020A;
constexpr DWORD OID_802_11_STATISTICS = 0x0D020212;

// The set form of a vendor number follows the same way: 0x0D710101 becomes 0x0DF10101.
constexpr DWORD OID_KX_AP_PREAMBLE = 0x0D710101;
constexpr DWORD OID_KX_AP_LINK_INFO = 0x0D710102;
constexpr DWORD OID_KX_AP_RESET_COUNTERS = 0x0D710103;
constexpr DWORD OID_KX_AP_REGISTER = 0x0D710105;
constexpr DWORD OID_KX_AP_COUNTRY_REGION = 0x0D710107;
constexpr DWORD OID_KX_AP_RADIO = 0x0D710108;
constexpr DWORD OID_KX_AP_BBP_R17_TUNING = 0x0D710109;
constexpr DWORD OID_KX_AP_EVENT_LOG = 0x0D71010A;
// Answered in entries of 8 or 10 bytes; QueryApStationTable picks the form by the length it asks
// for.
constexpr DWORD OID_KX_AP_MAC_TABLE = 0x0D71010B;
constexpr DWORD OID_KX_AP_WIRELESS_MODE = 0x0D71010C;
constexpr DWORD OID_KX_AP_CONFIG = 0x0D71010F;
constexpr DWORD OID_KX_AP_ACCESS_CONTROL = 0x0D710110;
constexpr DWORD OID_KX_AP_CONFIGURATION = 0x0D710111;
constexpr DWORD OID_KX_AP_WDS = 0x0D710112;
constexpr DWORD OID_KX_AP_RADIUS = 0x0D710113;
constexpr DWORD OID_KX_AP_REKEY = 0x0D710114;
constexpr DWORD OID_KX_AP_MIC_ERROR = 0x0D710115;
constexpr DWORD OID_KX_AP_TX_POWER = 0x0D710118;
constexpr DWORD OID_KX_AP_EEPROM_VERSION = 0x0D710119;
constexpr DWORD OID_KX_AP_NOISE = 0x0D71011A;
constexpr DWORD OID_KX_AP_RX_RATE = 0x0D71011B;
constexpr DWORD OID_KX_AP_TX_RATE = 0x0D71011C;
constexpr DWORD OID_KX_AP_LINK_STATUS = 0x0D71011D;
constexpr DWORD OID_KX_AP_IP_ADDRESS = 0x0D71011F;
constexpr DWORD OID_KX_AP_RSSI_1 = 0x0D710125;
constexpr DWORD OID_KX_AP_OP_MODE = 0x0D710126;
constexpr DWORD OID_KX_AP_FIRMWARE_VERSION = 0x0D710129;
// Not RSSI_1 plus one: the numbers have gaps, so one request cannot be computed from another.
constexpr DWORD OID_KX_AP_RSSI_2 = 0x0D710134;
constexpr DWORD OID_KX_AP_SNR0 = 0x0D710135;
constexpr DWORD OID_KX_AP_SNR1 = 0x0D710136;
constexpr DWORD OID_KX_AP_HT_SETTING = 0x0D710137;
constexpr DWORD OID_KX_AP_BA_TABLE = 0x0D710138;
constexpr DWORD OID_KX_AP_BA_DELETE = 0x0D71013A;
constexpr DWORD OID_KX_AP_TRANSMIT_SETTING = 0x0D71013B;
constexpr DWORD OID_KX_AP_DRIVER_READY = 0x0D710181;

#pragma pack(push, 1)

// Six DWORDs end at byte 24, where IdleTime starts, and the reserved bytes fill the record to 32.
// SendApRecordIfChanged compares whole records, so reserved bytes that differ from the earlier
// copy would count as a change.
struct _AP_CONFIG_DATA {
  DWORD TxBurst;
  DWORD TurboRate;
  DWORD NoForwarding;
  DWORD HideSsid;
  DWORD BgProtection;
  DWORD ShortSlot;
  WORD IdleTime;
  BYTE Reserved[6];  // as the driver returned them
};
static_assert(sizeof(_AP_CONFIG_DATA) == 32);
static_assert(offsetof(_AP_CONFIG_DATA, IdleTime) == 24);

// ApTransmitSettingFromWord fills this from the stored 802.11n word, one field per bit group.
struct _AP_TRANSMIT_SETTING_DATA {
  DWORD PhyMode;
  BYTE TransmitMode;
  BYTE HtMode;
  BYTE ExtensionChannel;
  BYTE Mcs;
  BYTE Bandwidth40;
  BYTE Stbc;
  BYTE ShortGuardInterval;
  BYTE Reserved;
};
static_assert(sizeof(_AP_TRANSMIT_SETTING_DATA) == 12);

struct _AP_RADIUS_DATA {
  DWORD ServerAddress;
  DWORD ServerPort;
  // A secret of 64 characters fills the array and leaves no room for a terminating zero.
  char SharedSecret[64];
};
static_assert(sizeof(_AP_RADIUS_DATA) == 72);

struct _AP_REKEY_DATA {
  DWORD Method;
  DWORD Interval;
};
static_assert(sizeof(_AP_REKEY_DATA) == 8);

// The two extra bytes pad each address to 8 bytes, so 32 entries and the two leading DWORDs make
// 264 bytes.
struct _AP_ACCESS_CONTROL_ENTRY {
  BYTE Mac[6];
  BYTE Zero[2];
};
struct _AP_ACCESS_CONTROL_DATA {
  DWORD Policy;
  DWORD Count;
  _AP_ACCESS_CONTROL_ENTRY Entries[32];
};
static_assert(sizeof(_AP_ACCESS_CONTROL_DATA) == 264);

// The 18 address bytes and two zero bytes put KeyLength at byte 24. ApWdsRecord fills Peers from
// the front, and PeerCount tells how many are valid; KeyLength stays 0 when no link key was
// derived.
struct _AP_WDS_DATA {
  DWORD PeerCount;
  BYTE Peers[3][6];
  BYTE Zero[2];
  DWORD KeyLength;
  BYTE Key[32];
};
static_assert(sizeof(_AP_WDS_DATA) == 60);
static_assert(offsetof(_AP_WDS_DATA, KeyLength) == 24);

// One access-point event of the driver.
struct _KX_802_11_EVENT_LOG {
  FILETIME Time;  // UTC
  BYTE Mac[6];
  WORD Event;     // 0 to 5
};
static_assert(sizeof(_KX_802_11_EVENT_LOG) == 16);

// The answer of OID_KX_AP_EVENT_LOG: at most ten new events.
struct _EVENT_LOG_REPLY {
  // A reader must keep its loop within the ten entries, whatever number stands here.
  DWORD Count;
  // Keeps the first event at byte 8, so the reply is 8 + 10 x 16 = 168 bytes.
  DWORD Unused;
  _KX_802_11_EVENT_LOG Entries[10];
};
static_assert(sizeof(_EVENT_LOG_REPLY) == 168);

#pragma pack(pop)

}  // namespace belvane
