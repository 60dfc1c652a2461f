// The library counts, in the shared section "WAPIProtocol", the processes of
// the machine that have it loaded: each load by a process raises the count
// once, each process's last free or its end lowers it.
#include <gtest/gtest.h>

#include <string>

#include "platform/Win32.h"
#include "platform/sim/FileMappings.h"
#include "platform/sim/Kernel.h"
#include "platform/testing/Host.h"

namespace {

const char kLibrary[] = "C:\\Program Files\\Korvel\\Pellam.dll";

// A program that only runs its message loop, so the test can act in it.
int IdleProgram(const std::string&) {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

class LoadCounter : public ::testing::Test {
 protected:
  void SetUp() override { sim::RegisterProgram("Holder", IdleProgram, "C:\\Program Files\\Korvel\\Holder.exe"); }

  HMODULE Load(const kvtest::ProcessRef& p) {
    HMODULE h = nullptr;
    host.RunOn(p, [&] { h = LoadLibraryA(kLibrary); });
    return h;
  }
  bool Free(const kvtest::ProcessRef& p, HMODULE h) {
    BOOL ok = FALSE;
    host.RunOn(p, [&] { ok = FreeLibrary(h); });
    return ok != FALSE;
  }
  void* Export(const kvtest::ProcessRef& p, HMODULE h, const char* name) {
    void* a = nullptr;
    host.RunOn(p, [&] { a = reinterpret_cast<void*>(GetProcAddress(h, name)); });
    return a;
  }

  kvtest::Host host;
};

TEST_F(LoadCounter, CountsEachProcessOnceFromItsLoadToItsFreeOrItsEnd) {
  auto first = host.Start("Holder");
  auto second = host.Start("Holder");
  host.RunUntilIdle();
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "WAPIProtocol"), nullptr);  // no load yet

  HMODULE inFirst = Load(first);
  ASSERT_NE(inFirst, nullptr);
  // The test keeps a view of its own, so it can still read the count when no
  // process holds the library.
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, "WAPIProtocol");
  ASSERT_NE(section, nullptr);
  auto* count = static_cast<const LONG volatile*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, sizeof(LONG)));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(*count, 1);
  // A second load by the same process only counts a reference.
  EXPECT_EQ(Load(first), inFirst);
  EXPECT_EQ(*count, 1);

  HMODULE inSecond = Load(second);
  ASSERT_NE(inSecond, nullptr);
  EXPECT_EQ(*count, 2);
  // Each process has its own copy of the library's data.
  void* dataInFirst = Export(first, inFirst, "WAPIAdapterInfo");
  void* dataInSecond = Export(second, inSecond, "WAPIAdapterInfo");
  ASSERT_NE(dataInFirst, nullptr);
  ASSERT_NE(dataInSecond, nullptr);
  EXPECT_NE(dataInFirst, dataInSecond);

  EXPECT_TRUE(Free(first, inFirst));
  EXPECT_EQ(*count, 2);  // one reference left
  EXPECT_TRUE(Free(first, inFirst));
  EXPECT_EQ(*count, 1);

  // The second process ends without freeing the library: its end does.
  host.RunOn(second, [] { PostQuitMessage(0); });
  ASSERT_TRUE(host.WaitForExit(second, 1000));
  EXPECT_EQ(*count, 0);

  // Loaded again after both let go, the count starts from the section's.
  HMODULE again = Load(first);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*count, 1);
  EXPECT_TRUE(Free(first, again));
  EXPECT_EQ(*count, 0);

  EXPECT_TRUE(UnmapViewOfFile(const_cast<LONG*>(count)));
  EXPECT_TRUE(CloseHandle(section));
  // With no view and no handle left, the section is gone.
  EXPECT_FALSE(host.machine().Get<sim::FileMappings>().Exists("WAPIProtocol"));
}

TEST_F(LoadCounter, TheLoadFailsWhenTheSectionCannotBeMade) {
  auto p = host.Start("Holder");
  host.RunUntilIdle();
  // An event holds the name, so no section can be created under it.
  HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE, "WAPIProtocol");
  ASSERT_NE(squatter, nullptr);
  DWORD error = 0;
  HMODULE h = nullptr;
  host.RunOn(p, [&] {
    h = LoadLibraryA(kLibrary);
    error = GetLastError();
  });
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(host.machine().Get<sim::FileMappings>().ViewCount(), 0u);

  // Once the name is free the library loads.
  CloseHandle(squatter);
  h = Load(p);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(host.machine().Get<sim::FileMappings>().Exists("WAPIProtocol"));
  EXPECT_TRUE(Free(p, h));
  EXPECT_FALSE(host.machine().Get<sim::FileMappings>().Exists("WAPIProtocol"));
}

}  // namespace
