// Device enumeration (SetupAPI): the machine's "Net" class devices, which
// are the wireless adapters of the machine description.
#pragma once

#include "platform/win32/types.h"

// A device information set: a snapshot of the devices at the time it was
// taken; an adapter pulled afterwards stays listed until the set is freed.
typedef PVOID HDEVINFO;

// DevInst names the device machine-wide (a device node, as the
// configuration manager's functions take it), whatever set it came from.
typedef struct _SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;
static_assert(sizeof(SP_DEVINFO_DATA) == 32);  // 28 with 32-bit pointers

#define DIGCF_DEFAULT 0x00000001u
#define DIGCF_PRESENT 0x00000002u
#define DIGCF_ALLCLASSES 0x00000004u
#define DIGCF_PROFILE 0x00000008u
#define DIGCF_DEVICEINTERFACE 0x00000010u

#define SPDRP_DEVICEDESC 0x00000000u
#define SPDRP_HARDWAREID 0x00000001u
#define SPDRP_COMPATIBLEIDS 0x00000002u
#define SPDRP_SERVICE 0x00000004u
#define SPDRP_CLASS 0x00000007u
#define SPDRP_CLASSGUID 0x00000008u
#define SPDRP_DRIVER 0x00000009u
#define SPDRP_MFG 0x0000000Bu
#define SPDRP_FRIENDLYNAME 0x0000000Cu
#define SPDRP_LOCATION_INFORMATION 0x0000000Du

#define DICS_FLAG_GLOBAL 0x00000001u
#define DICS_FLAG_CONFIGSPECIFIC 0x00000002u
#define DIREG_DEV 0x00000001u
#define DIREG_DRV 0x00000002u

#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif
#ifndef ERROR_INVALID_CLASS
#define ERROR_INVALID_CLASS 0xE0000206u
#endif

// {4D36E972-E325-11CE-BFC1-08002BE10318}
extern const GUID GUID_DEVCLASS_NET;

// "Net" (compared without case) gives GUID_DEVCLASS_NET; *RequiredSize is the
// number of classes of that name (1). Any other name: FALSE with
// ERROR_INVALID_CLASS. Room for none: FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL SetupDiClassGuidsFromNameA(LPCSTR ClassName, LPGUID ClassGuidList, DWORD ClassGuidListSize,
                                PDWORD RequiredSize);

// The network adapters of the machine (only those plugged in with
// DIGCF_PRESENT), in the order of the description. Other classes give an
// empty set. Fails with INVALID_HANDLE_VALUE and ERROR_INVALID_PARAMETER when
// no class is given without DIGCF_ALLCLASSES.
HDEVINFO SetupDiGetClassDevsA(const GUID* ClassGuid, LPCSTR Enumerator, HWND hwndParent, DWORD Flags);

// FALSE with ERROR_NO_MORE_ITEMS past the last device, ERROR_INVALID_USER_BUFFER
// when cbSize is not sizeof(SP_DEVINFO_DATA), ERROR_INVALID_HANDLE for no set.
BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData);

// SPDRP_HARDWAREID is a REG_MULTI_SZ (the hardware id, then the same id cut
// after its device part), the others REG_SZ. A property the device does not
// have (an empty friendly name, an unknown property) fails with
// ERROR_INVALID_DATA; a buffer too small with ERROR_INSUFFICIENT_BUFFER and
// *RequiredSize set.
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                       PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                       PDWORD RequiredSize);

// DIREG_DRV opens the device's driver key under the network class with the
// access asked (a standard user may only read it); failures give
// INVALID_HANDLE_VALUE as an HKEY with the registry's error.
HKEY SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope, DWORD HwProfile,
                          DWORD KeyType, REGSAM samDesired);

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);

// The configuration manager's view of a device node.
typedef DWORD DEVINST;
typedef DWORD CONFIGRET;
#define CR_SUCCESS 0x00000000u
#define CR_INVALID_POINTER 0x00000003u
#define CR_NO_SUCH_DEVNODE 0x0000000Du
#define DN_DRIVER_LOADED 0x00000002u
#define DN_STARTED 0x00000008u
#define DN_DISABLEABLE 0x00002000u
#define DN_HAS_PROBLEM 0x00000400u
#define CM_PROB_DISABLED 0x00000016u

// The node's status flags and problem: a present adapter is loaded and
// started (problem 0); a disabled one has DN_HAS_PROBLEM with
// CM_PROB_DISABLED; an adapter unplugged, or a node that names none, gives
// CR_NO_SUCH_DEVNODE.
CONFIGRET CM_Get_DevNode_Status(PULONG pulStatus, PULONG pulProblemNumber, DEVINST dnDevInst, ULONG ulFlags);
