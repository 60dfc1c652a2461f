// The shipped script that clicks through the main window's tabs: every
// click reaches a tab button inside the tab strip, and each tab leaves a
// picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "station/shell/CorvinaApp.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(kvtest::SourceRoot() + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TabsScript, ClicksThroughEveryTabAndTakesAPictureOfEach) {
  // The machine the run program builds: the shipped language file.
  kvtest::RegisterCorvina(&corvina::CorvinaMain);
  kvtest::Host host;
  kvtest::InstallCorvinaFiles(host, kvtest::DefaultCorvinaIni(), "");
  std::string script = ReadSource("scripts/tabs.script");
  ASSERT_FALSE(script.empty());
  // The pictures go to the test's own folder.
  const std::string folder = host.folder() + "/";
  for (size_t at; (at = script.find("build/release/")) != std::string::npos;)
    script.replace(at, std::string("build/release/").size(), folder);
  std::istringstream in(script);
  std::ostringstream out, err;
  ASSERT_EQ(kvtest::RunScript(host, in, out, err), 0) << err.str() << out.str();
  for (const char* tab : {"profile", "network", "advanced", "statistics", "wmm", "wps", "ccx", "about", "80211n"}) {
    const std::string png = folder + "tab-" + tab + ".png";
    EXPECT_TRUE(std::filesystem::exists(png)) << png;
    EXPECT_GT(std::filesystem::file_size(png), 1000u) << png;
  }
  // At the end the strip shows the 802.11n tab and the About tab.
  const std::string view = out.str().substr(out.str().rfind("--- view"));
  EXPECT_NE(view.find("[6251] button \"802.11n\""), std::string::npos) << view;
  EXPECT_NE(view.find("[6252] button \"About\""), std::string::npos) << view;
}

}  // namespace
