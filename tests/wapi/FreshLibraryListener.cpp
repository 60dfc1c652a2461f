// Each test stands for a process that has just loaded the library. The test
// program links the library's code once, so its state (one per loaded copy,
// as a DLL's globals are) is made new before every test, as a new process's
// copy would start: a test then passes or fails alone and in any order.
#include <gtest/gtest.h>

#include <new>

#include "wapi/Library.h"

namespace {

class FreshLibrary : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    pellam::Library& lib = pellam::Lib();
    lib.~Library();
    new (&lib) pellam::Library();
  }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLibrary);
  return true;
}();

}  // namespace
