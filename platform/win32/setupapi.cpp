/*
 * Answers device enumeration calls from the simulated machine's adapters. SetupDiGetClassDevsA
 * copies a list of adapters into a DeviceInfoSet and hands out a handle; the enumeration, property
 * and registry key functions resolve that handle again through FindSet or FindDevice. The link
 * between them is DevInst, which SetupDiEnumDeviceInfo fills from NodeOf and the later calls match
 * against the set. CM_Get_DevNode_Status takes the same number but needs no set. The SetupDi
 * functions report errors through SetLastError, the configuration manager function through its
 * return value.
 */
#include "platform/win32/setupapi.h"

#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Handles.h"
#include "platform/win32/errors.h"
#include "platform/win32/registry.h"

// The header's extern declaration gives this const external linkage; without that include the
// definition would be local to this source file.
const GUID GUID_DEVCLASS_NET = {0x4D36E972, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

namespace {

// Derives from KernelObject so the machine's handle table can hold it. The shared pointers keep an
// adapter's object alive for as long as the set lists it.
class DeviceInfoSet : public sim::KernelObject {
 public:
  std::vector<std::shared_ptr<sim::Adapter>> devices;
};

// Filters out both "no handle" values, since a failed SetupDiGetClassDevsA returns
// INVALID_HANDLE_VALUE rather than null. Callers turn a null result into ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceInfoSet> FindSet(HDEVINFO h) {
  if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
  return sim::TheMachine().Get<sim::Handles>().Get<DeviceInfoSet>(h);
}

// A device's node number: its place among the machine's adapters, from 1.
DWORD NodeOf(const sim::Adapter& a) { return static_cast<DWORD>(a.index()) + 1; }

// The device of the set a SP_DEVINFO_DATA names.
std::shared_ptr<sim::Adapter> FindDevice(HDEVINFO h, PSP_DEVINFO_DATA data, DWORD* error) {
  // Writes *error only on failure, and leaves SetLastError to the caller. The set is checked
  // first, so a bad handle is reported ahead of a bad record.
  auto set = FindSet(h);
  if (!set) {
    *error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  // Only cbSize and DevInst are read; ClassGuid and Reserved play no part in the match. The device
  // must be in this set, even if the number came from another one.
  if (data && data->cbSize == sizeof(SP_DEVINFO_DATA))
    for (const auto& device : set->devices)
      if (NodeOf(*device) == data->DevInst) return device;
  *error = ERROR_INVALID_PARAMETER;
  return nullptr;
}

// The hardware id cut after its device part ("PCI\VEN_x&DEV_y", "USB\VID_x&PID_y").
std::string ShortHardwareId(const std::string& id) {
  // Cuts at the second '&': "PCI\VEN_1&DEV_2&REV_3" becomes "PCI\VEN_1&DEV_2". An id with fewer
  // than two '&' comes back whole, which the caller uses to avoid listing it twice.
  size_t first = id.find('&');
  if (first == std::string::npos) return id;
  size_t second = id.find('&', first + 1);
  return second == std::string::npos ? id : id.substr(0, second);
}

// A configured location wins; otherwise one is built from the index. Index 0 gives
// "Port_#0001.Hub_#0001" for USB and "PCI bus 2, device 0, function 0" for the rest.
std::string Location(const sim::Adapter& a) {
  if (!a.config().location.empty()) return a.config().location;
  char text[64];
  if (a.config().usb)
    std::snprintf(text, sizeof text, "Port_#%04d.Hub_#0001", a.index() + 1);
  else
    std::snprintf(text, sizeof text, "PCI bus %d, device 0, function 0", a.index() + 2);
  return text;
}

}  // namespace

BOOL SetupDiClassGuidsFromNameA(LPCSTR ClassName, LPGUID ClassGuidList, DWORD ClassGuidListSize,
                                PDWORD RequiredSize) {
  if (!ClassName || strcasecmp(ClassName, "Net") != 0) {
    if (RequiredSize) *RequiredSize = 0;
    SetLastError(ERROR_INVALID_CLASS);
    return FALSE;
  }
  // Set before the buffer check, so a call with no buffer still learns the count.
  if (RequiredSize) *RequiredSize = 1;
  if (ClassGuidListSize < 1 || !ClassGuidList) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  ClassGuidList[0] = GUID_DEVCLASS_NET;
  return TRUE;
}

HDEVINFO SetupDiGetClassDevsA(const GUID* ClassGuid, LPCSTR, HWND, DWORD Flags) {
  if (!ClassGuid && !(Flags & DIGCF_ALLCLASSES)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto set = std::make_shared<DeviceInfoSet>();
  // The flag is tested first because ClassGuid may be null here; the check above lets null through
  // only with DIGCF_ALLCLASSES.
  if ((Flags & DIGCF_ALLCLASSES) || *ClassGuid == GUID_DEVCLASS_NET) {
    auto& adapters = sim::TheMachine().Get<sim::Adapters>();
    set->devices = (Flags & DIGCF_PRESENT) ? adapters.Present() : adapters.All();
  }
  return sim::TheMachine().Get<sim::Handles>().Add(set);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData) {
  // The parameter hides the class of the same name, so this passes the handle.
  auto set = FindSet(DeviceInfoSet);
  if (!set) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (MemberIndex >= set->devices.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  DeviceInfoData->ClassGuid = GUID_DEVCLASS_NET;
  DeviceInfoData->DevInst = NodeOf(*set->devices[MemberIndex]);
  DeviceInfoData->Reserved = 0;
  return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                       PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                       PDWORD RequiredSize) {
  DWORD error = 0;
  auto device = FindDevice(DeviceInfoSet, DeviceInfoData, &error);
  if (!device) {
    SetLastError(error);
    return FALSE;
  }
  const sim::AdapterConfig& c = device->config();
  std::string text;
  DWORD type = REG_SZ;
  switch (Property) {
    case SPDRP_DEVICEDESC: text = c.description; break;
    case SPDRP_FRIENDLYNAME: text = c.friendlyName; break;
    case SPDRP_MFG: text = c.manufacturer; break;
    case SPDRP_LOCATION_INFORMATION: text = Location(*device); break;
    case SPDRP_DRIVER: text = device->DriverKeyName(); break;
    case SPDRP_CLASS: text = "Net"; break;
    case SPDRP_HARDWAREID: {
      type = REG_MULTI_SZ;
      // The list is joined with embedded zeros. For "A&B&C" it holds "A&B&C", zero, "A&B", zero: 5
      // + 1 + 3 + 1 = 10 bytes, and the terminator counted below makes the size 11.
      text = c.hardwareId;
      std::string shorter = ShortHardwareId(c.hardwareId);
      if (shorter != c.hardwareId) text += std::string(1, '\0') + shorter;
      text += '\0';  // the list's closing zero; the string's own is added below
      break;
    }
    default: text.clear(); break;
  }
  if (text.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const DWORD size = static_cast<DWORD>(text.size() + 1);
  // Size and type are stored before the buffer is judged, so a caller can pass a null buffer, read
  // the size and call again.
  if (RequiredSize) *RequiredSize = size;
  if (PropertyRegDataType) *PropertyRegDataType = type;
  if (!PropertyBuffer || PropertyBufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Copied by length, because a string copy would stop at the first zero inside a REG_MULTI_SZ.
  std::memcpy(PropertyBuffer, text.data(), text.size());
  PropertyBuffer[text.size()] = 0;
  return TRUE;
}

HKEY SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD, DWORD, DWORD KeyType,
                          REGSAM samDesired) {
  HKEY invalid = reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
  DWORD error = 0;
  auto device = FindDevice(DeviceInfoSet, DeviceInfoData, &error);
  if (!device) {
    SetLastError(error);
    return invalid;
  }
  if (KeyType != DIREG_DRV) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // no hardware keys are kept
    return invalid;
  }
  std::string path = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + device->DriverKeyName();
  HKEY key = nullptr;
  // Registry functions return their error instead of setting the last error, so it is passed on by
  // hand below.
  LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, samDesired, &key);
  if (status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    return invalid;
  }
  return key;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
  if (!FindSet(DeviceInfoSet)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  sim::TheMachine().Get<sim::Handles>().Close(DeviceInfoSet);
  return TRUE;
}

CONFIGRET CM_Get_DevNode_Status(PULONG pulStatus, PULONG pulProblemNumber, DEVINST dnDevInst, ULONG) {
  if (!pulStatus || !pulProblemNumber) return CR_INVALID_POINTER;
  // Looks at the adapters present now, not at a snapshot, so a device still listed in an older set
  // can be reported as gone. The outputs stay unwritten in that case.
  for (const auto& a : sim::TheMachine().Get<sim::Adapters>().Present()) {
    if (NodeOf(*a) != dnDevInst) continue;
    *pulStatus = DN_DRIVER_LOADED | DN_DISABLEABLE;
    *pulProblemNumber = 0;
    // Enabled gives 0x2 + 0x2000 + 0x8 = 0x200A. Disabled drops the loaded bit and gives 0x2000 +
    // 0x400 = 0x2400.
    if (a->enabled()) {
      *pulStatus |= DN_STARTED;
    } else {
      *pulStatus = (*pulStatus & ~DN_DRIVER_LOADED) | DN_HAS_PROBLEM;
      *pulProblemNumber = CM_PROB_DISABLED;
    }
    return CR_SUCCESS;
  }
  return CR_NO_SUCH_DEVNODE;
}
