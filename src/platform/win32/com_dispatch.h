// Late-bound calls on COM objects by member name, through IDispatch.
//
// A failing call gives false (or an empty object) and nothing else: callers
// treat an operation that failed as an empty result.
//
// Thread-compatible: an object belongs to the thread (and apartment) that made it.
#ifndef VANTOR_PLATFORM_WIN32_COM_DISPATCH_H_
#define VANTOR_PLATFORM_WIN32_COM_DISPATCH_H_

#include <oaidl.h>
#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::platform {

// A VARIANT that clears itself.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value_); }

  static Variant fromBool(bool value);
  static Variant fromLong(long value);
  static Variant fromText(std::u16string_view text);

  VARIANT* get() { return &value_; }
  const VARIANT& value() const { return value_; }

  // Returns the value as a number or text, converting it when it is of another
  // kind; nothing when it cannot be converted.
  std::optional<long> asLong() const;
  std::optional<std::u16string> asText() const;

 private:
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }

  VARIANT value_;
};

// An owned IDispatch reference.
class DispatchObject {
 public:
  DispatchObject() = default;
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;
  DispatchObject(DispatchObject&& other) noexcept;
  DispatchObject& operator=(DispatchObject&& other) noexcept;
  ~DispatchObject();

  // Creates an object by its ProgID ("VBScript.RegExp"). Empty on failure.
  static DispatchObject create(const wchar_t* progId);

  explicit operator bool() const { return object_ != nullptr; }

  // Writes a property.
  bool put(const wchar_t* name, const Variant& value);

  // Calls a method or reads a property (with arguments for an indexed one).
  bool call(const wchar_t* name, std::initializer_list<const Variant*> arguments, Variant* result);

  // The same, for a result that is an object. Empty when it is none.
  DispatchObject callForObject(const wchar_t* name,
                               std::initializer_list<const Variant*> arguments);

 private:
  explicit DispatchObject(IDispatch* owned) : object_(owned) {}
  bool invoke(const wchar_t* name, WORD kind, std::initializer_list<const Variant*> arguments,
              Variant* result);

  IDispatch* object_ = nullptr;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_WIN32_COM_DISPATCH_H_
