/*
 * Finds the named network on the air and hands it to the first adapter's WPS button.
 */
#include "platform/testing/WpsButton.h"

#include <algorithm>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Air.h"

namespace kvtest {

bool PressWpsButton(Host& host, const std::string& ssid) {
  auto adapter = host.machine().Get<sim::Adapters>().First();
  if (!adapter) return false;
  std::vector<sim::AirNetwork> networks = host.machine().Get<sim::Air>().Networks();
  // Networks of the same name without WPS are passed over; the first one that offers it is used.
  auto it = std::find_if(networks.begin(), networks.end(),
                         [&](const sim::AirNetwork& n) { return n.ssid == ssid && n.wps; });
  if (it == networks.end()) return false;
  adapter->WpsPressButton(*it);
  return true;
}

}  // namespace kvtest
