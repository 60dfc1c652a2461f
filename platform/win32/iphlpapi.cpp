/*
 * Answers the IP helper calls from the simulated machine's DHCP service. The two listing calls
 * take one snapshot of the interfaces, compute the block size from it and then either report that
 * size or fill the caller's block. Nothing is kept between calls, so a caller that asks for the
 * size first can be told a larger one the next time if an interface has appeared. Release and
 * renew pass the interface index on and return the service's own code.
 */
#include "platform/win32/iphlpapi.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Dhcp.h"

namespace {

std::vector<sim::IpInterface> Present() { return sim::TheMachine().Get<sim::Dhcp>().Interfaces(); }

// Cuts text to fit and keeps a terminating zero: with capacity 16, a 20-character text leaves 15
// characters and the zero. The capacity must be at least 1.
void CopyText(char* out, size_t capacity, const std::string& text) {
  std::memset(out, 0, capacity);
  std::memcpy(out, text.data(), text.size() < capacity ? text.size() : capacity - 1);
}

// Clearing the record also sets Next to null, so each address list has one entry.
void FillAddress(IP_ADDR_STRING* a, const std::string& address, const std::string& mask) {
  std::memset(a, 0, sizeof *a);
  CopyText(a->IpAddress.String, sizeof a->IpAddress.String, address);
  CopyText(a->IpMask.String, sizeof a->IpMask.String, mask);
}

}  // namespace

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer) {
  if (!SizePointer) return ERROR_INVALID_PARAMETER;
  const std::vector<sim::IpInterface> list = Present();
  if (list.empty()) return ERROR_NO_DATA;
  const ULONG needed = static_cast<ULONG>(list.size() * sizeof(IP_ADAPTER_INFO));
  if (!AdapterInfo || *SizePointer < needed) {
    *SizePointer = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(AdapterInfo, 0, needed);
  for (size_t i = 0; i < list.size(); ++i) {
    const sim::IpInterface& s = list[i];
    IP_ADAPTER_INFO& r = AdapterInfo[i];
    // Links point into the caller's own block, so a copy of the block elsewhere still points to
    // the original.
    r.Next = i + 1 < list.size() ? &AdapterInfo[i + 1] : nullptr;
    r.ComboIndex = s.index;
    CopyText(r.AdapterName, sizeof r.AdapterName, s.name);
    CopyText(r.Description, sizeof r.Description, s.description);
    r.AddressLength = 6;
    std::memcpy(r.Address, s.mac, 6);
    r.Index = s.index;
    r.Type = s.wireless ? IF_TYPE_IEEE80211 : MIB_IF_TYPE_ETHERNET;
    r.DhcpEnabled = s.dhcp ? 1 : 0;
    FillAddress(&r.IpAddressList, s.address, s.mask);
    r.CurrentIpAddress = &r.IpAddressList;
    FillAddress(&r.GatewayList, "0.0.0.0", "0.0.0.0");
    FillAddress(&r.DhcpServer, s.dhcp ? "192.168.1.1" : "", "");
  }
  return ERROR_SUCCESS;
}

DWORD GetInterfaceInfo(PIP_INTERFACE_INFO pIfTable, PULONG dwOutBufLen) {
  if (!dwOutBufLen) return ERROR_INVALID_PARAMETER;
  const std::vector<sim::IpInterface> list = Present();
  if (list.empty()) return ERROR_NO_DATA;
  // Counts from the Adapter offset because the struct already holds one map: two interfaces need 4
  // + 2 * 260 = 524 bytes.
  const ULONG needed =
      static_cast<ULONG>(offsetof(IP_INTERFACE_INFO, Adapter) + list.size() * sizeof(IP_ADAPTER_INDEX_MAP));
  if (!pIfTable || *dwOutBufLen < needed) {
    *dwOutBufLen = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::memset(pIfTable, 0, needed);
  pIfTable->NumAdapters = static_cast<LONG>(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    IP_ADAPTER_INDEX_MAP& m = pIfTable->Adapter[i];
    m.Index = list[i].index;
    const std::string name = "\\DEVICE\\TCPIP_" + list[i].name;
    // Stops at 127 characters; the cleared block supplies the terminator. The unsigned cast keeps
    // bytes above 127 from being sign-extended.
    for (size_t c = 0; c < name.size() && c + 1 < MAX_ADAPTER_NAME; ++c)
      m.Name[c] = static_cast<unsigned char>(name[c]);
  }
  return ERROR_SUCCESS;
}

DWORD IpReleaseAddress(PIP_ADAPTER_INDEX_MAP AdapterInfo) {
  if (!AdapterInfo) return ERROR_INVALID_PARAMETER;
  return sim::TheMachine().Get<sim::Dhcp>().Release(AdapterInfo->Index);
}

DWORD IpRenewAddress(PIP_ADAPTER_INDEX_MAP AdapterInfo) {
  if (!AdapterInfo) return ERROR_INVALID_PARAMETER;
  return sim::TheMachine().Get<sim::Dhcp>().Renew(AdapterInfo->Index);
}
