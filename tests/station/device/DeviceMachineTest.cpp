// The device layer's machines live in folders of their own, so that two runs
// of the suite on one host never meet in each other's disks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DeviceMachine.h"
#include "platform/sim/Machine.h"

namespace {

TEST(DeviceMachine, EachMachineHasAFolderNoOtherRunShares) {
  std::string first;
  {
    devtest::DeviceMachine m(devtest::kOneAdapter);
    first = sim::TheMachine().folder();
    EXPECT_TRUE(std::filesystem::is_directory(first));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(first).parent_path(),
                                            std::filesystem::temp_directory_path()));
  }
  EXPECT_FALSE(std::filesystem::exists(first));
  // The same test built again, as another run of it would: a folder of its own.
  devtest::DeviceMachine again(devtest::kOneAdapter);
  EXPECT_NE(sim::TheMachine().folder(), first);
}

}  // namespace
