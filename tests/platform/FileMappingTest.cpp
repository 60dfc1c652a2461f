// Page-file backed sections shared between the processes of one machine:
// names, access, views and how long a section lives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>

#include "platform/Win32.h"
#include "platform/sim/FileMappings.h"
#include "platform/testing/Host.h"
#include "tests/platform/SysFixture.h"

namespace {

// INVALID_HANDLE_VALUE in place of a file asks for a section backed by the page file. The default
// size of 4 bytes holds one LONG, which the tests on lifetime use as their content.
HANDLE Create(const char* name, DWORD size = 4, DWORD protect = PAGE_READWRITE) {
  return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, protect, 0, size, name);
}

TEST(FileMapping, ViewsOfOneSectionShareTheirBytesAcrossProcesses) {
  systest::Machine m;
  // Both processes are played by this one thread. The inner RunAs below takes over until its block
  // ends, and the different ids keep the views of the two apart.
  systest::RunAs first("User", true);
  first.process().id = 41;
  HANDLE a = Create("Shared", 8192);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // A length of 0 maps everything from the offset to the end of the section, so index 8191 is the
  // last valid byte of the 8192.
  auto* mine = static_cast<uint8_t*>(MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine[0], 0);  // a new section is zeroed
  EXPECT_EQ(mine[8191], 0);
  mine[100] = 7;

  {
    systest::RunAs second("User", true);
    second.process().id = 42;
    // Creating the same name opens the section; its size stays.
    HANDLE b = Create("Shared", 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The second creator asked for 4 bytes, yet its view reaches index 8191: the size is the one
    // set by the first creator.
    auto* theirs = static_cast<uint8_t*>(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);  // every view has its own address
    EXPECT_EQ(theirs[100], 7);
    theirs[8191] = 9;
    EXPECT_EQ(mine[8191], 9);
    // Another process's view is not this one's to unmap.
    EXPECT_FALSE(UnmapViewOfFile(mine));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));

    // The access of the handle limits its views. This one was opened for reading, so a writable
    // view is refused although the section itself is PAGE_READWRITE.
    HANDLE reader = OpenFileMappingA(FILE_MAP_READ, FALSE, "Shared");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    auto* read = static_cast<const uint8_t*>(MapViewOfFile(reader, FILE_MAP_READ, 0, 0, 4));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[0], 0);
    EXPECT_TRUE(UnmapViewOfFile(read));
    EXPECT_FALSE(UnmapViewOfFile(read));  // once only
    EXPECT_TRUE(UnmapViewOfFile(theirs));
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_TRUE(CloseHandle(b));
  }
  // The inner block has ended and the first process is current again, so the call that was refused
  // for the second process now succeeds.
  EXPECT_TRUE(UnmapViewOfFile(mine));
  EXPECT_TRUE(CloseHandle(a));
}

TEST(FileMapping, ASectionLivesWhileAHandleOrAViewIsOpen) {
  systest::Machine m;
  sim::FileMappings& sections = m->Get<sim::FileMappings>();
  HANDLE h = Create("Counted");
  ASSERT_NE(h, nullptr);
  auto* view = static_cast<LONG volatile*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  InterlockedIncrement(view);
  // The handle goes; the view keeps the section and its name.
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(sections.Exists("Counted"));
  // This handle and the view made from it also keep the section alive. Both are released before
  // the original view, so that one really is the last user of the section.
  HANDLE again = OpenFileMappingA(FILE_MAP_READ, FALSE, "Counted");
  ASSERT_NE(again, nullptr);
  auto* read = static_cast<const LONG*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*read, 1);
  EXPECT_TRUE(UnmapViewOfFile(read));
  EXPECT_TRUE(CloseHandle(again));
  // The last view goes: so do the section and its name.
  EXPECT_TRUE(UnmapViewOfFile(const_cast<LONG*>(view)));
  // The name disappears together with the last view, with no separate step to remove it.
  EXPECT_FALSE(sections.Exists("Counted"));
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "Counted"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A new section of the name starts from zero.
  h = Create("Counted");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  read = static_cast<const LONG*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(read, nullptr);
  // The old section held 1, so 0 shows that no bytes were carried over under the reused name.
  EXPECT_EQ(*read, 0);
  EXPECT_TRUE(UnmapViewOfFile(read));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(sections.ViewCount(), 0u);
}

struct BadRequest {
  const char* what;
  DWORD error;
};

TEST(FileMapping, RequestsItCannotServeAreRefusedWithTheirError) {
  systest::Machine m;
  // The event occupies a name that the first rows ask for as a section; kernel objects of
  // different kinds share one set of names.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "Taken");
  ASSERT_NE(event, nullptr);
  HANDLE ro = Create("ReadOnly", 4, PAGE_READONLY);
  ASSERT_NE(ro, nullptr);
  // 70000 bytes reach past 65536, the first aligned offset after 0, so the rows can try a valid
  // offset with too long a range.
  HANDLE rw = Create("Big", 70000);
  ASSERT_NE(rw, nullptr);
  HANDLE file = CreateFileA("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  int notAView = 0;
  // Each call returns true when its request was served, so false is expected in each row. Some
  // rows refer to the handles above, which therefore stay open until the loop is done.
  const struct {
    const char* what;
    std::function<bool()> call;
    DWORD error;
  } cases[] = {
      {"a name an event holds", [] { return Create("Taken") != nullptr; }, ERROR_INVALID_HANDLE},
      {"opening an event's name", [] { return OpenFileMappingA(FILE_MAP_READ, FALSE, "Taken") != nullptr; },
       ERROR_INVALID_HANDLE},
      {"size 0", [] { return Create("Empty", 0) != nullptr; }, ERROR_INVALID_PARAMETER},
      {"an execute protection", [] { return Create("Code", 4, 0x40) != nullptr; }, ERROR_INVALID_PARAMETER},
      {"a file-backed section",
       [&] { return CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 4, nullptr) != nullptr; },
       ERROR_NOT_SUPPORTED},
      {"no such name", [] { return OpenFileMappingA(FILE_MAP_READ, FALSE, "Nobody") != nullptr; },
       ERROR_FILE_NOT_FOUND},
      {"writing a read-only section", [&] { return MapViewOfFile(ro, FILE_MAP_WRITE, 0, 0, 0) != nullptr; },
       ERROR_ACCESS_DENIED},
      {"opening a read-only section for writing",
       [] { return OpenFileMappingA(FILE_MAP_WRITE, FALSE, "ReadOnly") != nullptr; }, ERROR_ACCESS_DENIED},
      {"an unaligned offset", [&] { return MapViewOfFile(rw, FILE_MAP_READ, 0, 4096, 4) != nullptr; },
       ERROR_MAPPED_ALIGNMENT},
      {"a range past the end", [&] { return MapViewOfFile(rw, FILE_MAP_READ, 0, 65536, 8192) != nullptr; },
       ERROR_ACCESS_DENIED},
      {"an offset past the end", [&] { return MapViewOfFile(ro, FILE_MAP_READ, 0, 65536, 0) != nullptr; },
       ERROR_ACCESS_DENIED},
      {"an event under a section's name",
       [] { return CreateEventA(nullptr, TRUE, FALSE, "ReadOnly") != nullptr; }, ERROR_INVALID_HANDLE},
      {"opening a section's name as an event",
       [] { return OpenEventA(EVENT_ALL_ACCESS, FALSE, "ReadOnly") != nullptr; }, ERROR_INVALID_HANDLE},
      {"a mutex under a section's name", [] { return CreateMutexA(nullptr, FALSE, "ReadOnly") != nullptr; },
       ERROR_INVALID_HANDLE},
      {"a semaphore under a section's name",
       [] { return CreateSemaphoreA(nullptr, 0, 1, "ReadOnly") != nullptr; }, ERROR_INVALID_HANDLE},
      {"a handle that is no section", [&] { return MapViewOfFile(event, FILE_MAP_READ, 0, 0, 0) != nullptr; },
       ERROR_INVALID_HANDLE},
      {"an address that is no view", [&] { return UnmapViewOfFile(&notAView) != FALSE; }, ERROR_INVALID_ADDRESS},
  };
  // A view must start at a multiple of 64 KB, so offset 4096 fails on alignment though it lies
  // inside the section. The range row fails on its end: 65536 + 8192 = 73728 is more than 70000.
  for (const auto& c : cases) {
    // Clearing the error first keeps the code left by one row from passing as the result of the
    // next.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // The tail of a section past 64 KB maps at its aligned offset.
  auto* tail = static_cast<uint8_t*>(MapViewOfFile(rw, FILE_MAP_WRITE, 0, 65536, 0));
  ASSERT_NE(tail, nullptr);
  // 70000 - 65536 leaves 4464 bytes in this view, so the last valid index is 4463.
  tail[70000 - 65536 - 1] = 1;
  EXPECT_TRUE(UnmapViewOfFile(tail));
  for (HANDLE h : {event, ro, rw, file}) CloseHandle(h);
}

TEST(FileMapping, AnEndingProcessLetsGoOfItsViewsAndHandles) {
  static std::atomic<LONG volatile*> g_view{nullptr};
  sim::RegisterProgram("Holder", [](const std::string&) {
    HANDLE h = Create("Held");
    auto* view = static_cast<LONG volatile*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
    InterlockedExchange(view, 5);
    g_view = view;
    // The sleep keeps the process alive with its view open, which gives the test time to look at
    // the section before the process ends.
    Sleep(100);
    return 0;  // ends with its handle and view open
  });
  kvtest::Host host;
  auto p = host.Start("Holder");
  host.RunUntilIdle();
  sim::FileMappings& sections = host.machine().Get<sim::FileMappings>();
  EXPECT_TRUE(sections.Exists("Held"));
  // Opened while Holder still runs. Later the section and its name would already be gone with the
  // last handle and view.
  HANDLE mine = OpenFileMappingA(FILE_MAP_READ, FALSE, "Held");
  ASSERT_NE(mine, nullptr);
  auto* read = static_cast<const LONG*>(MapViewOfFile(mine, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*read, 5);
  // One view is Holder's and one is this test's. The count drops to 1 when Holder ends, although
  // it did not unmap anything itself.
  EXPECT_EQ(sections.ViewCount(), 2u);
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(sections.ViewCount(), 1u);
  EXPECT_TRUE(sections.Exists("Held"));  // this test's handle and view still hold it
  EXPECT_TRUE(UnmapViewOfFile(read));
  EXPECT_TRUE(CloseHandle(mine));
  EXPECT_FALSE(sections.Exists("Held"));
}

}  // namespace
