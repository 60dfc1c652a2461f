/*
 * Builds a name pattern under the temporary folder and lets mkdtemp create the folder.
 */
#include "platform/testing/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace kvtest {

std::string MakeTempFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp overwrites the six X in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a host folder under " + pattern);
  return buf.data();
}

}  // namespace kvtest
