// Memory sections of the simulated machine (CreateFileMappingA and its
// companions, platform/win32/filemapping.h): page-file backed sections,
// named or not, shared by every simulated process of the machine.
//
// A section's memory is a host memory file; each view maps it afresh, so two
// views of one section see the same bytes at different addresses, and a
// read-only view is read-only in fact. A section lives while a handle to it or
// a view of it is open; a named section's name is free again once it is gone.
// Views belong to the simulated process that mapped them; when a process ends
// its views stop holding their sections (their memory stays readable, as a
// library may still be told of the end afterwards).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sim/Handles.h"
#include "platform/sim/Machine.h"

namespace sim {

class FileMappings : public Component {
 public:
  explicit FileMappings(Machine& m);
  ~FileMappings() override;

  struct Section;
  // What a handle names: the section and what the handle may map.
  class SectionHandle : public KernelObject {
   public:
    SectionHandle(std::shared_ptr<Section> s, bool write) : section(std::move(s)), writable(write) {}
    std::shared_ptr<Section> section;
    bool writable;
  };

  // ---- For the Win32-shaped functions; each returns ERROR_SUCCESS or the
  // error to set.
  // `size` 0 or above 1 GB is refused (ERROR_INVALID_PARAMETER). An existing
  // name opens that section (*existed = true, its size stays); a name held by
  // an event, mutex or semaphore gives ERROR_INVALID_HANDLE (and the kernel
  // refuses those a section's name the same way).
  DWORD Create(const std::string& name, uint64_t size, bool writable, std::shared_ptr<SectionHandle>* out,
               bool* existed);
  // ERROR_FILE_NOT_FOUND when no section has the name.
  DWORD Open(const std::string& name, bool writable, std::shared_ptr<SectionHandle>* out);
  // `offset` must be a multiple of 64 KB; `length` 0 maps the rest.
  DWORD Map(const std::shared_ptr<SectionHandle>& h, bool write, uint64_t offset, uint64_t length, void** view);
  // ERROR_INVALID_ADDRESS unless `view` is a view's base address in the
  // calling process.
  DWORD Unmap(const void* view);

  // ---- For tests.
  bool Exists(const std::string& name);
  size_t ViewCount();

 private:
  struct View {
    std::shared_ptr<Section> section;
    uint32_t process;
    size_t length;
  };
  void DropProcess(uint32_t processId);

  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<Section>> named_;
  std::map<uintptr_t, View> views_;
  std::shared_ptr<FileMappings*> alive_ = std::make_shared<FileMappings*>(this);
};

}  // namespace sim
