// Access to the WAPI protocol driver (service and device "PellamProtocol"):
// the service helpers, the device requests, overlapped frame I/O and the
// named set requests. Results: 1 (or a handle) for success, 0 (or an
// invalid handle) for failure; a failure keeps the system error with
// set_saved_error.
#pragma once

#include <cstdint>

#include "platform/Win32.h"
#include "wapi/ProtocolRecords.h"

namespace pellam {

constexpr uint32_t IOCTL_WAPIPROTOCOL_OPEN_DEVICE = 0x120800;
constexpr uint32_t IOCTL_WAPIPROTOCOL_QUERY_OID_VALUE = 0x120804;
constexpr uint32_t IOCTL_WAPIPROTOCOL_QUERY_BINDING = 0x12080C;
constexpr uint32_t IOCTL_WAPIPROTOCOL_BIND_WAIT = 0x120810;
constexpr uint32_t IOCTL_WAPIPROTOCOL_SET_OID_VALUE = 0x120814;
constexpr uint32_t IOCTL_WAPIPROTOCOL_START_CAPTURE = 0x12081C;
constexpr uint32_t IOCTL_WAPIPROTOCOL_SHARE_EVENT = 0x120820;
constexpr uint32_t IOCTL_WAPIPROTOCOL_STOP_CAPTURE = 0x120824;
constexpr uint32_t IOCTL_WAPIPROTOCOL_EVENT_QUERY = 0x120840;

constexpr uint32_t OID_GEN_SUPPORTED_LIST = 0x00010101;
constexpr uint32_t OID_GEN_MEDIA_CONNECT_STATUS = 0x00010114;
constexpr uint32_t OID_802_11_BSSID = 0x0D010101;
constexpr uint32_t OID_802_11_SSID = 0x0D010102;
constexpr uint32_t OID_802_11_INFRASTRUCTURE_MODE = 0x0D010108;
constexpr uint32_t OID_802_11_DISASSOCIATE = 0x0D010115;
constexpr uint32_t OID_802_11_BSSID_LIST_SCAN = 0x0D01011A;
constexpr uint32_t OID_802_11_NETWORK_TYPES_SUPPORTED = 0x0D010203;
constexpr uint32_t OID_802_11_NETWORK_TYPE_IN_USE = 0x0D010204;
constexpr uint32_t OID_802_11_SUPPORTED_RATES = 0x0D01020E;
constexpr uint32_t OID_802_11_CONFIGURATION = 0x0D010211;
constexpr uint32_t OID_802_11_BSSID_LIST = 0x0D010217;
constexpr uint32_t OID_KX_RADIO = 0xFF300000;
constexpr uint32_t OID_KX_WLAN_CONFIG = 0xFF300001;
constexpr uint32_t OID_KX_USB_SOFT_RESET = 0xFF0201AC;
constexpr uint32_t OID_KX_WAPI_SECURITY_MODE = 0xFFEE0001;
constexpr uint32_t OID_KX_WAPI_PARAM_SET = 0xFFEE0002;
constexpr uint32_t OID_KX_WAPI_KEY_SET = 0xFFEE0003;
constexpr uint32_t OID_KX_WAPI_PORT_SET = 0xFFEE0004;
constexpr uint32_t OID_KX_WAPI_ASSOCIATE_STATUS = 0xFFEE0006;
constexpr uint32_t OID_KX_WAPI_NETCARD_STATUS = 0xFFEE0009;
constexpr uint32_t OID_KX_WAPI_ASSOCIATE_TIME = 0xFFEE0010;

// The fixed SSID that names no network; setting it leaves the current one.
extern const uint8_t kDummySsid[32];

struct _WAPIPROTOCOL_PACKET {
  uint32_t reserved;
  OVERLAPPED overlapped;
  uint8_t* buffer;
  uint32_t length;
};

// The ad hoc network set-up record.
struct AdhocSetup {
  uint32_t securityMode;
  uint32_t ssidLength;
  uint8_t ssid[32];
  uint32_t channel;
  _WAPIPROTOCOL_WIE wie;
};
static_assert(sizeof(AdhocSetup) == 448);

int StartProtocolService(const char* name);
int StopProtocolService(const char* name);
int ControlWZCService(int start);
// 1 NT 4, 2 Windows 2000, 3 XP, 4 Server 2003 / XP x64, 0 anything else.
int GetNtOsKind();

HANDLE WAPIProtocolCreateProtocolDevice();
int WAPIProtocolCloseProtocolDevice();
uint32_t WAPIProtocolQueryBinding(uint8_t* buffer, uint32_t size);
int WAPIProtocolOpenAdapter(const char* name);
int IsWirelessAdapter(const char* name);
// The first bound adapter that is wireless (the protocol device is opened
// when it is not yet), or null.
const _WAPIPROTOCOL_QUERY_ADAPTERINFO* WAPIProtocolOpenProtocolDevice();
int WAPIProtocolQueryOIDValue(HANDLE device, uint8_t* data, uint32_t room, uint32_t* length, uint32_t oid);
int WAPIProtocolSetOIDValue(HANDLE device, const uint8_t* record, uint32_t length);

_WAPIPROTOCOL_PACKET* WAPIProtocolAllocateSendPacket();
void WAPIProtocolSetPacketBuffer(_WAPIPROTOCOL_PACKET* packet, uint8_t* buffer, uint32_t length);
void WAPIProtocolFreePacket(_WAPIPROTOCOL_PACKET* packet);
int WAPIProtocolSendPacket(HANDLE device, _WAPIPROTOCOL_PACKET* packet, int wait);
// With `wait` the read blocks until a frame arrives or `stopEvent` (when not
// null) is set; a stop cancels the read and fails.
int WAPIProtocolReceivePacket(HANDLE device, _WAPIPROTOCOL_PACKET* packet, int wait, uint32_t* bytesRead,
                              HANDLE stopEvent = nullptr);
// Waits for the packet's pending read or write to end; *bytes is what it moved.
int WAPIProtocolWaitPacket(HANDLE device, _WAPIPROTOCOL_PACKET* packet, uint32_t* bytes);
// Sends the event query with the packet record; the driver's answer comes
// back into the record's reserved word only.
int WAPIProtocolEventQuery(_WAPIPROTOCOL_PACKET* packet);
int WAPIProtocolSend88B4Packet(const uint8_t* frame, uint16_t length);
int WAPIProtocolStartCapture();
int WAPIProtocolStopCapture();
int CreateKernelEvent(HANDLE* event);
void CloseSharedEvent(HANDLE event);
int WAPIProtocolQueryAdhocPeer(uint8_t address[6]);
// The association records of kind 1: the first value byte of the last one.
int WAPIProtocolQueryAssociateStatus(uint8_t* status);
int WAPIProtocolQueryAssociateRespStatus(uint8_t* status);

int DriverAPISetOid(uint32_t oid, const void* data, uint32_t length);
int DriverAPIInfrastructureSet(uint32_t mode);
int DriverAPISSIDSet(uint32_t length, const uint8_t* ssid);
int DriverAPIBSSIDMacSet(const uint8_t mac[6]);
int DriverAPISecurityModeSet(uint32_t mode);
int DriverAPIWAPIParamSet(const _WAPIPROTOCOL_WIE* wie);
int DriverAPIPortSet(uint32_t state, const uint8_t first[6], const uint8_t second[6]);
int DriverAPIKeySet(const _WAPIPROTOCOL_KEY_INFO* key);
int DriverAPIWlanConfigSet(const _WAPIPROTOCOL_WLAN_CONFIG* config);
// Asks the adapter for a fresh scan; the list is read separately.
int DriverAPIBSSIDListScan();
// `configuration`: NDIS_802_11_CONFIGURATION, 32 bytes.
int DriverAPIChannelModeSet(const uint8_t configuration[32]);
// The one way the WLAN configuration is made: networkKind 2 ad hoc, 1
// infrastructure; `bssid` may be null (zero).
void FillWlanConfig(_WAPIPROTOCOL_WLAN_CONFIG* config, uint32_t networkKind, const uint8_t* ssid, uint32_t ssidLength,
                    uint8_t securityMode, uint32_t frequencyWord, uint32_t bandWord, const uint8_t* bssid);
int DriverAPIWirelessModeSet(uint32_t networkType);
int DriverAPIUsbSoftReset();
int ConfigureAdhocNetwork(const AdhocSetup* setup);
// The head of _WAPIPROTOCOL_ACCESSAP_CONFIG: mode, SSID, BSSID, WIE.
int ConfigureInfrastructureNetwork(const _WAPIPROTOCOL_ACCESSAP_CONFIG* config);

// The WAPI network type of a scan entry's elements (which begin with the 12
// fixed beacon bytes): 1 both, 2 certificate, 3 pre-shared key, 4 WEP, 0.
uint32_t GetWAPINetworkType(const uint8_t* elements, uint32_t length, uint32_t privacy, _WAPIPROTOCOL_WIE* wie);
int FindVendorElementF1(const uint8_t* elements, uint32_t length);
int ReadVendorElementF2(const uint8_t* elements, uint32_t length, uint32_t* valueLength, uint8_t value[32]);
int ReadVendorElementF0(const uint8_t* elements, uint32_t length, uint32_t* first, uint32_t* second);

}  // namespace pellam
