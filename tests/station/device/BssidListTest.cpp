// Walking a scan list whose entries carry their own lengths: whole lists,
// and damaged ones that must never be read past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "station/device/BssidList.h"

using corvina::BssidListEntries;
using corvina::kBssidExHeaderSize;

namespace {

// A list of `count` items whose entries have the given lengths.
std::vector<BYTE> List(ULONG count, const std::vector<ULONG>& lengths, size_t extra = 0) {
  std::vector<BYTE> out(4);
  std::memcpy(out.data(), &count, 4);
  for (ULONG length : lengths) {
    const size_t at = out.size();
    out.resize(at + (length < 4 ? 4 : length));
    std::memcpy(out.data() + at, &length, 4);
  }
  out.resize(out.size() + extra);
  return out;
}

}  // namespace

TEST(BssidList, EntriesStopAtTheCountOrAtALengthThatCannotBeRight) {
  const ULONG h = kBssidExHeaderSize;
  struct Case {
    const char* name;
    std::vector<BYTE> list;
    std::vector<std::pair<size_t, ULONG>> entries;
  };
  std::vector<BYTE> pastEnd = List(2, {h + 8, h});
  const ULONG tooLong = h + 100;
  std::memcpy(pastEnd.data() + 4 + h + 8, &tooLong, 4);
  const Case cases[] = {
      {"two entries", List(2, {h + 8, h}), {{4, h + 8}, {4 + h + 8, h}}},
      {"count below the entries", List(1, {h, h}), {{4, h}}},
      {"count above the entries", List(5, {h}, 2), {{4, h}}},
      {"entry shorter than its fixed part", List(2, {h, 8}), {{4, h}}},
      {"entry past the buffer's end", pastEnd, {{4, h + 8}}},
      {"empty list", List(0, {}), {}},
      {"no room for the count", std::vector<BYTE>(3, 0), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BssidListEntries(c.list.data(), c.list.size()), c.entries) << c.name;
  EXPECT_TRUE(BssidListEntries(nullptr, 100).empty());
}
