/*
 * Releases and then renews the DHCP address of the adapter named by g_AdapterClassKey. The class
 * key gives the instance id, which serves two lookups: as it stands it finds the adapter's DHCP
 * flag in the adapter list, and with a prefix it finds the matching entry in the interface list.
 * That entry is what the release and renew calls take. Discovery has to have filled
 * g_AdapterClassKey beforehand, since the whole chain starts from it.
 */
#include "station/device/AdapterAddress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Afx.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/AnsiText.h"

namespace corvina {

namespace {

// A first guess at the size; when the list needs more, the call reports the size it wants and the
// block is allocated again.
constexpr ULONG kFirstAdaptersBlock = 648;
// Room for the count and one map: 4 + (4 + 128 * 2) = 264 bytes. More interfaces need the second
// call.
constexpr ULONG kFirstInterfacesBlock = 264;

// Reads the adapter's NetCfgInstanceId; empty when the key or value cannot
// be read.
void ReadInstanceId(char* out, size_t outSize) {
  std::memset(out, 0, outSize);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    char text[512];
    std::snprintf(text, sizeof text, "RegOpenKeyEx '%s' failed\n", g_AdapterClassKey);
    TRACE("%s", text);
    return;
  }
  DWORD size = static_cast<DWORD>(outSize - 1);  // the last byte stays the terminating zero
  DWORD type = 0;
  if (RegQueryValueExA(key, "NetCfgInstanceId", nullptr, &type, reinterpret_cast<BYTE*>(out), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    // A failed or wrongly typed read may have left bytes behind; clearing them lets callers test
    // for an empty id.
    std::memset(out, 0, outSize);
    TRACE("%s", "RegQueryValueEx 'REGSTR_NETCFG_INSTANCEID' failed\n");
  }
  RegCloseKey(key);
}

// The adapter's DhcpEnabled from the adapter list; 0 when it is not listed.
UINT DhcpEnabledOf(const char* instanceId) {
  ULONG size = kFirstAdaptersBlock;
  BYTE* block = static_cast<BYTE*>(std::calloc(1, size));
  if (!block) return 0;
  DWORD rc = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(block), &size);
  // The call has stored the needed size in `size`. There is one retry only, so a second failure
  // leaves rc set and the result is 0.
  if (rc == ERROR_BUFFER_OVERFLOW) {
    std::free(block);
    block = static_cast<BYTE*>(std::calloc(1, size));
    if (!block) return 0;
    rc = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(block), &size);
  }
  UINT dhcp = 0;
  if (rc == ERROR_SUCCESS) {
    for (const IP_ADAPTER_INFO* a = reinterpret_cast<const IP_ADAPTER_INFO*>(block); a; a = a->Next) {
      // One byte longer than the field and zero-filled, so the copy is terminated even if the
      // field is full.
      char name[sizeof a->AdapterName + 1] = {};
      std::memcpy(name, a->AdapterName, sizeof a->AdapterName);
      if (std::strcmp(name, instanceId) == 0) {
        dhcp = a->DhcpEnabled;
        break;
      }
    }
  }
  std::free(block);
  return dhcp;
}

}  // namespace

void AdapterInterfaceName(const char* instanceId, char* out, size_t outSize) {
  if (!out || outSize == 0) return;
  // Emptied before the id is checked, so a null or empty id leaves an empty string rather than old
  // text.
  out[0] = 0;
  if (!instanceId || !instanceId[0]) return;
  // For example, the id "{12AB}" becomes "\DEVICE\TCPIP_{12AB}".
  std::snprintf(out, outSize, "\\DEVICE\\TCPIP_%s", instanceId);
}

int RenewAdapterAddress() {
  // Round 0 releases and round 1 renews. Each round reads the id, the DHCP flag and the interface
  // list afresh, so the renewal works on the list as it stands after the release. The renewal is
  // tried whether or not the release succeeded.
  for (int round = 0; round < 2; ++round) {
    char instanceId[256];
    ReadInstanceId(instanceId, sizeof instanceId);
    char interfaceName[300];
    AdapterInterfaceName(instanceId, interfaceName, sizeof interfaceName);
    // An adapter without an instance id has no interface to match.
    const UINT dhcp = instanceId[0] ? DhcpEnabledOf(instanceId) : 0;

    ULONG size = kFirstInterfacesBlock;
    BYTE* block = static_cast<BYTE*>(std::calloc(1, size));
    // Moves on to the next round; failing to allocate does not end the function.
    if (!block) continue;
    DWORD rc = GetInterfaceInfo(reinterpret_cast<IP_INTERFACE_INFO*>(block), &size);
    if (rc == ERROR_INSUFFICIENT_BUFFER) {
      std::free(block);
      block = static_cast<BYTE*>(std::calloc(1, size));
      if (!block) continue;
      rc = GetInterfaceInfo(reinterpret_cast<IP_INTERFACE_INFO*>(block), &size);
    }
    if (rc == ERROR_SUCCESS && dhcp == 1) {
      IP_INTERFACE_INFO* info = reinterpret_cast<IP_INTERFACE_INFO*>(block);
      // Never past the block, whatever count it claims.
      const LONG fits = static_cast<LONG>((size - offsetof(IP_INTERFACE_INFO, Adapter)) / sizeof(IP_ADAPTER_INDEX_MAP));
      const LONG count = info->NumAdapters < fits ? info->NumAdapters : fits;
      for (LONG i = 0; i < count; ++i) {
        IP_ADAPTER_INDEX_MAP& map = info->Adapter[i];
        char name[MAX_ADAPTER_NAME + 1];
        WideToAnsi(map.Name, MAX_ADAPTER_NAME, name, sizeof name);
        // The comparison is exact and case-sensitive, against the name built from the instance id
        // above.
        if (std::strcmp(name, interfaceName) != 0) continue;
        char text[400];
        if (round == 0) {
          if (IpReleaseAddress(&map) == NO_ERROR) {
            std::snprintf(text, sizeof text, "To release Ip Address of %s succeeded.\n", name);
            TRACE("%s", text);
          }
        } else if (IpRenewAddress(&map) == NO_ERROR) {
          std::snprintf(text, sizeof text, "To renew Ip Address of %s succeeded.\n", name);
          TRACE("%s", text);
        }
      }
    }
    std::free(block);
  }
  return 1;
}

}  // namespace corvina
