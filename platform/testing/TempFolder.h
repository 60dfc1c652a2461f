// A fresh host folder for a simulated machine's disk and registry. Each call
// makes a new, empty folder with a name no other run can pick (mkdtemp), in
// $TMPDIR or else the system's temporary folder, so two test runs on one
// machine never share a machine's files.
#pragma once

#include <string>

namespace kvtest {

// Makes the folder and returns its path; throws std::runtime_error when it
// cannot be made.
std::string MakeTempFolder(const std::string& prefix = "kvhost");

}  // namespace kvtest
