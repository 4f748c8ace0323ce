// The host framework's API routine, as this build calls it.
//
// Both hosts hand the plugin the address of one routine that takes a request
// text and returns a reply text. In the 32-bit Windows DLL the routine uses the
// standard calling convention (the callee removes its argument); natively it is
// a plain function, so that the same simulated host serves both builds.
#ifndef VANTOR_PLATFORM_HOST_ROUTINE_H_
#define VANTOR_PLATFORM_HOST_ROUTINE_H_

#if defined(_WIN32)
#define VANTOR_HOST_API_CALL __stdcall
#else
#define VANTOR_HOST_API_CALL
#endif

namespace vantor::platform {

// A host's API routine: a zero-terminated GBK request in, a zero-terminated
// GBK reply (or null) out. The reply buffer belongs to the host.
using HostApiRoutine = const char*(VANTOR_HOST_API_CALL*)(const char* request);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HOST_ROUTINE_H_
