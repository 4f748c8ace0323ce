// EventObject: the owner of one event handle.
//
// It closes the handle it holds when destroyed. A holder takes the handle over
// with eventHandle(0), after which the object holds nothing and closes
// nothing; this is how the thread pool keeps its events open only once its
// start has succeeded. Not copyable, so a handle is never closed twice.
//
// Thread-safety: one object is used by one thread at a time; the handle
// itself may be set and waited on from any thread.
#ifndef VANTOR_SERVICES_EVENT_OBJECT_H_
#define VANTOR_SERVICES_EVENT_OBJECT_H_

#include <cstdint>
#include <string>

#include "platform/event_handle.h"

namespace vantor::services {

class EventObject {
 public:
  EventObject() = default;
  ~EventObject();

  EventObject(const EventObject&) = delete;
  EventObject& operator=(const EventObject&) = delete;

  // Returns true when no handle is held; otherwise forgets the handle and
  // returns whether closing it succeeded.
  bool closeEvent();

  // Returns the held handle.
  platform::EventHandle eventHandle() const { return handle_; }

  // Holds `replacement` instead and returns the handle held before, which is
  // not closed (pass 0 to take the handle over).
  platform::EventHandle eventHandle(platform::EventHandle replacement);

  bool isEventOpen() const { return handle_ != 0; }

  // Returns true at once when a handle is held. Otherwise creates an event
  // (or opens the existing one of that non-empty GBK name) and returns
  // whether a handle came back.
  bool createEvent(bool manualReset = false, bool initiallySignalled = false,
                   const std::string& name = {}, const void* securityAttributes = nullptr);

  // Returns true at once when a handle is held. Otherwise opens the existing
  // event of that GBK name and returns whether a handle came back.
  bool openEvent(const std::string& name, bool inheritHandle = false,
                 uint32_t access = platform::kEventAllAccess);

  // Each returns false when no handle is held, else whether the call worked.
  bool setEvent();
  bool resetEvent();
  bool pulseEvent();

  // Returns true when the wait ended because the event is signalled; false
  // without a handle, on time-out or failure.
  bool waitEvent(uint32_t timeoutMs = platform::kInfiniteWait);

 private:
  platform::EventHandle handle_ = 0;
};

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_EVENT_OBJECT_H_
