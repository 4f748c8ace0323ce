// CreateProcessW, suspended until the program sits in a job object that kills
// its processes when the job's last handle closes, so that neither the time
// limit nor an early end leaves a child of the program running.
#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/codec.h"

namespace vantor::platform {
namespace {

std::wstring wideText(std::string_view gbk) {
  const std::u16string wide = codePageToUtf16(gbk.substr(0, gbk.find('\0')));
  return std::wstring(wide.begin(), wide.end());
}

// Closes the handle on every path out.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (valid()) {
      CloseHandle(handle_);
    }
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The attribute list that lets the program inherit the one handle given and
// nothing else the host process may have marked inheritable.
class InheritList {
 public:
  explicit InheritList(HANDLE handle) : handle_(handle) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    ok_ = InitializeProcThreadAttributeList(list_, 1, 0, &size) != 0;
    if (ok_ && !UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_,
                                          sizeof(handle_), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      ok_ = false;
    }
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;
  ~InheritList() {
    if (ok_) {
      DeleteProcThreadAttributeList(list_);
    }
  }
  bool ok() const { return ok_; }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  HANDLE handle_;
  std::string storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ok_ = false;
};

// Returns a job that kills its processes when its last handle closes.
HANDLE makeKillingJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  }
  return job;
}

}  // namespace

ProgramResult runProgram(const ProgramLaunch& launch) {
  const ULONGLONG start = GetTickCount64();
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  OwnedHandle nullDevice(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, 0, nullptr));
  if (!nullDevice.valid()) {
    return {};
  }
  InheritList inherit(nullDevice.get());
  if (!inherit.ok()) {
    return {};
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = nullDevice.get();
  startup.StartupInfo.hStdOutput = nullDevice.get();
  startup.StartupInfo.hStdError = nullDevice.get();
  startup.lpAttributeList = inherit.get();

  const std::wstring application = wideText(launch.applicationPath);
  std::wstring commandLine = wideText(launch.commandLine);
  const std::wstring folder = wideText(launch.workingDirectory);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                          EXTENDED_STARTUPINFO_PRESENT,
                      nullptr, folder.c_str(), &startup.StartupInfo, &started)) {
    return {};
  }
  OwnedHandle process(started.hProcess);
  OwnedHandle thread(started.hThread);
  // Without the job (a host whose own job forbids nesting) the time limit
  // still ends the program itself.
  OwnedHandle job(makeKillingJob());
  const bool inJob = job.valid() && AssignProcessToJobObject(job.get(), process.get());
  ResumeThread(thread.get());

  const ULONGLONG limit = static_cast<ULONGLONG>(launch.timeLimit.count());
  const ULONGLONG spent = GetTickCount64() - start;
  const DWORD wait =
      spent >= limit ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(limit - spent, INFINITE - 1));
  ProgramResult result;
  if (WaitForSingleObject(process.get(), wait) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    result.outcome = ProgramOutcome::kExited;
    result.exitCode = static_cast<int>(code);
  } else {
    if (inJob) {
      TerminateJobObject(job.get(), 1);
    } else {
      TerminateProcess(process.get(), 1);
    }
    WaitForSingleObject(process.get(), INFINITE);
    result.outcome = ProgramOutcome::kTimedOut;
  }
  return result;
}

}  // namespace vantor::platform
