// Release and renewal of the adapter's DHCP address. Nothing in the station
// utility calls it; it is kept callable on its own.
#pragma once

#include <cstddef>

#include "platform/Win32.h"

namespace corvina {

// The IP helper's interface name of an adapter: "\DEVICE\TCPIP_" and its
// NetCfgInstanceId, cut to fit `outSize` (empty when the id is empty).
void AdapterInterfaceName(const char* instanceId, char* out, size_t outSize);

// Releases and then renews the address of the adapter whose class key is
// g_AdapterClassKey, when the adapter takes its address from DHCP; an
// adapter with a static address is left alone. Returns 1.
int RenewAdapterAddress();

}  // namespace corvina
