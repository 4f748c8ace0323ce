// The simulated host: a host framework of the project's own that loads the
// plugin library by its file name, calls its exports by their GBK names with
// the standard calling convention, and offers the API routine that a real host
// hands the plugin. The end-to-end tests drive it over a line protocol:
// commands on standard input, answers and host-call records on standard output.
//
// Every token is a word without blanks. A text is "x" followed by its bytes in
// hexadecimal ("x" alone is the empty text), or "~" for a null pointer.
//
// Commands (each answered by one line "R ok ..." or "R error <word>"):
//   load <path>                 load the library (the path's bytes are UTF-8)
//   call <mode> <name> <arg>... call the export `name` (GBK) with the arguments;
//                               mode "n": answer "R ok <result> <microseconds>",
//                               mode "t": the same and then the text at the
//                               result address (or "~" for a null result)
//   busy <ms> call ...          first keep the command thread busy for <ms>
//                               (no window messages served), then call
//   api                         "R ok <decimal address of the API routine>"
//   sep <text>                  the host's field separator for the records
//   reply <number> <text>       script the reply for a call number
//   reply * <text>              the reply for numbers without a script
//   viaui <number> <0|1>        calls of that number first wait for the host's
//                               window thread (Windows: SendMessage to a window
//                               of the command thread; natively no effect)
//   block <number> <field>      calls of that number hand the host a memory
//                               block of the process heap: fields[field] is its
//                               decimal address, fields[field + 1] its byte
//                               count (address 0 with count 0: no bytes). The
//                               host takes the block over, reads it and frees it.
//   file <number> <field>       fields[field] of calls of that number names a
//                               file (a GBK path, as the plugin writes it) that
//                               the host reads inside the call, before it
//                               answers
//   counts                      "R ok <threads> <handles>" of this process
//   free                        unload the library
//   exit <code>                 answer, then return `code` from main
//
// Records (written as the API routine is called, from the calling thread):
//   C <sequence> <thread> <unix microseconds> <field>...
// The fields are the request split at the separator (the whole request while
// none is set), fields[0] being the call number. A call of a number given to
// "block" or "file" is preceded by the record of the bytes it handed over:
//   B <sequence> <count> <hash> <head>
// with the call's sequence, the byte count, their 64-bit FNV-1a hash in 16
// hexadecimal digits and their first 16 bytes (fewer when there are fewer) as
// a text; or "B <sequence> ~" when the file could not be read or the block's
// fields do not name one. Readers that know no "B" records skip them.
//
// Threads: one thread reads standard input; the command thread (the program's
// main thread) runs every command and, on Windows, serves its window messages
// while it waits, as a host's window thread does. The API routine may be
// called on any thread at the same time; each thread's reply buffer is
// overwritten by that thread's next call, so a late reader finds another text.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host_routine.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <dlfcn.h>
#include <iconv.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::system_clock;

// ---------------------------------------------------------------- tokens

std::string hexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "x";
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Returns false for a token that is neither "~" nor a well-formed "x..." text.
bool parseText(std::string_view token, std::optional<std::string>& out) {
  if (token == "~") {
    out.reset();
    return true;
  }
  if (token.empty() || token[0] != 'x' || token.size() % 2 == 0)
    return false;
  std::string bytes;
  for (size_t i = 1; i < token.size(); i += 2) {
    int high = hexValue(token[i]);
    int low = hexValue(token[i + 1]);
    if (high < 0 || low < 0)
      return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  out = std::move(bytes);
  return true;
}

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t from = 0;
  while (from < line.size()) {
    size_t end = line.find(' ', from);
    if (end == std::string_view::npos)
      end = line.size();
    if (end > from)
      words.push_back(line.substr(from, end - from));
    from = end + 1;
  }
  return words;
}

// ---------------------------------------------------------------- output

std::mutex outputLock;

void writeLine(const std::string& line) {
  std::lock_guard lock(outputLock);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

unsigned long long currentThreadNumber() {
#if defined(_WIN32)
  return GetCurrentThreadId();
#else
  return static_cast<unsigned long long>(syscall(SYS_gettid));
#endif
}

// ---------------------------------------------------------------- the API routine

struct Script {
  std::mutex lock;
  std::string separator;
  std::map<long, std::optional<std::string>> replies;
  std::optional<std::string> defaultReply = std::string();
  std::map<long, bool> viaWindowThread;
  // Call number -> the field that holds a block's address, or a file's name.
  std::map<long, size_t> blockFields;
  std::map<long, size_t> fileFields;
  std::atomic<unsigned long long> sequence{0};
};

Script script;

#if defined(_WIN32)
HWND hostWindow = nullptr;
constexpr UINT kWindowThreadCall = WM_APP + 1;
#endif

long leadingNumber(const char* request) {
  long number = 0;
  bool any = false;
  for (const char* p = request; *p >= '0' && *p <= '9' && number < 100000000; ++p) {
    number = number * 10 + (*p - '0');
    any = true;
  }
  return any ? number : -1;
}

// ---------------------------------------------------------------- handed-over bytes

constexpr size_t kRecordedHeadLength = 16;
// No plugin hands a host a gigabyte of media in one call: a larger count is
// taken for a broken request, and the block is left alone.
constexpr unsigned long long kLargestBlock = 1ull << 30;

std::string bytesRecord(unsigned long long sequence, const std::optional<std::string>& bytes) {
  std::string record = "B " + std::to_string(sequence);
  if (!bytes)
    return record + " ~";
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : *bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
  return record + " " + std::to_string(bytes->size()) + " " + digits + " " +
         hexText(std::string_view(*bytes).substr(0, kRecordedHeadLength));
}

bool parseUnsigned(std::string_view text, unsigned long long& value) {
  value = 0;
  if (text.empty() || text.size() > 19)
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + static_cast<unsigned long long>(c - '0');
  }
  return true;
}

// The bytes of the block that the request's fields name; the host owns the
// block from now on, and frees it once it has read it.
std::optional<std::string> takeBlock(std::string_view addressField, std::string_view countField) {
  unsigned long long address = 0;
  unsigned long long count = 0;
  if (!parseUnsigned(addressField, address) || !parseUnsigned(countField, count) ||
      address > UINTPTR_MAX || count > kLargestBlock || (address == 0 && count != 0))
    return std::nullopt;
  if (address == 0)
    return std::string();
  void* block = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
  std::string bytes(static_cast<const char*>(block), static_cast<size_t>(count));
#if defined(_WIN32)
  HeapFree(GetProcessHeap(), 0, block);
#else
  std::free(block);
#endif
  return bytes;
}

// Opens a GBK path the way the plugin's file layer does: code page 936 on
// Windows; natively its UTF-8 form with slashes for backslashes.
std::FILE* openGbkPath(const std::string& gbkPath) {
#if defined(_WIN32)
  const int length =
      MultiByteToWideChar(936, 0, gbkPath.data(), static_cast<int>(gbkPath.size()), nullptr, 0);
  if (length <= 0)
    return nullptr;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(936, 0, gbkPath.data(), static_cast<int>(gbkPath.size()), wide.data(),
                      length);
  return _wfopen(wide.c_str(), L"rb");
#else
  iconv_t converter = iconv_open("UTF-8", "CP936");
  if (converter == reinterpret_cast<iconv_t>(-1))
    return nullptr;
  // A GBK character of two bytes is at most three in UTF-8.
  std::string native(gbkPath.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(gbkPath.data());
  size_t inLeft = gbkPath.size();
  char* out = native.data();
  size_t outLeft = native.size();
  const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (converted == static_cast<size_t>(-1))
    return nullptr;
  native.resize(native.size() - outLeft);
  // After the conversion: a GBK trail byte may be a backslash, UTF-8 has none.
  for (char& c : native) {
    if (c == '\\')
      c = '/';
  }
  return std::fopen(native.c_str(), "rb");
#endif
}

std::optional<std::string> readNamedFile(const std::string& gbkPath) {
  std::FILE* file = openGbkPath(gbkPath);
  if (file == nullptr)
    return std::nullopt;
  std::string bytes;
  char buffer[1 << 14];
  for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
    bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    return std::nullopt;
  return bytes;
}

constexpr size_t kReplyCapacity = 1 << 16;
thread_local char replyBuffer[kReplyCapacity];
thread_local size_t replyLength = 0;

const char* VANTOR_HOST_API_CALL apiRoutine(const char* request) {
  const Clock::time_point now = Clock::now();
  if (request == nullptr)
    request = "";
  const std::string_view text(request);
  const long number = leadingNumber(request);

  std::optional<std::string> reply;
  bool waitForWindowThread = false;
  std::string separator;
  std::optional<size_t> blockField;
  std::optional<size_t> fileField;
  {
    std::lock_guard lock(script.lock);
    auto found = script.replies.find(number);
    reply = found != script.replies.end() ? found->second : script.defaultReply;
    auto via = script.viaWindowThread.find(number);
    waitForWindowThread = via != script.viaWindowThread.end() && via->second;
    separator = script.separator;
    if (auto block = script.blockFields.find(number); block != script.blockFields.end())
      blockField = block->second;
    if (auto file = script.fileFields.find(number); file != script.fileFields.end())
      fileField = file->second;
  }

  std::vector<std::string_view> fields;
  size_t from = 0;
  if (!separator.empty()) {
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, from)) {
      fields.push_back(text.substr(from, at - from));
      from = at + separator.size();
    }
  }
  fields.push_back(text.substr(from));
  auto fieldAt = [&fields](size_t index) {
    return index < fields.size() ? fields[index] : std::string_view();
  };

  const unsigned long long sequence = script.sequence.fetch_add(1);
  if (blockField)
    writeLine(bytesRecord(sequence, takeBlock(fieldAt(*blockField), fieldAt(*blockField + 1))));
  else if (fileField)
    writeLine(bytesRecord(sequence, readNamedFile(std::string(fieldAt(*fileField)))));

  std::string record =
      "C " + std::to_string(sequence) + " " + std::to_string(currentThreadNumber()) + " " +
      std::to_string(
          std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
  for (std::string_view field : fields)
    record += " " + hexText(field);
  writeLine(record);

#if defined(_WIN32)
  if (waitForWindowThread && hostWindow != nullptr)
    SendMessageW(hostWindow, kWindowThreadCall, 0, 0);
#else
  (void)waitForWindowThread;
#endif

  // Blot out the previous reply, so that a caller reading it late finds junk.
  std::memset(replyBuffer, 'X', replyLength);
  replyLength = 0;
  if (!reply)
    return nullptr;
  replyLength = std::min(reply->size(), kReplyCapacity - 1);
  std::memcpy(replyBuffer, reply->data(), replyLength);
  replyBuffer[replyLength] = '\0';
  return replyBuffer;
}

// ---------------------------------------------------------------- the library

#if defined(_WIN32)
using Library = HMODULE;
#define VANTOR_ENTRY_CALL __stdcall
#else
using Library = void*;
#define VANTOR_ENTRY_CALL
#endif

Library library = nullptr;

std::optional<std::string> loadLibrary(const std::string& utf8Path) {
#if defined(_WIN32)
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8Path.data(), static_cast<int>(utf8Path.size()),
                                   nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8Path.data(), static_cast<int>(utf8Path.size()), wide.data(),
                      length);
  library = LoadLibraryW(wide.c_str());
  if (library == nullptr)
    return "LoadLibraryW:" + std::to_string(GetLastError());
#else
  library = dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return "dlopen";
#endif
  return std::nullopt;
}

void* findExport(const std::string& name) {
  if (library == nullptr)
    return nullptr;
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(library, name.c_str()));
#else
  return dlsym(library, name.c_str());
#endif
}

void freeLibrary() {
  if (library == nullptr)
    return;
#if defined(_WIN32)
  FreeLibrary(library);
#else
  dlclose(library);
#endif
  library = nullptr;
}

// Calls `address` as a function of `args.size()` text arguments; the callee
// removes them (stdcall) in the Windows build.
bool callExport(void* address, const std::vector<const char*>& a, uintptr_t& result) {
  using A = const char*;
  switch (a.size()) {
    case 1:
      result = reinterpret_cast<uintptr_t(VANTOR_ENTRY_CALL*)(A)>(address)(a[0]);
      return true;
    case 2:
      result = reinterpret_cast<uintptr_t(VANTOR_ENTRY_CALL*)(A, A)>(address)(a[0], a[1]);
      return true;
    case 3:
      result = reinterpret_cast<uintptr_t(VANTOR_ENTRY_CALL*)(A, A, A)>(address)(a[0], a[1], a[2]);
      return true;
    case 4:
      result = reinterpret_cast<uintptr_t(VANTOR_ENTRY_CALL*)(A, A, A, A)>(address)(a[0], a[1],
                                                                                    a[2], a[3]);
      return true;
    case 5:
      result = reinterpret_cast<uintptr_t(VANTOR_ENTRY_CALL*)(A, A, A, A, A)>(address)(
          a[0], a[1], a[2], a[3], a[4]);
      return true;
    case 6:
      result = reinterpret_cast<uintptr_t(VANTOR_ENTRY_CALL*)(A, A, A, A, A, A)>(address)(
          a[0], a[1], a[2], a[3], a[4], a[5]);
      return true;
    case 7:
      result = reinterpret_cast<uintptr_t(VANTOR_ENTRY_CALL*)(A, A, A, A, A, A, A)>(address)(
          a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- counts

#if defined(_WIN32)
// Wine answers GetProcessHandleCount with 0; its system handle list is right.
unsigned long handlesFromSystemList() {
  struct Entry {
    ULONG ownerProcess;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  constexpr ULONG kSystemHandleInformation = 16;
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr)
    return 0;
  std::vector<unsigned char> buffer(1 << 16);
  for (int attempt = 0; attempt < 12; ++attempt) {
    ULONG needed = 0;
    if (query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
              &needed) >= 0) {
      ULONG entries = 0;
      std::memcpy(&entries, buffer.data(), sizeof(entries));
      const auto* entry = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
      unsigned long own = 0;
      const DWORD self = GetCurrentProcessId();
      for (ULONG i = 0; i < entries; ++i)
        own += entry[i].ownerProcess == self ? 1 : 0;
      return own;
    }
    buffer.resize(buffer.size() * 2);
  }
  return 0;
}
#endif

void processCounts(unsigned long& threads, unsigned long& handles) {
  threads = 0;
  handles = 0;
#if defined(_WIN32)
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
      threads += entry.th32OwnerProcessID == self ? 1 : 0;
    CloseHandle(snapshot);
  }
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  handles = count != 0 ? count : handlesFromSystemList();
#else
  auto countEntries = [](const char* folder) {
    unsigned long n = 0;
    if (DIR* dir = opendir(folder)) {
      while (dirent* entry = readdir(dir))
        n += entry->d_name[0] != '.' ? 1 : 0;
      closedir(dir);
    }
    return n;
  };
  threads = countEntries("/proc/self/task");
  handles = countEntries("/proc/self/fd");
#endif
}

// ---------------------------------------------------------------- commands

struct Outcome {
  std::string answer;  // the line after "R "
  bool exit = false;
  int exitCode = 0;
};

Outcome error(std::string_view word) {
  return {"error " + std::string(word)};
}

Outcome runCommand(const std::string& line) {
  const std::vector<std::string_view> words = splitWords(line);
  if (words.empty())
    return error("empty");
  const std::string_view verb = words[0];

  if (verb == "load" && words.size() == 2) {
    std::optional<std::string> path;
    if (!parseText(words[1], path) || !path)
      return error("path");
    if (library != nullptr)
      return error("loaded");
    if (auto failure = loadLibrary(*path))
      return error(*failure);
    return {"ok"};
  }
  if (verb == "busy" && words.size() >= 5 && words[2] == "call") {
    // Keeps the command thread from its window messages for a while, then
    // runs the call (the next command is taken without serving any).
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(std::string(words[1]))));
    std::string rest;
    for (size_t i = 2; i < words.size(); ++i)
      rest += (i > 2 ? " " : "") + std::string(words[i]);
    return runCommand(rest);
  }
  if (verb == "call" && words.size() >= 4 && (words[1] == "n" || words[1] == "t")) {
    std::optional<std::string> name;
    if (!parseText(words[2], name) || !name)
      return error("name");
    std::vector<std::optional<std::string>> texts(words.size() - 3);
    for (size_t i = 3; i < words.size(); ++i) {
      if (!parseText(words[i], texts[i - 3]))
        return error("argument");
    }
    void* address = findExport(*name);
    if (address == nullptr)
      return error("no-export");
    std::vector<const char*> arguments;
    for (const auto& text : texts)
      arguments.push_back(text ? text->c_str() : nullptr);
    uintptr_t result = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!callExport(address, arguments, result))
      return error("argument-count");
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    std::string answer = "ok " + std::to_string(result) + " " + std::to_string(took.count());
    if (words[1] == "t")
      answer +=
          " " + (result == 0 ? std::string("~") : hexText(reinterpret_cast<const char*>(result)));
    return {answer};
  }
  if (verb == "api" && words.size() == 1) {
    return {"ok " + std::to_string(reinterpret_cast<uintptr_t>(&apiRoutine))};
  }
  if (verb == "sep" && words.size() == 2) {
    std::optional<std::string> separator;
    if (!parseText(words[1], separator) || !separator)
      return error("separator");
    std::lock_guard lock(script.lock);
    script.separator = *separator;
    return {"ok"};
  }
  if (verb == "reply" && words.size() == 3) {
    std::optional<std::string> reply;
    if (!parseText(words[2], reply))
      return error("reply");
    std::lock_guard lock(script.lock);
    if (words[1] == "*")
      script.defaultReply = std::move(reply);
    else
      script.replies[std::stol(std::string(words[1]))] = std::move(reply);
    return {"ok"};
  }
  if (verb == "viaui" && words.size() == 3) {
    std::lock_guard lock(script.lock);
    script.viaWindowThread[std::stol(std::string(words[1]))] = words[2] == "1";
    return {"ok"};
  }
  if ((verb == "block" || verb == "file") && words.size() == 3) {
    unsigned long long number = 0;
    unsigned long long field = 0;
    if (!parseUnsigned(words[1], number) || !parseUnsigned(words[2], field) || field == 0 ||
        field > 1000)
      return error("field");
    std::lock_guard lock(script.lock);
    (verb == "block" ? script.blockFields : script.fileFields)[static_cast<long>(number)] =
        static_cast<size_t>(field);
    return {"ok"};
  }
  if (verb == "counts" && words.size() == 1) {
    unsigned long threads = 0;
    unsigned long handles = 0;
    processCounts(threads, handles);
    return {"ok " + std::to_string(threads) + " " + std::to_string(handles)};
  }
  if (verb == "free" && words.size() == 1) {
    freeLibrary();
    return {"ok"};
  }
  if (verb == "exit" && words.size() == 2) {
    return {"ok", true, std::stoi(std::string(words[1]))};
  }
  return error("unknown-command");
}

// ---------------------------------------------------------------- the command queue

struct CommandQueue {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<std::string> lines;
  bool ended = false;
#if defined(_WIN32)
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
#endif

  void push(std::string line, bool end) {
    {
      std::lock_guard guard(lock);
      if (end)
        ended = true;
      else
        lines.push_back(std::move(line));
    }
    arrived.notify_one();
#if defined(_WIN32)
    SetEvent(event);
#endif
  }

  // Returns false when input has ended and nothing is left.
  bool pop(std::string& line) {
    for (;;) {
      {
        std::unique_lock guard(lock);
#if !defined(_WIN32)
        arrived.wait(guard, [this] { return !lines.empty() || ended; });
#endif
        if (!lines.empty()) {
          line = std::move(lines.front());
          lines.pop_front();
          return true;
        }
        if (ended)
          return false;
      }
#if defined(_WIN32)
      // The command thread is the host's window thread: serve its messages
      // while no command is waiting.
      MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
#endif
    }
  }
};

#if defined(_WIN32)
LRESULT CALLBACK hostWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kWindowThreadCall)
    return 0;
  return DefWindowProcW(window, message, w, l);
}

void createHostWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = hostWindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VantorSimulatedHost";
  RegisterClassW(&windowClass);
  hostWindow = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, windowClass.hInstance, nullptr);
}
#endif

}  // namespace

int main() {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  createHostWindow();
#endif
  // Never destroyed: the reader may still be in it while the process ends.
  static CommandQueue& queue = *new CommandQueue;
  std::thread reader([] {
    char buffer[1 << 16];
    std::string line;
    while (std::fgets(buffer, sizeof(buffer), stdin) != nullptr) {
      line += buffer;
      if (!line.empty() && line.back() == '\n') {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
          line.pop_back();
        queue.push(std::move(line), false);
        line.clear();
      }
    }
    queue.push({}, true);
  });
  // The reader may be blocked on input when the program ends; the process's
  // end takes it along.
  reader.detach();

  std::string line;
  while (queue.pop(line)) {
    Outcome outcome;
    try {
      outcome = runCommand(line);
    } catch (const std::exception&) {
      outcome = error("malformed");
    }
    writeLine("R " + outcome.answer);
    if (outcome.exit)
      return outcome.exitCode;
  }
  return 0;
}
