// Initialisation on Windows XP, where the wireless zero-configuration
// service would fight the library over the adapter: it is stopped first,
// and a service that will not stop fails the initialisation.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/Services.h"
#include "platform/testing/Host.h"
#include "tests/wapi/WaiStation.h"

using namespace pellam;
using namespace wapitest;

namespace {

TEST(InitializeOnXp, TheZeroConfigurationServiceIsStoppedOrItsRefusalReported) {
  struct Row {
    const char* name;
    const char* system;
    const char* service;  // the WZCSVC section; empty: the machine's own
    uint32_t result;
    DWORD stateAfter;
  };
  const Row rows[] = {
      {"XP, running", "major=5\nminor=1\nbuild=2600\n", "", 0, SERVICE_STOPPED},
      {"XP, stop takes 3 s", "major=5\nminor=1\nbuild=2600\n", "pending=3000\n", 0, SERVICE_STOPPED},
      {"XP, already stopped", "major=5\nminor=1\nbuild=2600\n", "state=stopped\n", 0, SERVICE_STOPPED},
      {"XP, refuses to stop", "major=5\nminor=1\nbuild=2600\n", "stoppable=0\n", errStopWZCSVCFailure,
       SERVICE_RUNNING},
      {"Windows 2000, left alone", "major=5\nminor=0\nbuild=2195\n", "", 0, SERVICE_RUNNING},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string machine = std::string(kAdapterInForce) + "[os]\n" + row.system;
    if (*row.service)
      machine += std::string("[service]\nname=WZCSVC\nstart=auto\n") +
                 (std::string(row.service).find("state=") == std::string::npos ? "state=running\n" : "") + row.service;
    kvtest::Host host(machine);
    host.AttachAs("Corvina");
    auto& services = host.machine().Get<sim::Services>();
    ASSERT_TRUE(services.Get("WZCSVC").has_value());
    const bool stoppedBefore = std::string(row.service) == "state=stopped\n";
    EXPECT_EQ(services.Get("WZCSVC")->state, stoppedBefore ? DWORD(SERVICE_STOPPED) : DWORD(SERVICE_RUNNING));
    ASSERT_EQ(IsWAPIAdapterExist(), 0u);
    EXPECT_EQ(WAPIAPIInitialize(), row.result);
    EXPECT_EQ(services.Get("WZCSVC")->state, row.stateAfter);
    // The protocol driver's service was started before the zero
    // configuration was looked at.
    EXPECT_TRUE(services.IsRunning("PellamProtocol"));
    WAPIAPIUnInitialize();
  }
}

}  // namespace
