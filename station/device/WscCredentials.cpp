#include "station/device/WscCredentials.h"

namespace corvina {

}  // namespace corvina
