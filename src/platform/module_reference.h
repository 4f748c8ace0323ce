// ModuleThread: a thread that keeps the module holding this code (the
// plugin's own library) loaded for as long as it runs.
//
// A host may unload the plugin while a thread of the plugin still runs its
// code; unmapping the code under the thread would crash the host. On Windows
// the thread takes one reference to its own module when it is started and
// drops it as its very last act with FreeLibraryAndExitThread, so the library
// stays mapped until no instruction of it runs on that thread any more.
// Natively the shared object is linked so that it is never unloaded (see the
// plugin's build), which gives the same guarantee without a reference.
//
// Thread-safety: one object is used by one thread at a time; `isCurrent` may
// be asked on any thread. Never throws.
#ifndef VANTOR_PLATFORM_MODULE_REFERENCE_H_
#define VANTOR_PLATFORM_MODULE_REFERENCE_H_

#include <cstdint>
#include <memory>

namespace vantor::platform {

class ModuleThread {
 public:
  using Routine = void (*)();

  ModuleThread() noexcept = default;  // holds no thread
  // Lets go of a thread still held, without waiting for it.
  ~ModuleThread();
  ModuleThread(const ModuleThread&) = delete;
  ModuleThread& operator=(const ModuleThread&) = delete;

  // Starts `routine` on a new thread that holds the module. Returns false,
  // holding nothing, when a thread is held already or none can be made.
  bool start(Routine routine) noexcept;

  // True while a thread is held (running, or ended and not yet waited for).
  bool held() const noexcept;

  // True when called on the held thread.
  bool isCurrent() const noexcept;

  // Waits until the held thread has ended and lets go of it; with
  // `serviceMessages` the calling thread keeps handling its window messages
  // meanwhile (Windows), so a thread that needs this one's windows is not
  // blocked. Does nothing without a thread. REQUIRES: !isCurrent().
  void join(bool serviceMessages) noexcept;

  // Lets go of the thread if it has ended. Returns whether none is held then.
  bool tryJoin() noexcept;

  // The backend's state of the thread, shared with the thread itself.
  struct Native;

 private:
  std::shared_ptr<Native> native_;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_MODULE_REFERENCE_H_
