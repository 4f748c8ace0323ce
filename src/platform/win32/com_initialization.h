// COM initialised for the calling thread for as long as the object lives.
//
// CoInitialize and CoUninitialize come in pairs on one thread, and only an
// initialisation that succeeded (S_OK, or S_FALSE when the thread had COM
// already) is released: a failed one, such as a thread already in the
// multi-threaded apartment, must not take away the COM that someone else set up.
//
// Thread-compatible: create, use and destroy it on one thread.
#ifndef VANTOR_PLATFORM_WIN32_COM_INITIALIZATION_H_
#define VANTOR_PLATFORM_WIN32_COM_INITIALIZATION_H_

#include <windows.h>

namespace vantor::platform {

class ComInitialization {
 public:
  ComInitialization();
  ComInitialization(const ComInitialization&) = delete;
  ComInitialization& operator=(const ComInitialization&) = delete;
  ~ComInitialization();

  // True when this object initialised COM and will release it.
  bool initialised() const { return SUCCEEDED(result_); }

 private:
  HRESULT result_;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_WIN32_COM_INITIALIZATION_H_
