// The settings windows as real Win32 windows, on a display (Windows build
// only; run_with_display.sh gives it a virtual X display under Wine).
//
// The main thread opens each window through the settings code and pumps its
// messages, as a host thread does. The test finds the controls, checks their
// rectangles against the layout tables, acts as the user with the messages a
// user's input produces, reads "配置.ini", saves a screenshot and closes the
// window from another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/bee_settings_window.h"
#include "core/cz_settings_window.h"
#include "core/program_globals.h"
#include "core/settings_windows.h"
#include "host/bee_call_table.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/files_scratch.h"
#include "support/simulated_host.h"

namespace vantor::core {
namespace {

constexpr std::string_view kAppId = "102000001";

std::wstring wide(std::string_view gbk) {
  const std::u16string text = platform::codePageToUtf16(gbk);
  return std::wstring(text.begin(), text.end());
}

std::wstring windowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Handles the thread's messages for `milliseconds`, or until `done` holds.
bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done && done())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    Sleep(10);
  }
}

void pump(int milliseconds) {
  pumpUntil(nullptr, milliseconds);
}

// The settings windows that exist now.
std::vector<HWND> settingsWindows() {
  std::vector<HWND> found;
  HWND hwnd = nullptr;
  while ((hwnd = FindWindowExW(nullptr, hwnd, nullptr, wide(kPluginDisplayName).c_str())))
    found.push_back(hwnd);
  return found;
}

// A control's rectangle within its window's client area.
platform::WindowRect clientRect(HWND window, HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// --- PNG, written with stored (uncompressed) deflate blocks.

uint32_t crc32(const std::string& bytes, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> made{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i)
    crc = table[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4).append(data);
  putBigEndian(out, crc32(out, start));
}

// `rgb` holds height rows of width * 3 bytes, top row first.
std::string pngOf(int width, int height, const std::string& rgb) {
  std::string raw;
  for (int y = 0; y < height; ++y)
    raw.append(1, '\0').append(rgb, static_cast<size_t>(y) * width * 3,
                               static_cast<size_t>(width) * 3);
  std::string zlib("\x78\x01", 2);
  uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  for (size_t at = 0; at == 0 || at < raw.size(); at += 65535) {
    const size_t length = std::min<size_t>(65535, raw.size() - at);
    zlib.push_back(at + length >= raw.size() ? 1 : 0);
    zlib.push_back(static_cast<char>(length & 0xFF));
    zlib.push_back(static_cast<char>(length >> 8));
    zlib.push_back(static_cast<char>(~length & 0xFF));
    zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
    zlib.append(raw, at, length);
  }
  putBigEndian(zlib, (b << 16) | a);
  std::string header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string png("\x89PNG\r\n\x1a\n", 8);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlib);
  putChunk(png, "IEND", std::string());
  return png;
}

// Saves what the screen shows of `window` as `name` in the screenshot folder.
void saveScreenshot(HWND window, const char* name) {
  const char* folder = std::getenv("VANTOR_SCREENSHOT_DIR");
  ASSERT_NE(folder, nullptr) << "VANTOR_SCREENSHOT_DIR is not set";
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump(300);
  RECT rect;
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  std::string rgb;
  const auto* pixels = static_cast<const uint8_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    rgb.push_back(static_cast<char>(pixels[i * 4 + 2]));
    rgb.push_back(static_cast<char>(pixels[i * 4 + 1]));
    rgb.push_back(static_cast<char>(pixels[i * 4]));
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  std::ofstream(std::string(folder) + "\\" + name, std::ios::binary) << pngOf(width, height, rgb);
}

// A control of the layout tables: where it must be within the window's client
// area (group-box children at the group box's offset), and its first text.
struct Row {
  platform::ControlId id;
  platform::WindowRect rect;
  std::string_view text;
};

class SettingsWindowsGui : public ::testing::Test {
 protected:
  SettingsWindowsGui(host::HostKind kind, std::string_view separator) : host_(separator) {
    setDataDirectory(scratch_.path() + "\\");
    host::hostContext().trustRoutineAddress(host_.routineAddress());
    host::hostContext().setHostKind(kind);
    const std::string api = host_.apiText();
    host::hostContext().setCurrentRobotKey(
        vantor::testing::robotKeyJson({{"api", api}, {"plugin_id", "p1"}, {"app_id", kAppId}}));
  }
  ~SettingsWindowsGui() override {
    closeSettingsWindows();
    pumpUntil([] { return !settingsWindowOpen(); }, 5000);
    host::hostContext().setHostKind(host::HostKind::kNone);
  }

  std::string configPath() const { return scratch_.join("配置.ini"); }
  std::string configBytes() const { return platform::readFileBytes(configPath()); }
  std::string config(std::string_view section, std::string_view key) const {
    return platform::IniFile(configPath()).read(section, key);
  }
  void store(std::string_view section, std::string_view key, std::string_view value) const {
    ASSERT_TRUE(platform::IniFile(configPath()).write(section, key, value));
  }

  // Opens the window of `kind` on this thread and returns it, shown.
  HWND open(host::HostKind kind) {
    openSettingsWindow(kind);
    pump(200);
    const std::vector<HWND> windows = settingsWindows();
    EXPECT_EQ(windows.size(), 1u);
    return windows.empty() ? nullptr : windows.front();
  }

  static void checkLayout(HWND window, platform::WindowRect outer, const std::vector<Row>& rows) {
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(
        (platform::WindowRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}),
        outer);
    for (const Row& row : rows) {
      HWND control = GetDlgItem(window, row.id);
      ASSERT_NE(control, nullptr) << row.id;
      EXPECT_EQ(clientRect(window, control), row.rect) << row.id;
      EXPECT_TRUE(IsWindowVisible(control)) << row.id;
      if (!row.text.empty()) {
        EXPECT_EQ(windowText(control), wide(row.text)) << row.id;
      }
    }
  }

  // Types `text` into an edit box as a keyboard would: select all, then one
  // character message per character (an empty text deletes the selection).
  static void typeKeys(HWND edit, std::wstring_view text) {
    SendMessageW(edit, EM_SETSEL, 0, -1);
    if (text.empty())
      SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    for (wchar_t c : text)
      SendMessageW(edit, WM_CHAR, c, 1);
  }

  // Ends the window from another thread, as a disable on a host thread would,
  // and handles this thread's messages until the window has gone.
  void closeFromAnotherThread(HWND window, platform::ControlId editBox) {
    std::thread([] { closeSettingsWindows(); }).join();
    // The window ends when this thread next handles its messages; what the
    // user does until then is no longer taken.
    const std::string before = configBytes();
    SendMessageW(GetDlgItem(window, editBox), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"late"));
    EXPECT_EQ(configBytes(), before);
    EXPECT_TRUE(pumpUntil([window] { return !IsWindow(window); }, 5000));
    EXPECT_FALSE(settingsWindowOpen());
    EXPECT_TRUE(settingsWindows().empty());
    // Once this thread has handled a message outside the window, the window's
    // module reference goes, and the window class before it.
    EXPECT_TRUE(pumpUntil([] { return !classRegistered(); }, 5000));
  }

  static bool classRegistered() {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    return GetClassInfoExW(GetModuleHandleW(nullptr), L"VantorSettingsWindow", &description);
  }

  vantor::testing::ScratchDirectory scratch_;
  vantor::testing::SimulatedHost host_;
};

class BeeSettingsWindowGui : public SettingsWindowsGui {
 protected:
  BeeSettingsWindowGui() : SettingsWindowsGui(host::HostKind::kBee, host::kBeeSeparator) {
    host_.setReply(48, std::string(kAppId));  // the bot's application id
  }
};

class CzSettingsWindowGui : public SettingsWindowsGui {
 protected:
  CzSettingsWindowGui() : SettingsWindowsGui(host::HostKind::kCz, host::kCzSeparator) {}
};

TEST_F(BeeSettingsWindowGui, ShowsTheTableAndStoresWhatTheUserDoes) {
  store(kAppId, "秘钥", "102000001_123456");
  store("显示来源", "显示来源", "真");
  const std::string before = configBytes();

  HWND window = open(host::HostKind::kBee);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(classRegistered());
  EXPECT_EQ(windowText(window), wide("Qd·Vantor·后端"));
  EXPECT_EQ(configBytes(), before) << "opening wrote to the file";
  checkLayout(window, {50, 50, 254, 156},
              {
                  {kBeeRelayKeyLabel, {8, 8, 64, 24}, "秘钥："},
                  {kBeeRelayKeyBox, {40, 9, 184, 22}, "102000001_123456"},
                  {kBeeShowSourceCheckBox, {16, 32, 136, 24}, "显示来源机器人QQ"},
                  {kBeeGroupBox, {16, 56, 216, 64}, "新版无限"},
                  {kBeeButtonIdLabel, {16 + 20, 56 + 23, 40, 24}, "按钮ID"},
                  {kBeeButtonIdBox, {16 + 63, 56 + 24, 144, 24}, ""},
              });
  HWND checkBox = GetDlgItem(window, kBeeShowSourceCheckBox);
  HWND buttonIdBox = GetDlgItem(window, kBeeButtonIdBox);
  EXPECT_EQ(SendMessageW(checkBox, BM_GETCHECK, 0, 0), BST_CHECKED);

  SendMessageW(buttonIdBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
  EXPECT_EQ(config(kAppId, "按钮ID"), "abc");
  typeKeys(buttonIdBox, L"btn-42");
  EXPECT_EQ(config(kAppId, "按钮ID"), "btn-42");
  SendMessageW(checkBox, BM_CLICK, 0, 0);
  EXPECT_EQ(config("显示来源", "显示来源"), "假");
  SendMessageW(checkBox, BM_CLICK, 0, 0);
  EXPECT_EQ(config("显示来源", "显示来源"), "真");
  saveScreenshot(window, "settings-bee.png");
  typeKeys(buttonIdBox, L"");
  EXPECT_EQ(config(kAppId, "按钮ID"), "");
  EXPECT_EQ(windowText(buttonIdBox), L"");

  // A second open brings the open window back instead of making another.
  openSettingsWindow(host::HostKind::kBee);
  pump(100);
  EXPECT_EQ(settingsWindows().size(), 1u);

  closeFromAnotherThread(window, kBeeButtonIdBox);
}

TEST_F(CzSettingsWindowGui, ListsTheBotsAndEditsTheChosenOne) {
  host_.setReply(25, std::string(R"json({"data":[{"昵称":"甲","APPID":"102000001"},)json"
                                 R"json({"昵称":"乙(测试)","APPID":"102000003"}]})json"));
  store("Cz", "秘钥", "Cz_654321");
  store("102000003", "按钮ID", "btn-3");
  const std::string before = configBytes();

  HWND window = open(host::HostKind::kCz);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(configBytes(), before) << "opening wrote to the file";
  checkLayout(window, {50, 50, 229, 177},
              {
                  {kCzRelayKeyLabel, {0, 0, 64, 24}, "秘钥："},
                  {kCzRelayKeyBox, {32, 1, 184, 22}, "Cz_654321"},
                  {kCzShowSourceCheckBox, {8, 24, 136, 24}, "显示来源机器人QQ"},
                  {kCzGroupBox, {0, 48, 216, 88}, "配置"},
                  {kCzRobotListLabel, {6, 48 + 14, 80, 24}, "请选择机器人"},
                  {kCzRobotListBox, {80, 48 + 16, 120, 20}, ""},
                  {kCzButtonIdLabel, {6, 48 + 55, 40, 24}, "按钮ID"},
                  {kCzButtonIdBox, {47, 48 + 56, 144, 24}, ""},
                  {kCzOwnBotQqLabel, {8, 48 + 32, 56, 24}, "本官机QQ"},
                  {kCzOwnBotQqBox, {66, 48 + 32, 120, 24}, ""},
              });
  HWND list = GetDlgItem(window, kCzRobotListBox);
  HWND buttonIdBox = GetDlgItem(window, kCzButtonIdBox);
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
  std::array<wchar_t, 64> item{};
  SendMessageW(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item.data()));
  EXPECT_EQ(std::wstring(item.data()), wide("乙(测试)(102000003)"));

  // Typing before a bot is chosen belongs to no bot.
  SendMessageW(buttonIdBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"early"));
  EXPECT_EQ(configBytes(), before);

  // The user picks the second bot: the list sends its notification.
  SendMessageW(list, CB_SETCURSEL, 1, 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(kCzRobotListBox, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(windowText(buttonIdBox), L"btn-3");
  EXPECT_EQ(configBytes(), before) << "showing the bot's id wrote to the file";

  typeKeys(buttonIdBox, L"new");
  EXPECT_EQ(config("102000003", "按钮ID"), "new");
  EXPECT_EQ(configBytes().find("[测试]"), std::string::npos);
  const std::string afterEdit = configBytes();
  SendMessageW(GetDlgItem(window, kCzOwnBotQqBox), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(L"12345"));
  EXPECT_EQ(configBytes(), afterEdit);

  SendMessageW(GetDlgItem(window, kCzShowSourceCheckBox), BM_CLICK, 0, 0);
  EXPECT_EQ(config("显示来源", "显示来源"), "真");
  saveScreenshot(window, "settings-cz.png");

  closeFromAnotherThread(window, kCzButtonIdBox);
}

}  // namespace
}  // namespace vantor::core
