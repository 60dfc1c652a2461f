// The framework's collections: typed arrays, lists and hash maps, and the
// named classes built from them (CStringArray, CPtrArray, CMapStringToPtr...).
//
// Guarantees: an index outside the array in GetAt/operator[]/ElementAt, or a
// null position in a list, throws std::out_of_range (which the message loop
// logs and survives) instead of reading outside the storage; SetAtGrow, InsertAt past the end and SetSize grow the array
// with value-initialised elements. RemoveAt/InsertAt with a count out of range
// are clamped. Maps iterate in hash-bucket order, like the framework's.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/AfxDefs.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

// Callers carry on to use the index right after this call, so it has to leave by throwing and
// can't return. The casts to long at the call sites affect only the reported numbers.
[[noreturn]] void AfxThrowInvalidIndex(const char* what, long index, long size);

// ARG_TYPE is what callers pass and TYPE is what is stored, and they may differ: CStringArray
// takes LPCSTR and stores CString. Storage is one vector, so growing the array can move the
// elements and invalidate references and pointers obtained earlier.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(v_.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return v_.empty(); }
  // Gives -1 for an empty array, so a loop running up to and including this bound does nothing.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // growBy is accepted for the framework's signature and ignored, since the vector picks its own
  // growth. A negative size counts as 0, and shrinking destroys the elements at the tail.
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    (void)growBy;
    v_.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
  }
  void FreeExtra() { v_.shrink_to_fit(); }
  void RemoveAll() { v_.clear(); }

  const TYPE& GetAt(INT_PTR i) const { return v_[Check(i)]; }
  TYPE& GetAt(INT_PTR i) { return v_[Check(i)]; }
  void SetAt(INT_PTR i, ARG_TYPE e) { v_[Check(i)] = e; }
  TYPE& ElementAt(INT_PTR i) { return v_[Check(i)]; }
  const TYPE& ElementAt(INT_PTR i) const { return v_[Check(i)]; }
  const TYPE& operator[](INT_PTR i) const { return v_[Check(i)]; }
  TYPE& operator[](INT_PTR i) { return v_[Check(i)]; }
  // Null for an empty array. Otherwise the pointer holds only until the next call that grows or
  // shrinks the storage.
  const TYPE* GetData() const { return v_.empty() ? nullptr : v_.data(); }
  TYPE* GetData() { return v_.empty() ? nullptr : v_.data(); }

  // Writes at i and grows only when needed. With 2 elements and i = 5 the array is resized to 6,
  // elements 2 to 4 stay value-initialised, and element 5 receives e.
  void SetAtGrow(INT_PTR i, ARG_TYPE e) {
    if (i < 0) AfxThrowInvalidIndex("CArray::SetAtGrow", static_cast<long>(i), static_cast<long>(GetSize()));
    TYPE copy = e;  // `e` may refer into the array, which may move
    if (static_cast<size_t>(i) >= v_.size()) v_.resize(static_cast<size_t>(i) + 1);
    v_[static_cast<size_t>(i)] = std::move(copy);
  }
  // Returns the index of the new element. The value is copied before push_back for the same reason
  // as in SetAtGrow.
  INT_PTR Add(ARG_TYPE e) {
    TYPE copy = e;
    v_.push_back(std::move(copy));
    return GetSize() - 1;
  }
  // Returns the old size, which is the index of the first appended element. Appending an array to
  // itself goes through a copy, because a vector can't insert a range of its own iterators.
  INT_PTR Append(const CArray& src) {
    INT_PTR old = GetSize();
    if (&src == this) {
      std::vector<TYPE> copy = v_;
      v_.insert(v_.end(), copy.begin(), copy.end());
    } else {
      v_.insert(v_.end(), src.v_.begin(), src.v_.end());
    }
    return old;
  }
  void Copy(const CArray& src) {
    if (&src != this) v_ = src.v_;
  }
  // Inserting at the current size appends. With 2 elements, i = 4 and count = 2, the array is
  // first padded to 4 and ends with 6, the copies being at 4 and 5. A count of zero or less does
  // nothing, but a negative index throws first.
  void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR count = 1) {
    if (i < 0) AfxThrowInvalidIndex("CArray::InsertAt", static_cast<long>(i), static_cast<long>(GetSize()));
    if (count <= 0) return;
    TYPE copy = e;
    if (static_cast<size_t>(i) > v_.size()) v_.resize(static_cast<size_t>(i));
    v_.insert(v_.begin() + i, static_cast<size_t>(count), copy);
  }
  // A null or empty source returns before the index is looked at. The copy lets an array be
  // inserted into itself.
  void InsertAt(INT_PTR start, const CArray* src) {
    if (!src || src->v_.empty()) return;
    if (start < 0) AfxThrowInvalidIndex("CArray::InsertAt", static_cast<long>(start), static_cast<long>(GetSize()));
    std::vector<TYPE> copy = src->v_;
    if (static_cast<size_t>(start) > v_.size()) v_.resize(static_cast<size_t>(start));
    v_.insert(v_.begin() + start, copy.begin(), copy.end());
  }
  // The index is checked before the count, so a bad index throws even when nothing would be
  // removed. With 5 elements, i = 3 and count = 10, end becomes 5 and only elements 3 and 4 go.
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    if (i < 0 || i >= GetSize())
      AfxThrowInvalidIndex("CArray::RemoveAt", static_cast<long>(i), static_cast<long>(GetSize()));
    if (count <= 0) return;
    INT_PTR end = i + count > GetSize() ? GetSize() : i + count;
    v_.erase(v_.begin() + i, v_.begin() + end);
  }

  // Not the framework's, but handy for range-for over an array.
  typename std::vector<TYPE>::iterator begin() { return v_.begin(); }
  typename std::vector<TYPE>::iterator end() { return v_.end(); }
  typename std::vector<TYPE>::const_iterator begin() const { return v_.begin(); }
  typename std::vector<TYPE>::const_iterator end() const { return v_.end(); }

 private:
  // The single bounds check behind GetAt, SetAt, ElementAt and operator[]. The comparison is done
  // on the signed value, so a negative index is caught before it turns into a huge size_t.
  size_t Check(INT_PTR i) const {
    if (i < 0 || i >= GetSize()) AfxThrowInvalidIndex("CArray", static_cast<long>(i), static_cast<long>(GetSize()));
    return static_cast<size_t>(i);
  }
  std::vector<TYPE> v_;
};

// Declaring an Add here hides the base class's Add, so the using line brings the LPCSTR overload
// back. Literals then take the base version and CString objects take the one below.
class CStringArray : public CArray<CString, LPCSTR> {
 public:
  using CArray<CString, LPCSTR>::Add;
  INT_PTR Add(const CString& s) { return CArray<CString, LPCSTR>::Add(s.GetString()); }
};
// Holds plain pointers: removing an element or destroying the array doesn't delete what it points
// to. The same goes for CObArray.
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CObArray : public CArray<CObject*, CObject*> {};

// Puts typed access over an array of untyped pointers. The methods hide the base versions and
// aren't virtual, so a call through a base reference gets the untyped ones. The casts don't check
// the real type at run time.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(INT_PTR i) const { return static_cast<TYPE>(BASE_CLASS::GetAt(i)); }
  // Returns the stored slot itself, so assigning through the non-const operator[] replaces the
  // pointer held in the array.
  TYPE& ElementAt(INT_PTR i) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(i)); }
  void SetAt(INT_PTR i, TYPE p) { BASE_CLASS::SetAt(i, p); }
  void SetAtGrow(INT_PTR i, TYPE p) { BASE_CLASS::SetAtGrow(i, p); }
  INT_PTR Add(TYPE p) { return BASE_CLASS::Add(p); }
  void InsertAt(INT_PTR i, TYPE p, INT_PTR count = 1) { BASE_CLASS::InsertAt(i, p, count); }
  TYPE operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return ElementAt(i); }
};

// ---- lists

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  // A POSITION handed to callers is the address of one of these nodes. It therefore stays valid
  // while other elements come and go, until its own node is removed.
  struct Node {
    Node* next = nullptr;
    Node* prev = nullptr;
    TYPE data{};
  };

 public:
  // blockSize is ignored, as each node is allocated by itself.
  explicit CList(INT_PTR blockSize = 10) { (void)blockSize; }
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  // Frees the nodes and the values in them. In a list of pointers, the objects pointed to remain
  // the caller's to delete.
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return count_; }
  INT_PTR GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  TYPE& GetHead() { return Need(head_)->data; }
  const TYPE& GetHead() const { return Need(head_)->data; }
  TYPE& GetTail() { return Need(tail_)->data; }
  const TYPE& GetTail() const { return Need(tail_)->data; }

  // The value is copied out first because Unlink deletes the node that holds it.
  TYPE RemoveHead() {
    Node* n = Need(head_);
    TYPE v = n->data;
    Unlink(n);
    return v;
  }
  TYPE RemoveTail() {
    Node* n = Need(tail_);
    TYPE v = n->data;
    Unlink(n);
    return v;
  }
  POSITION AddHead(ARG_TYPE e) { return InsertBefore(Pos(head_), e); }
  POSITION AddTail(ARG_TYPE e) { return InsertAfter(Pos(tail_), e); }
  // Takes a copy of the other list before adding. If a list were appended to itself while being
  // walked, each added node would extend the walk and it would not end.
  void AddTail(CList* other) {
    if (!other) return;
    std::vector<TYPE> copy;
    for (Node* n = other->head_; n; n = n->next) copy.push_back(n->data);
    for (auto& v : copy) AddTail(v);
  }
  void RemoveAll() {
    while (head_) Unlink(head_);
  }

  POSITION GetHeadPosition() const { return Pos(head_); }
  POSITION GetTailPosition() const { return Pos(tail_); }
  // Returns the element at pos and moves pos on, leaving it null after the last one, so callers
  // loop while pos is non-null. Since pos has already moved, an element whose position was saved
  // beforehand can be removed inside the loop.
  TYPE& GetNext(POSITION& pos) {
    Node* n = Need(Nd(pos));
    pos = Pos(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    Node* n = Need(Nd(pos));
    pos = Pos(n->next);
    return n->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    Node* n = Need(Nd(pos));
    pos = Pos(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return Need(Nd(pos))->data; }
  const TYPE& GetAt(POSITION pos) const { return Need(Nd(pos))->data; }
  void SetAt(POSITION pos, ARG_TYPE e) { Need(Nd(pos))->data = e; }
  void RemoveAt(POSITION pos) { Unlink(Need(Nd(pos))); }

  // A null position means the head of the list, which is also how AddHead works on an empty list.
  // With no nodes at all, the new one becomes both head and tail.
  POSITION InsertBefore(POSITION pos, ARG_TYPE e) {
    Node* at = Nd(pos);
    Node* n = new Node;
    n->data = e;
    if (!at) at = head_;
    if (!at) {
      head_ = tail_ = n;
    } else {
      n->next = at;
      n->prev = at->prev;
      if (at->prev)
        at->prev->next = n;
      else
        head_ = n;
      at->prev = n;
    }
    ++count_;
    return Pos(n);
  }
  // Mirror image of InsertBefore: a null position means the tail.
  POSITION InsertAfter(POSITION pos, ARG_TYPE e) {
    Node* at = Nd(pos);
    Node* n = new Node;
    n->data = e;
    if (!at) at = tail_;
    if (!at) {
      head_ = tail_ = n;
    } else {
      n->prev = at;
      n->next = at->next;
      if (at->next)
        at->next->prev = n;
      else
        tail_ = n;
      at->next = n;
    }
    ++count_;
    return Pos(n);
  }
  // The search starts after the given position, not at it, so passing the last result back finds
  // the next match. Null starts at the head, and a null result means no match.
  POSITION Find(ARG_TYPE e, POSITION after = nullptr) const {
    Node* n = after ? Nd(after)->next : head_;
    for (; n; n = n->next)
      if (n->data == e) return Pos(n);
    return nullptr;
  }
  // Walks from the head, so the cost grows with the index. An index out of range gives null here
  // and doesn't throw.
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return Pos(n);
  }

 private:
  static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* Nd(POSITION p) { return reinterpret_cast<Node*>(p); }
  static Node* Need(Node* n) {
    if (!n) AfxThrowInvalidIndex("CList: empty list or null position", -1, 0);
    return n;
  }
  // Expects a node of this list; membership isn't checked. A missing neighbour means the node was
  // at an end, so head_ or tail_ moves instead, and removing the only node leaves both null.
  void Unlink(Node* n) {
    if (n->prev)
      n->prev->next = n->next;
    else
      head_ = n->next;
    if (n->next)
      n->next->prev = n->prev;
    else
      tail_ = n->prev;
    delete n;
    --count_;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  INT_PTR count_ = 0;
};

class CPtrList : public CList<void*, void*> {
 public:
  explicit CPtrList(INT_PTR blockSize = 10) : CList<void*, void*>(blockSize) {}
};
class CStringList : public CList<CString, LPCSTR> {
 public:
  explicit CStringList(INT_PTR blockSize = 10) : CList<CString, LPCSTR>(blockSize) {}
};
class CObList : public CList<CObject*, CObject*> {};

// Typed results over a list of untyped pointers. GetHead, GetNext and the others return the
// pointer by value, so an element is replaced through SetAt and not by assigning to the result.
// Adding is inherited and takes the base's pointer type.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
  TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
  TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
  TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
  TYPE GetNext(POSITION& pos) { return static_cast<TYPE>(BASE_CLASS::GetNext(pos)); }
  TYPE GetPrev(POSITION& pos) { return static_cast<TYPE>(BASE_CLASS::GetPrev(pos)); }
  TYPE GetAt(POSITION pos) { return static_cast<TYPE>(BASE_CLASS::GetAt(pos)); }
};

// ---- maps

template <class KEY>
inline UINT HashKey(const KEY& key) {
  if constexpr (std::is_pointer_v<KEY>) {
    // Aligned addresses tend to end in zero bits, which would crowd the entries into few buckets,
    // so the low four bits are dropped: 0x1230 hashes to 0x123.
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  } else {
    // Folds the upper half into the lower so that 64-bit keys differing only at the top still
    // differ: 0x100000002 gives 2 ^ 1 = 3.
    return static_cast<UINT>(static_cast<uint64_t>(key) ^ (static_cast<uint64_t>(key) >> 32));
  }
}
// Hashes the text and not the address, as h * 33 + c with unsigned wraparound. "ab" gives 97 * 33
// + 98 = 3299, which is bucket 1 of 17. Null hashes to 0, as an empty string does. The unsigned
// char cast keeps the result the same whether or not char is signed.
inline UINT HashKey(LPCSTR key) {
  UINT h = 0;
  if (key)
    while (*key) h = (h << 5) + h + static_cast<unsigned char>(*key++);
  return h;
}
// Must agree with the LPCSTR version, so that a key hashes alike in either form.
inline UINT HashKey(const CString& key) { return HashKey(key.GetString()); }

namespace afxdetail {
template <class K, class A>
bool KeyEquals(const K& a, const A& b) {
  return a == b;
}
inline bool KeyEquals(const CString& a, LPCSTR b) { return a == b; }
}  // namespace afxdetail

// A hash table with chained buckets. The table is allocated at the first insertion and isn't
// enlarged as entries are added, so chains lengthen when the count goes far beyond the number of
// buckets.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  struct Assoc {
    Assoc* next = nullptr;
    // The bucket number, already reduced by the table size, and not the full hash. GetNextAssoc
    // uses it to know where to resume.
    UINT hash = 0;
    KEY key{};
    VALUE value{};
  };

 public:
  using ValueType = VALUE;
  explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return count_; }
  INT_PTR GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }
  UINT GetHashTableSize() const { return tableSize_; }
  void InitHashTable(UINT size, BOOL = TRUE) {
    if (count_ == 0 && size > 0) tableSize_ = size;
  }

  // On a miss, value is left as the caller had it.
  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    Assoc* a = Find(key);
    if (!a) return FALSE;
    value = a->value;
    return TRUE;
  }
  // Inserts a value-initialised entry when the key is absent, so even reading through it can
  // enlarge the map; Lookup does not. The reference stays valid until that entry is removed,
  // because entries don't move.
  VALUE& operator[](ARG_KEY key) {
    Assoc* a = Find(key);
    if (a) return a->value;
    if (table_.empty()) table_.assign(tableSize_, nullptr);
    a = new Assoc;
    a->hash = HashKey(key) % tableSize_;
    a->key = key;
    a->next = table_[a->hash];
    table_[a->hash] = a;
    ++count_;
    return a->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    if (table_.empty()) return FALSE;
    // link is the address of the pointer that leads to the current entry, either the bucket slot
    // or the previous entry's next. Removing the first entry of a chain thus needs no special
    // case.
    Assoc** link = &table_[HashKey(key) % tableSize_];
    for (Assoc* a = *link; a; link = &a->next, a = a->next) {
      if (afxdetail::KeyEquals(a->key, key)) {
        *link = a->next;
        delete a;
        --count_;
        return TRUE;
      }
    }
    return FALSE;
  }
  // Deletes the entries but not objects that stored pointers refer to. The bucket table goes too
  // and is allocated again by the next insertion.
  void RemoveAll() {
    for (auto& head : table_) {
      while (head) {
        Assoc* n = head->next;
        delete head;
        head = n;
      }
    }
    table_.clear();
    count_ = 0;
  }
  // Returns a marker instead of the first entry; GetNextAssoc finds that entry when it sees the
  // marker. Null means the map is empty.
  POSITION GetStartPosition() const { return count_ == 0 ? nullptr : BEFORE_START_POSITION; }
  // Hands out one entry and already looks up the following one, so pos becomes null together with
  // the last entry. The entry just returned may be removed before the next call, since pos no
  // longer refers to it.
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    Assoc* a = reinterpret_cast<Assoc*>(pos);
    if (pos == nullptr) AfxThrowInvalidIndex("CMap::GetNextAssoc past the end", -1, static_cast<long>(count_));
    if (pos == BEFORE_START_POSITION) {
      a = nullptr;
      for (size_t b = 0; b < table_.size() && !a; ++b) a = table_[b];
    }
    key = a->key;
    value = a->value;
    Assoc* next = a->next;
    // At the end of a chain, the scan goes on in the later buckets: after the last entry of bucket
    // 3 in a table of 17, buckets 4 to 16 are tried.
    for (size_t b = a->hash + 1; !next && b < table_.size(); ++b) next = table_[b];
    pos = reinterpret_cast<POSITION>(next);
  }

 private:
  Assoc* Find(ARG_KEY key) const {
    if (table_.empty()) return nullptr;
    for (Assoc* a = table_[HashKey(key) % tableSize_]; a; a = a->next)
      if (afxdetail::KeyEquals(a->key, key)) return a;
    return nullptr;
  }

  std::vector<Assoc*> table_;
  UINT tableSize_ = 17;
  INT_PTR count_ = 0;
};

// The string-keyed maps store each key as a CString of their own, while lookups take a plain
// LPCSTR.
class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR> {};
class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {};
class CMapStringToOb : public CMap<CString, LPCSTR, CObject*, CObject*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {};

// Typed Lookup and SetAt over a map of untyped pointers. operator[] and GetNextAssoc are inherited
// and still deal in the base's value type.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  BOOL Lookup(KEY key, VALUE& value) const {
    // A VALUE& can't bind to the base's reference parameter, so the result goes through a
    // temporary of the base's type and is cast only on success.
    typename BASE_CLASS::ValueType v{};
    BOOL ok = BASE_CLASS::Lookup(key, v);
    if (ok) value = static_cast<VALUE>(v);
    return ok;
  }
  void SetAt(KEY key, VALUE v) { BASE_CLASS::SetAt(key, v); }
};
