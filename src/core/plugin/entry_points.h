// The fifteen entry points the hosts call, exported under their GBK names.
//
// The Windows build names the exports through the module definition file
// beside this one (stdcall, undecorated); the native build gives each
// function its export name as an assembler label, so that both libraries are
// driven by the same names. Every argument is a zero-terminated GBK text or
// null; the results are 32-bit values (a pointer in the Windows build).
//
// Thread-safe: the hosts may call from any of their threads.
#ifndef VANTOR_CORE_PLUGIN_ENTRY_POINTS_H_
#define VANTOR_CORE_PLUGIN_ENTRY_POINTS_H_

#include <cstdint>

#if defined(_WIN32)
#define VANTOR_ENTRY __stdcall
#define VANTOR_EXPORT_NAME(gbkName)
#else
#define VANTOR_ENTRY
#define VANTOR_EXPORT_NAME(gbkName) __asm__(gbkName)
#endif

extern "C" {

// The export names are the GBK bytes of the names in the comments.

// Bee_初始化
const char* VANTOR_ENTRY vantorBeeInitialise(const char* robotKey)
    VANTOR_EXPORT_NAME("Bee_\xb3\xf5\xca\xbc\xbb\xaf");
// Bee_插件被启用
int32_t VANTOR_ENTRY vantorBeeEnable(const char* robotKey)
    VANTOR_EXPORT_NAME("Bee_\xb2\xe5\xbc\xfe\xb1\xbb\xc6\xf4\xd3\xc3");
// Bee_插件被禁用
int32_t VANTOR_ENTRY vantorBeeDisable(const char* robotKey)
    VANTOR_EXPORT_NAME("Bee_\xb2\xe5\xbc\xfe\xb1\xbb\xbd\xfb\xd3\xc3");
// Bee_插件被卸载
int32_t VANTOR_ENTRY vantorBeeUnload(const char* robotKey)
    VANTOR_EXPORT_NAME("Bee_\xb2\xe5\xbc\xfe\xb1\xbb\xd0\xb6\xd4\xd8");
// Bee_插件设置
int32_t VANTOR_ENTRY vantorBeeSettings(const char* robotKey)
    VANTOR_EXPORT_NAME("Bee_\xb2\xe5\xbc\xfe\xc9\xe8\xd6\xc3");
// Bee_收到通常事件
int32_t VANTOR_ENTRY vantorBeeEvent(const char* robotKey, const char* groupOpenid,
                                    const char* third, const char* fourth, const char* eventKind,
                                    const char* sixth)
    VANTOR_EXPORT_NAME("Bee_\xca\xd5\xb5\xbd\xcd\xa8\xb3\xa3\xca\xc2\xbc\xfe");
// Bee_收到群聊消息
int32_t VANTOR_ENTRY vantorBeeGroupMessage(const char* robotKey, const char* groupOpenid,
                                           const char* third, const char* messageText,
                                           const char* fifth)
    VANTOR_EXPORT_NAME("Bee_\xca\xd5\xb5\xbd\xc8\xba\xc1\xc4\xcf\xfb\xcf\xa2");
// cz_初始化
const char* VANTOR_ENTRY vantorCzInitialise(const char* robotKey)
    VANTOR_EXPORT_NAME("cz_\xb3\xf5\xca\xbc\xbb\xaf");
// cz_插件启用
int32_t VANTOR_ENTRY vantorCzEnable(const char* robotKey)
    VANTOR_EXPORT_NAME("cz_\xb2\xe5\xbc\xfe\xc6\xf4\xd3\xc3");
// cz_插件禁用
int32_t VANTOR_ENTRY vantorCzDisable(const char* first)
    VANTOR_EXPORT_NAME("cz_\xb2\xe5\xbc\xfe\xbd\xfb\xd3\xc3");
// cz_插件卸载
int32_t VANTOR_ENTRY vantorCzUnload(const char* first)
    VANTOR_EXPORT_NAME("cz_\xb2\xe5\xbc\xfe\xd0\xb6\xd4\xd8");
// cz_插件设置
int32_t VANTOR_ENTRY vantorCzSettings(const char* robotKey)
    VANTOR_EXPORT_NAME("cz_\xb2\xe5\xbc\xfe\xc9\xe8\xd6\xc3");
// cz_私聊消息
int32_t VANTOR_ENTRY vantorCzPrivateMessage(const char* first, const char* second,
                                            const char* third, const char* fourth,
                                            const char* fifth)
    VANTOR_EXPORT_NAME("cz_\xcb\xbd\xc1\xc4\xcf\xfb\xcf\xa2");
// cz_群聊消息
int32_t VANTOR_ENTRY vantorCzGroupMessage(const char* robotKey, const char* second,
                                          const char* groupOpenid, const char* fourth,
                                          const char* messageText, const char* sixth)
    VANTOR_EXPORT_NAME("cz_\xc8\xba\xc1\xc4\xcf\xfb\xcf\xa2");
// cz_通常事件
int32_t VANTOR_ENTRY vantorCzEvent(const char* robotKey, const char* second,
                                   const char* groupOpenid, const char* fourth, const char* fifth,
                                   const char* eventKind, const char* seventh)
    VANTOR_EXPORT_NAME("cz_\xcd\xa8\xb3\xa3\xca\xc2\xbc\xfe");

}  // extern "C"

#endif  // VANTOR_CORE_PLUGIN_ENTRY_POINTS_H_
