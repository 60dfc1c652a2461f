/*
 * Pins down how the framework's arrays, lists and maps behave at their edges: growth, clamped
 * counts, bad indexes, missing keys and iteration by POSITION. Each test builds its own
 * containers, so none depends on another.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "platform/Afx.h"

namespace {

struct Rec {
  int a = 0;
  char b[4] = {};
};

TEST(AfxCollections, ArrayInsertRemoveAndGrow) {
  CArray<int, int> a;
  for (int i = 0; i < 5; ++i) a.Add(i);
  // Gives 0 1 99 99 2 3 4. Removing three from index 1 leaves 0 2 3 4, and the clamped removal
  // leaves 0 2 3. SetAtGrow(6, 7) then fills indexes 3 to 5 with zeros.
  a.InsertAt(2, 99, 2);
  EXPECT_EQ(a.GetSize(), 7);
  EXPECT_EQ(a[2], 99);
  EXPECT_EQ(a[4], 2);
  a.RemoveAt(1, 3);
  EXPECT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[1], 2);
  a.RemoveAt(3, 100);  // count past the end is clamped
  EXPECT_EQ(a.GetSize(), 3);
  a.SetAtGrow(6, 7);
  EXPECT_EQ(a.GetSize(), 7);
  EXPECT_EQ(a[5], 0);
  a.SetSize(2);
  EXPECT_EQ(a.GetUpperBound(), 1);
}

TEST(AfxCollections, ArrayIndexOutsideThrowsInsteadOfReading) {
  CArray<Rec, Rec&> a;
  Rec r;
  r.a = 3;
  a.Add(r);
  EXPECT_EQ(a.ElementAt(0).a, 3);
  EXPECT_THROW(a.GetAt(1), std::out_of_range);
  EXPECT_THROW(a[-1], std::out_of_range);
  EXPECT_THROW(a.RemoveAt(5), std::out_of_range);
}

TEST(AfxCollections, AddOfOwnElementSurvivesReallocation) {
  CStringArray s;
  s.Add("first");
  // s[0] refers into the array's own storage, so Add must still have the text when growing moves
  // the elements.
  for (int i = 0; i < 40; ++i) s.Add(s[0]);
  EXPECT_STREQ(s[40], "first");
  CTypedPtrArray<CPtrArray, Rec*> p;
  Rec r;
  p.Add(&r);
  EXPECT_EQ(p[0], &r);
}

TEST(AfxCollections, ListPositions) {
  CStringList l;
  l.AddTail("b");
  l.AddHead("a");
  POSITION c = l.AddTail("c");
  l.InsertBefore(c, "bb");
  std::string all;
  // GetNext returns the current element and moves p on; p becomes null after the last one, which
  // ends the loop.
  for (POSITION p = l.GetHeadPosition(); p;) all += l.GetNext(p).GetString();
  EXPECT_EQ(all, "abbbc");
  EXPECT_NE(l.Find("bb"), nullptr);
  l.RemoveAt(l.Find("bb"));
  EXPECT_EQ(l.GetCount(), 3);
  EXPECT_STREQ(l.RemoveTail(), "c");
  EXPECT_STREQ(l.GetAt(l.FindIndex(1)), "b");
  EXPECT_EQ(l.FindIndex(5), nullptr);
  CPtrList empty;
  EXPECT_THROW(empty.GetHead(), std::out_of_range);
}

TEST(AfxCollections, MapsLookUpIterateAndRemove) {
  CMap<int, int, CString, LPCSTR> m;
  for (int i = 0; i < 40; ++i) {
    CString v;
    v.Format("v%d", i);
    m.SetAt(i, v);
  }
  m[7] = "seven";
  CString out;
  ASSERT_TRUE(m.Lookup(7, out));
  EXPECT_STREQ(out, "seven");
  EXPECT_FALSE(m.Lookup(40, out));
  EXPECT_TRUE(m.RemoveKey(3));
  EXPECT_FALSE(m.RemoveKey(3));
  // The map's iteration order is not relied on, so the pairs are gathered by key. Forty entries
  // less key 3 make 39, as m[7] replaced a value.
  std::map<int, std::string> seen;
  for (POSITION p = m.GetStartPosition(); p;) {
    int k;
    CString v;
    m.GetNextAssoc(p, k, v);
    seen[k] = v.GetString();
  }
  EXPECT_EQ(seen.size(), 39u);
  EXPECT_EQ(seen[39], "v39");

  CMapStringToString s;
  s.SetAt("IDS_OK", "OK");
  CString t;
  EXPECT_TRUE(s.Lookup("IDS_OK", t));
  EXPECT_FALSE(s.Lookup("ids_ok", t));  // keys are case-sensitive
  CMapStringToPtr sp;
  EXPECT_EQ(sp.GetStartPosition(), nullptr);
}

}  // namespace
