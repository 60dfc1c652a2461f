// Per-process data: where a program keeps its globals.
//
// On Windows every process has its own copy of its program's globals, each
// starting from its initial value, and two processes never share them. The
// suite's programs run side by side in one host, so a program keeps its
// mutable globals in records: AfxProcessLocal<T>() is the calling process's
// instance of record T, made with T's member initialisers on its first use in
// that process and destroyed with the process. A record names the program
// whose globals it holds (`static constexpr char kProgram[]`).
//
// Every thread of a process (its UI thread, the threads it creates, a
// callback the system makes on its behalf) reaches the same instance. A
// thread of no process (a test's own thread) reaches the instance of the
// earliest-started running process of T's program that has used its globals;
// with none running, one instance kept by the machine (or, without a
// machine, by the host).
//
// A global keeps its name and use through an accessor and a macro, so that
// `g_x = 1`, `&g_x`, `g_x[i]`, `sizeof(g_x)` and `corvina::g_x` read as
// before:
//
//   struct ShellGlobals { static constexpr char kProgram[] = "Corvina"; int g_bExiting_ = 0; };
//   AFX_PROCESS_GLOBAL(ShellGlobals, g_bExiting)
//   #define g_bExiting g_bExiting_()
#pragma once

struct AFX_PROCESS_LOCAL_TYPE {
  int slot;
  const char* program;
  void* (*make)();
  void (*destroy)(void*);
};

// The calling thread's instance of a record type (see above).
void* AfxGetProcessLocal(const AFX_PROCESS_LOCAL_TYPE& type);
int AfxNewProcessLocalSlot();

template <class T>
T& AfxProcessLocal() {
  static const AFX_PROCESS_LOCAL_TYPE type{AfxNewProcessLocalSlot(), T::kProgram,
                                           []() -> void* { return new T(); },
                                           [](void* p) { delete static_cast<T*>(p); }};
  return *static_cast<T*>(AfxGetProcessLocal(type));
}

// The accessor `name_()` of the global `name`, kept as member `name_` of
// `Record`.
#define AFX_PROCESS_GLOBAL(Record, name) \
  inline auto& name##_() { return ::AfxProcessLocal<Record>().name##_; }
