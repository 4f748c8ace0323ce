// Natively there is no window system: the settings windows live in the
// in-memory model, which the process keeps for its whole run.
#include "platform/window_toolkit.h"
#include "platform/headless_window_toolkit.h"

namespace vantor::platform {

WindowToolkit& systemWindowToolkit() {
  static HeadlessWindowToolkit* const toolkit = new HeadlessWindowToolkit();
  return *toolkit;
}

}  // namespace vantor::platform
