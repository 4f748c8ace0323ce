/*
 * Holds one atomic pointer that decides which toolkit callers get; null selects the system's own.
 */
#include "platform/window_toolkit.h"

#include <atomic>

namespace vantor::platform {
namespace {

std::atomic<WindowToolkit*> installedToolkit{nullptr};

}  // namespace

WindowToolkit& windowToolkit() {
  WindowToolkit* const installed = installedToolkit.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : systemWindowToolkit();
}

// Takes no ownership, so `toolkit` must outlive its installation.
void setWindowToolkit(WindowToolkit* toolkit) {
  installedToolkit.store(toolkit, std::memory_order_release);
}

}  // namespace vantor::platform
