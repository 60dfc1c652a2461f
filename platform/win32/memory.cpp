/*
 * Serves global, local and heap memory from one process-wide table guarded by a single mutex. The
 * Global and Local functions pass straight to shared helpers, while the Heap functions add a check
 * that the block belongs to the given heap. A fixed block is filed under its data address and a
 * moveable one under the address of a small slot, so a handle is looked up in the maps before its
 * memory is touched. Heap blocks sit among the fixed ones, told apart by their heap tag. Failures
 * are mostly reported through SetLastError.
 */
#include "platform/win32/memory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/sim/Memory.h"
#include "platform/win32/errors.h"

namespace {

// 268,435,456 bytes. The limit itself is still accepted, since both checks refuse only larger
// sizes.
constexpr SIZE_T kLargest = 256u * 1024 * 1024;

// size is what the caller asked for, capacity what was really allocated, and size never exceeds
// capacity. Shrinking lowers only size, so a block of 100 bytes cut to 40 can return to 80 at the
// same address.
struct Block {
  std::unique_ptr<uint8_t[]> data;
  SIZE_T size = 0;
  SIZE_T capacity = 0;
  bool moveable = false;
  // Counted for moveable blocks only; Lock and Unlock leave it at 0 for fixed ones.
  DWORD locks = 0;
  uintptr_t heap = 0;  // 0 for global and local memory
};

// Handles of moveable blocks are addresses of small slots of their own, so
// they never collide with a block's data address.
struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Block> fixed;      // data address -> block
  std::unordered_map<uintptr_t, Block> moveable;   // handle -> block
  // Owning the slot keeps its address allocated, and so unique, for as long as the handle lives.
  std::unordered_map<uintptr_t, std::unique_ptr<uint64_t>> handleSlots;
  std::unordered_map<uintptr_t, bool> heaps;       // created heaps
  uintptr_t processHeap = 0;
};

Table& T() {
  // Never destroyed: other static objects may free memory at exit.
  static Table* t = [] {
    auto* table = new Table;
    // The heap handle is merely the address of this allocation, which makes it unique; HeapDestroy
    // refuses it, so it stays valid.
    table->processHeap = reinterpret_cast<uintptr_t>(new uint64_t(0));
    table->heaps[table->processHeap] = true;
    return table;
  }();
  return *t;
}

// Expects a fresh block: its old data is dropped even when the allocation fails. Without `zero`
// the bytes are left uninitialised.
bool NewData(SIZE_T bytes, bool zero, Block* b) {
  if (bytes > kLargest) return false;
  // A request for 0 bytes still allocates one, so the block has an address of its own to be filed
  // under, while size stays 0.
  SIZE_T cap = bytes ? bytes : 1;
  b->data.reset(new (std::nothrow) uint8_t[cap]);
  if (!b->data) return false;
  if (zero) std::memset(b->data.get(), 0, cap);
  b->size = bytes;
  b->capacity = cap;
  return true;
}

void* Alloc(UINT flags, SIZE_T bytes, uintptr_t heap = 0) {
  Table& t = T();
  Block b;
  if (!NewData(bytes, (flags & GMEM_ZEROINIT) != 0, &b)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b.heap = heap;
  // Taken only now, so that allocating and clearing a large block does not hold up other threads.
  std::lock_guard<std::mutex> lock(t.mutex);
  if ((flags & GMEM_MOVEABLE) && heap == 0) {
    b.moveable = true;
    auto slot = std::make_unique<uint64_t>(0);
    uintptr_t h = reinterpret_cast<uintptr_t>(slot.get());
    t.handleSlots[h] = std::move(slot);
    t.moveable[h] = std::move(b);
    return reinterpret_cast<void*>(h);
  }
  // Read before the move, which empties b.data; the bytes themselves stay where they are.
  uintptr_t p = reinterpret_cast<uintptr_t>(b.data.get());
  t.fixed[p] = std::move(b);
  return reinterpret_cast<void*>(p);
}

// The block behind a global handle; null with ERROR_INVALID_HANDLE set when
// there is none.
Block* FindLocked(Table& t, void* h, bool* moveable) {
  auto key = reinterpret_cast<uintptr_t>(h);
  auto m = t.moveable.find(key);
  if (m != t.moveable.end()) {
    *moveable = true;
    return &m->second;
  }
  auto f = t.fixed.find(key);
  if (f != t.fixed.end() && f->second.heap == 0) {
    *moveable = false;
    return &f->second;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

void* Lock(void* h) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  bool moveable = false;
  Block* b = FindLocked(t, h, &moveable);
  if (!b) return nullptr;
  if (!moveable) return h;
  ++b->locks;
  return b->data.get();
}

// After two locks, the first call returns TRUE, the second FALSE with NO_ERROR, and a third FALSE
// with ERROR_NOT_LOCKED. FALSE alone therefore does not mean failure.
BOOL Unlock(void* h) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  bool moveable = false;
  Block* b = FindLocked(t, h, &moveable);
  if (!b) return FALSE;
  if (!moveable) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  if (b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->locks) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

// Null means success, also for a null handle; a refused handle is returned unchanged.
void* Free(void* h) {
  if (!h) return nullptr;
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto key = reinterpret_cast<uintptr_t>(h);
  if (t.moveable.erase(key)) {
    t.handleSlots.erase(key);
    return nullptr;
  }
  auto f = t.fixed.find(key);
  if (f != t.fixed.end() && f->second.heap == 0) {
    t.fixed.erase(f);
    return nullptr;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return h;
}

SIZE_T Size(void* h) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  bool moveable = false;
  Block* b = FindLocked(t, h, &moveable);
  if (!b) return 0;
  // The requested size, not the capacity. A 0-byte block also gives 0, but sets no error.
  return b->size;
}

// Gives `b` a new size, moving its data when `mayMove`.
bool Resize(Block* b, SIZE_T bytes, bool zero, bool mayMove) {
  if (bytes > kLargest) return false;
  if (bytes <= b->capacity) {
    // Growing from 40 to 80 within a capacity of 100 clears bytes 40 to 79, which may hold data
    // from before a shrink.
    if (zero && bytes > b->size) std::memset(b->data.get() + b->size, 0, bytes - b->size);
    b->size = bytes;
    return true;
  }
  if (!mayMove) return false;
  Block n;
  // Not zeroed here, because the kept bytes are copied over and only the tail needs clearing. On
  // failure `b` is still intact.
  if (!NewData(bytes, false, &n)) return false;
  std::memcpy(n.data.get(), b->data.get(), b->size);
  if (zero) std::memset(n.data.get() + b->size, 0, bytes - b->size);
  b->data = std::move(n.data);
  b->size = bytes;
  b->capacity = n.capacity;
  return true;
}

// Resizes the fixed block at `key` (lock held); the block is filed under its
// new address, or stays where it was when it cannot grow.
void* ResizeFixed(Table& t, uintptr_t key, SIZE_T bytes, bool zero, bool mayMove) {
  auto f = t.fixed.find(key);
  Block b = std::move(f->second);
  t.fixed.erase(f);
  if (!Resize(&b, bytes, zero, mayMove)) {
    // Filed under the old key again, so the caller's pointer stays good after a failure.
    t.fixed[key] = std::move(b);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  uintptr_t p = reinterpret_cast<uintptr_t>(b.data.get());
  t.fixed[p] = std::move(b);
  return reinterpret_cast<void*>(p);
}

void* ReAlloc(void* h, SIZE_T bytes, UINT flags) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto key = reinterpret_cast<uintptr_t>(h);
  bool zero = (flags & GMEM_ZEROINIT) != 0;
  if (flags & GMEM_MODIFY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto m = t.moveable.find(key);
  if (m != t.moveable.end()) {
    // May always move: the handle is the slot's address and does not change. A pointer from an
    // earlier Lock can go stale, though.
    if (!Resize(&m->second, bytes, zero, true)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    return h;
  }
  auto f = t.fixed.find(key);
  if (f == t.fixed.end() || f->second.heap != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Without GMEM_MOVEABLE the block can still grow up to its capacity.
  return ResizeFixed(t, key, bytes, zero, (flags & GMEM_MOVEABLE) != 0);
}

}  // namespace

namespace sim {
// Heap blocks are included through the fixed map; the heaps themselves are not.
size_t LiveMemoryBlocks() {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.fixed.size() + t.moveable.size();
}
}  // namespace sim

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return Alloc(uFlags, dwBytes); }
LPVOID GlobalLock(HGLOBAL hMem) { return Lock(hMem); }
BOOL GlobalUnlock(HGLOBAL hMem) { return Unlock(hMem); }
HGLOBAL GlobalFree(HGLOBAL hMem) { return Free(hMem); }
SIZE_T GlobalSize(HGLOBAL hMem) { return Size(hMem); }
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) { return ReAlloc(hMem, dwBytes, uFlags); }

HGLOBAL GlobalHandle(LPCVOID pMem) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto key = reinterpret_cast<uintptr_t>(pMem);
  auto f = t.fixed.find(key);
  if (f != t.fixed.end() && f->second.heap == 0) return const_cast<LPVOID>(pMem);
  // A linear scan, as moveable blocks are not indexed by data address. Only the start of a block
  // matches.
  for (auto& [h, b] : t.moveable)
    if (reinterpret_cast<uintptr_t>(b.data.get()) == key) return reinterpret_cast<HGLOBAL>(h);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// The LMEM_ flags used here have the same values as their GMEM_ counterparts, so they pass through
// untranslated.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) { return Alloc(uFlags, uBytes); }
LPVOID LocalLock(HLOCAL hMem) { return Lock(hMem); }
BOOL LocalUnlock(HLOCAL hMem) { return Unlock(hMem); }
HLOCAL LocalFree(HLOCAL hMem) { return Free(hMem); }
SIZE_T LocalSize(HLOCAL hMem) { return Size(hMem); }
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) { return ReAlloc(hMem, uBytes, uFlags); }

// Needs no lock, since processHeap is set once while the table is built.
HANDLE GetProcessHeap() { return reinterpret_cast<HANDLE>(T().processHeap); }

HANDLE HeapCreate(DWORD /*flOptions*/, SIZE_T /*dwInitialSize*/, SIZE_T /*dwMaximumSize*/) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto h = reinterpret_cast<uintptr_t>(new uint64_t(0));
  t.heaps[h] = true;
  return reinterpret_cast<HANDLE>(h);
}

BOOL HeapDestroy(HANDLE hHeap) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto key = reinterpret_cast<uintptr_t>(hHeap);
  if (!t.heaps.count(key) || key == t.processHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // erase returns the next iterator, which keeps the loop valid while it removes blocks.
  for (auto it = t.fixed.begin(); it != t.fixed.end();)
    it = it->second.heap == key ? t.fixed.erase(it) : std::next(it);
  t.heaps.erase(key);
  delete reinterpret_cast<uint64_t*>(key);
  return TRUE;
}

namespace {
Block* HeapBlock(Table& t, HANDLE heap, LPCVOID p) {
  auto f = t.fixed.find(reinterpret_cast<uintptr_t>(p));
  if (f == t.fixed.end() || f->second.heap != reinterpret_cast<uintptr_t>(heap)) return nullptr;
  return &f->second;
}
// Takes the mutex itself, so it must not be called with the lock held: std::mutex is not
// recursive.
bool KnownHeap(Table& t, HANDLE heap) {
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.heaps.count(reinterpret_cast<uintptr_t>(heap)) != 0;
}
}  // namespace

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (!KnownHeap(T(), hHeap)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return Alloc((dwFlags & HEAP_ZERO_MEMORY) ? GMEM_ZEROINIT : 0, dwBytes, reinterpret_cast<uintptr_t>(hHeap));
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto key = reinterpret_cast<uintptr_t>(lpMem);
  Block* b = HeapBlock(t, hHeap, lpMem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Moving is the default here, the reverse of ReAlloc for fixed blocks. The heap tag survives
  // because Resize replaces only data, size and capacity.
  return ResizeFixed(t, key, dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0, !(dwFlags & HEAP_REALLOC_IN_PLACE_ONLY));
}

BOOL HeapFree(HANDLE hHeap, DWORD /*dwFlags*/, LPVOID lpMem) {
  if (!lpMem) return TRUE;
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!HeapBlock(t, hHeap, lpMem)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.fixed.erase(reinterpret_cast<uintptr_t>(lpMem));
  return TRUE;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD /*dwFlags*/, LPCVOID lpMem) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  Block* b = HeapBlock(t, hHeap, lpMem);
  // -1 marks failure, as 0 is a valid size; no last error is set.
  return b ? b->size : static_cast<SIZE_T>(-1);
}
