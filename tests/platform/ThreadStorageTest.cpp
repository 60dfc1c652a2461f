// TLS slots: per thread, NULL until set, and nothing of a slot's earlier
// owner seen once it is given out again.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"

namespace {

class ThreadStorageTest : public ::testing::Test {
 protected:
  kvtest::Host host;
};

struct SlotJob {
  DWORD slot;
  LPVOID seenFirst = reinterpret_cast<LPVOID>(1);
  LPVOID seenAfterSet = nullptr;
  int mine = 0;
};

DWORD WINAPI ReadSetRead(LPVOID p) {
  auto* job = static_cast<SlotJob*>(p);
  job->seenFirst = TlsGetValue(job->slot);
  TlsSetValue(job->slot, &job->mine);
  job->seenAfterSet = TlsGetValue(job->slot);
  return 0;
}

TEST_F(ThreadStorageTest, EachThreadSeesOnlyWhatItSet) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int here = 0;
  ASSERT_TRUE(TlsSetValue(slot, &here));

  SlotJob job{slot};
  HANDLE t = CreateThread(nullptr, 0, ReadSetRead, &job, 0, nullptr);
  ASSERT_NE(t, nullptr);
  host.RunFor(10);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  CloseHandle(t);

  EXPECT_EQ(job.seenFirst, nullptr);
  EXPECT_EQ(job.seenAfterSet, &job.mine);
  EXPECT_EQ(TlsGetValue(slot), &here);
  EXPECT_TRUE(TlsFree(slot));
}

TEST_F(ThreadStorageTest, AFreedSlotIsRefusedAndComesBackEmpty) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int value = 0;
  ASSERT_TRUE(TlsSetValue(slot, &value));
  ASSERT_TRUE(TlsFree(slot));

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(TlsSetValue(slot, &value));
  EXPECT_FALSE(TlsFree(slot));
  EXPECT_FALSE(TlsFree(TLS_OUT_OF_INDEXES));

  // The lowest free slot is given out first, so this is the same slot: the
  // value this thread left in it is gone.
  DWORD again = TlsAlloc();
  ASSERT_EQ(again, slot);
  SetLastError(ERROR_INVALID_PARAMETER);
  EXPECT_EQ(TlsGetValue(again), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(TlsFree(again));
}

TEST_F(ThreadStorageTest, AllSlotsTakenIsSaid) {
  std::vector<DWORD> taken;
  for (;;) {
    DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) break;
    taken.push_back(slot);
    ASSERT_LE(taken.size(), 1088u);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_GT(taken.size(), 1000u);  // all but those the process holds already
  for (DWORD slot : taken) EXPECT_TRUE(TlsFree(slot));
  DWORD slot = TlsAlloc();
  EXPECT_NE(slot, TLS_OUT_OF_INDEXES);
  TlsFree(slot);
}

}  // namespace
