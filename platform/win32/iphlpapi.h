// IP helper: the machine's network interfaces and their DHCP addresses.
//
// What the stand-in guarantees:
// - GetAdaptersInfo lists the interfaces present now (a wireless adapter
//   that was pulled has none) as a chain of IP_ADAPTER_INFO records in the
//   caller's block, linked by Next. A null size gives
//   ERROR_INVALID_PARAMETER; no interface, ERROR_NO_DATA; a block too small
//   (or null), ERROR_BUFFER_OVERFLOW with *size set to what is needed and
//   nothing written.
// - GetInterfaceInfo gives the count and, for each interface, its index and
//   its name "\DEVICE\TCPIP_<AdapterName>" in UTF-16. A block too small:
//   ERROR_INSUFFICIENT_BUFFER and the size needed; a null size,
//   ERROR_INVALID_PARAMETER.
// - IpReleaseAddress and IpRenewAddress act on the interface of the map's
//   Index (its name is not consulted): 0 when done; ERROR_INVALID_PARAMETER
//   for a null map or an index that names no interface present;
//   ERROR_NOT_SUPPORTED for an interface with a static address, which keeps
//   it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/system.h"
#include "platform/win32/types.h"

#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8
#define MAX_ADAPTER_NAME 128
#define MIB_IF_TYPE_ETHERNET 6
#define IF_TYPE_IEEE80211 71

typedef struct {
  char String[16];
} IP_ADDRESS_STRING, *PIP_ADDRESS_STRING, IP_MASK_STRING, *PIP_MASK_STRING;

typedef struct _IP_ADDR_STRING {
  struct _IP_ADDR_STRING* Next;
  IP_ADDRESS_STRING IpAddress;
  IP_MASK_STRING IpMask;
  DWORD Context;
} IP_ADDR_STRING, *PIP_ADDR_STRING;

typedef struct _IP_ADAPTER_INFO {
  struct _IP_ADAPTER_INFO* Next;
  DWORD ComboIndex;
  char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
  char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
  UINT AddressLength;
  BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
  DWORD Index;
  UINT Type;
  UINT DhcpEnabled;
  PIP_ADDR_STRING CurrentIpAddress;
  IP_ADDR_STRING IpAddressList;
  IP_ADDR_STRING GatewayList;
  IP_ADDR_STRING DhcpServer;
  BOOL HaveWins;
  IP_ADDR_STRING PrimaryWinsServer;
  IP_ADDR_STRING SecondaryWinsServer;
  int64_t LeaseObtained;
  int64_t LeaseExpires;
} IP_ADAPTER_INFO, *PIP_ADAPTER_INFO;
// Pointers are 64-bit here, so the record is larger than on 32-bit Windows;
// the fields keep their order.
static_assert(offsetof(IP_ADAPTER_INFO, AdapterName) == 12);
static_assert(offsetof(IP_ADAPTER_INFO, Description) == 272);

typedef struct _IP_ADAPTER_INDEX_MAP {
  ULONG Index;
  WCHAR Name[MAX_ADAPTER_NAME];
} IP_ADAPTER_INDEX_MAP, *PIP_ADAPTER_INDEX_MAP;
static_assert(sizeof(IP_ADAPTER_INDEX_MAP) == 260);

typedef struct _IP_INTERFACE_INFO {
  LONG NumAdapters;
  IP_ADAPTER_INDEX_MAP Adapter[1];
} IP_INTERFACE_INFO, *PIP_INTERFACE_INFO;
static_assert(sizeof(IP_INTERFACE_INFO) == 264);
static_assert(offsetof(IP_INTERFACE_INFO, Adapter) == 4);

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer);
DWORD GetInterfaceInfo(PIP_INTERFACE_INFO pIfTable, PULONG dwOutBufLen);
DWORD IpReleaseAddress(PIP_ADAPTER_INDEX_MAP AdapterInfo);
DWORD IpRenewAddress(PIP_ADAPTER_INDEX_MAP AdapterInfo);
