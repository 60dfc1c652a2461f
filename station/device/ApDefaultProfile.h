// The soft-AP utility's default values under the class key's `ApDefault`
// subkey: created with a fixed set of defaults at every station start-up when
// it is missing; an existing subkey is left exactly as it is.
#pragma once

#include "station/device/RegistryProxy.h"

namespace corvina {

// Returns 1 (also when the key existed or could not be created).
int WriteApDefaultProfile(CRegistryProxy& proxy);

}  // namespace corvina
