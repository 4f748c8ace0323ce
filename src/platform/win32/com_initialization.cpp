/*
 * Ties one CoInitialize, which asks for a single-threaded apartment, to at most one
 * CoUninitialize.
 */
#include "platform/win32/com_initialization.h"

#include <objbase.h>

namespace vantor::platform {

ComInitialization::ComInitialization() : result_(CoInitialize(nullptr)) {}

ComInitialization::~ComInitialization() {
  if (initialised()) {
    CoUninitialize();
  }
}

}  // namespace vantor::platform
