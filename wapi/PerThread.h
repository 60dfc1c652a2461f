// A pointer per thread, kept in a TLS slot of the process rather than in the
// library's own thread-local storage: the library is loaded and unloaded at
// run time, and a slot taken from the process is given back when the library
// unloads (the slot object is destroyed with the library's other statics).
#pragma once

#include "platform/Win32.h"

namespace pellam {

template <typename T>
class PerThread {
 public:
  PerThread() = default;
  ~PerThread() {
    if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
  }
  PerThread(const PerThread&) = delete;
  PerThread& operator=(const PerThread&) = delete;

  // NULL on a thread that set nothing, and when the process had no slot left.
  T* Get() const { return index_ == TLS_OUT_OF_INDEXES ? nullptr : static_cast<T*>(TlsGetValue(index_)); }
  // False when the process had no slot left.
  bool Set(T* value) { return index_ != TLS_OUT_OF_INDEXES && TlsSetValue(index_, value); }

 private:
  DWORD index_ = TlsAlloc();
};

}  // namespace pellam
