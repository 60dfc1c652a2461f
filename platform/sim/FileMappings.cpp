/*
 * Implements named and unnamed memory sections on top of memfd_create and mmap. Create and Open
 * give out handles that share a Section, Map records each view with the process that made it, and
 * Unmap or the end of that process drops the record. Handles and views own the Section through
 * shared pointers, while named_ holds only weak ones, so a name never keeps memory alive. mutex_
 * guards both maps; the kernel's lock is taken only when mutex_ is not held.
 */
#include "platform/sim/FileMappings.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "platform/sim/Kernel.h"
#include "platform/sim/Process.h"
#include "platform/win32/filemapping.h"

namespace sim {

namespace {
constexpr uint64_t kGranularity = 64 * 1024;
constexpr uint64_t kLargest = uint64_t(1) << 30;

// Callers outside a simulated process count as process 0, so such a view can be unmapped only by
// another caller outside one.
uint32_t Pid() {
  Process* p = CurrentProcess();
  return p ? p->id : 0;
}
}  // namespace

struct FileMappings::Section {
  explicit Section(int memory, uint64_t bytes) : fd(memory), size(bytes) {}
  // Closing the descriptor does not undo existing mappings; mapped memory stays valid until
  // munmap.
  ~Section() { ::close(fd); }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  int fd;
  uint64_t size;
  bool writable = true;
};

FileMappings::FileMappings(Machine& m) {
  // The kernel outlives the sections (reverse order of creation).
  m.Get<Kernel>().AddProcessEndListener([alive = std::weak_ptr<FileMappings*>(alive_)](DWORD processId) {
    if (auto self = alive.lock()) (*self)->DropProcess(processId);
  });
}

FileMappings::~FileMappings() {
  alive_.reset();
  // Views still mapped stay mapped: a library told of its unload while the
  // machine goes may still write to its view.
}

DWORD FileMappings::Create(const std::string& name, uint64_t size, bool writable,
                           std::shared_ptr<SectionHandle>* out, bool* existed) {
  *existed = false;
  if (size == 0 || size > kLargest) return ERROR_INVALID_PARAMETER;
  if (!name.empty()) {
    Kernel& k = TheMachine().Get<Kernel>();
    // This lock ends with the block, before mutex_ is taken, so the two are never held together
    // here.
    std::lock_guard<std::mutex> lk(k.mu);
    if (k.FindNamed(name)) return ERROR_INVALID_HANDLE;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!name.empty()) {
    auto it = named_.find(name);
    if (it != named_.end()) {
      // The weak pointer may have outlived its section; then the stale entry is erased and the
      // name is created afresh. For a live section the requested size is ignored, and the handle
      // is writable only if the section is too.
      if (auto s = it->second.lock()) {
        *existed = true;
        *out = std::make_shared<SectionHandle>(s, writable && s->writable);
        return ERROR_SUCCESS;
      }
      named_.erase(it);
    }
  }
  int fd = memfd_create(name.empty() ? "section" : name.c_str(), MFD_CLOEXEC);
  if (fd < 0) return ERROR_NOT_ENOUGH_MEMORY;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    ::close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  auto s = std::make_shared<Section>(fd, size);
  s->writable = writable;
  if (!name.empty()) named_[name] = s;
  *out = std::make_shared<SectionHandle>(s, writable);
  return ERROR_SUCCESS;
}

DWORD FileMappings::Open(const std::string& name, bool writable, std::shared_ptr<SectionHandle>* out) {
  std::shared_ptr<Section> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = named_.find(name);
    if (it != named_.end()) s = it->second.lock();
  }
  // Never the kernel's lock inside ours.
  if (!s) {
    Kernel& k = TheMachine().Get<Kernel>();
    std::lock_guard<std::mutex> lk(k.mu);
    return !name.empty() && k.FindNamed(name) ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND;
  }
  if (writable && !s->writable) return ERROR_ACCESS_DENIED;
  *out = std::make_shared<SectionHandle>(s, writable);
  return ERROR_SUCCESS;
}

DWORD FileMappings::Map(const std::shared_ptr<SectionHandle>& h, bool write, uint64_t offset, uint64_t length,
                        void** view) {
  *view = nullptr;
  if (write && !h->writable) return ERROR_ACCESS_DENIED;
  const uint64_t size = h->section->size;
  if (offset % kGranularity != 0) return ERROR_MAPPED_ALIGNMENT;
  // Comparing with size - offset avoids the overflow that offset + length could produce. For a
  // section of 100000 bytes and offset 65536, at most 34464 bytes fit, and length 0 maps exactly
  // those.
  if (offset >= size || length > size - offset) return ERROR_ACCESS_DENIED;
  if (length == 0) length = size - offset;
  void* p = mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, h->section->fd,
                 static_cast<off_t>(offset));
  if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  std::lock_guard<std::mutex> lock(mutex_);
  views_[reinterpret_cast<uintptr_t>(p)] = View{h->section, Pid(), length};
  *view = p;
  return ERROR_SUCCESS;
}

DWORD FileMappings::Unmap(const void* view) {
  // Declared before the lock, so it is destroyed after the unlock; if this was the last owner, the
  // descriptor is closed without mutex_ held.
  std::shared_ptr<Section> last;  // released outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = views_.find(reinterpret_cast<uintptr_t>(view));
  if (it == views_.end() || it->second.process != Pid()) return ERROR_INVALID_ADDRESS;
  munmap(const_cast<void*>(view), it->second.length);
  last = std::move(it->second.section);
  views_.erase(it);
  return ERROR_SUCCESS;
}

// Forgets the process's views without calling munmap, so their addresses stay readable although
// Unmap no longer knows them. The sections are collected in a vector declared ahead of the lock,
// which releases them after it.
void FileMappings::DropProcess(uint32_t processId) {
  std::vector<std::shared_ptr<Section>> released;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = views_.begin(); it != views_.end();) {
    if (it->second.process == processId) {
      released.push_back(std::move(it->second.section));
      it = views_.erase(it);
    } else {
      ++it;
    }
  }
}

bool FileMappings::Exists(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = named_.find(name);
  // An expired entry can linger in named_ until Create reuses the name, so finding it is not
  // enough.
  return it != named_.end() && !it->second.expired();
}

size_t FileMappings::ViewCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return views_.size();
}

}  // namespace sim
