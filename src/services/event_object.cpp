/*
 * Keeps one platform event handle, with 0 standing for none. Creating or opening fills it only
 * while it is 0, so a different event needs closeEvent or a swap through eventHandle first.
 * Signalling and waiting report false without a handle and leave the handle in place.
 */
#include "services/event_object.h"

namespace vantor::services {

EventObject::~EventObject() {
  closeEvent();
}

bool EventObject::closeEvent() {
  if (handle_ == 0) {
    return true;
  }
  const platform::EventHandle held = handle_;
  // Cleared before the close, so that even when closing fails nothing stays held and the
  // destructor does not close the same handle again.
  handle_ = 0;
  return platform::closeEventHandle(held);
}

platform::EventHandle EventObject::eventHandle(platform::EventHandle replacement) {
  const platform::EventHandle held = handle_;
  handle_ = replacement;
  return held;
}

bool EventObject::createEvent(bool manualReset, bool initiallySignalled, const std::string& name,
                              const void* securityAttributes) {
  if (handle_ == 0) {
    handle_ =
        platform::createEventHandle(manualReset, initiallySignalled, name, securityAttributes);
  }
  return handle_ != 0;
}

bool EventObject::openEvent(const std::string& name, bool inheritHandle, uint32_t access) {
  if (handle_ == 0) {
    handle_ = platform::openEventHandle(name, inheritHandle, access);
  }
  return handle_ != 0;
}

bool EventObject::setEvent() {
  return handle_ != 0 && platform::setEventHandle(handle_);
}

bool EventObject::resetEvent() {
  return handle_ != 0 && platform::resetEventHandle(handle_);
}

bool EventObject::pulseEvent() {
  return handle_ != 0 && platform::pulseEventHandle(handle_);
}

bool EventObject::waitEvent(uint32_t timeoutMs) {
  return handle_ != 0 &&
         platform::waitEventHandle(handle_, timeoutMs) == platform::WaitResult::kSignalled;
}

}  // namespace vantor::services
