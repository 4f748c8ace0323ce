/*
 * Turns C++ values into VARIANTs and member names into IDispatch calls. A DispatchObject comes
 * from create or callForObject and owns one reference; put, call and callForObject all end in
 * invoke, which looks the name up again each time before it calls the member. COM must be
 * initialised on the thread before create, and stay so until the objects are released.
 */
#include "platform/win32/com_dispatch.h"

#include <objbase.h>
#include <oleauto.h>

#include <vector>

namespace vantor::platform {

Variant Variant::fromBool(bool value) {
  Variant variant;
  variant.value_.vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so the bool cannot simply be assigned.
  variant.value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return variant;
}

Variant Variant::fromLong(long value) {
  Variant variant;
  variant.value_.vt = VT_I4;
  variant.value_.lVal = value;
  return variant;
}

Variant Variant::fromText(std::u16string_view text) {
  Variant variant;
  BSTR string = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                  static_cast<UINT>(text.size()));
  // The type is set only once there is a string; after a failed allocation the variant stays empty
  // and its destructor has nothing to free.
  if (string != nullptr) {
    variant.value_.vt = VT_BSTR;
    variant.value_.bstrVal = string;
  }
  return variant;
}

std::optional<long> Variant::asLong() const {
  Variant converted;
  // The conversion goes into a second variant, so the source keeps its type and value; text "12"
  // gives 12.
  if (FAILED(VariantChangeType(converted.get(), const_cast<VARIANT*>(&value_), 0, VT_I4))) {
    return std::nullopt;
  }
  return converted.value_.lVal;
}

std::optional<std::u16string> Variant::asText() const {
  Variant converted;
  if (FAILED(VariantChangeType(converted.get(), const_cast<VARIANT*>(&value_), 0, VT_BSTR))) {
    return std::nullopt;
  }
  const BSTR string = converted.value_.bstrVal;
  // The length comes from the BSTR itself, so embedded nulls are kept.
  return std::u16string(reinterpret_cast<const char16_t*>(string), SysStringLen(string));
}

DispatchObject::DispatchObject(DispatchObject&& other) noexcept : object_(other.object_) {
  other.object_ = nullptr;
}

DispatchObject& DispatchObject::operator=(DispatchObject&& other) noexcept {
  // Without this test, self-assignment would release the very reference it goes on holding.
  if (this != &other) {
    if (object_ != nullptr) {
      object_->Release();
    }
    object_ = other.object_;
    other.object_ = nullptr;
  }
  return *this;
}

DispatchObject::~DispatchObject() {
  if (object_ != nullptr) {
    object_->Release();
  }
}

DispatchObject DispatchObject::create(const wchar_t* progId) {
  CLSID classId{};
  if (FAILED(CLSIDFromProgID(progId, &classId))) {
    return {};
  }
  IDispatch* object = nullptr;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&object)))) {
    return {};
  }
  return DispatchObject(object);
}

bool DispatchObject::put(const wchar_t* name, const Variant& value) {
  return invoke(name, DISPATCH_PROPERTYPUT, {&value}, nullptr);
}

bool DispatchObject::call(const wchar_t* name, std::initializer_list<const Variant*> arguments,
                          Variant* result) {
  // Both flags are passed because a late-bound caller cannot tell a method from a property read.
  return invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments, result);
}

DispatchObject DispatchObject::callForObject(const wchar_t* name,
                                             std::initializer_list<const Variant*> arguments) {
  Variant result;
  if (!call(name, arguments, &result) || result.value().vt != VT_DISPATCH ||
      result.value().pdispVal == nullptr) {
    return {};
  }
  IDispatch* object = result.value().pdispVal;
  // `result` releases its own reference when this function returns, so the new owner needs one
  // more.
  object->AddRef();
  return DispatchObject(object);
}

bool DispatchObject::invoke(const wchar_t* name, WORD kind,
                            std::initializer_list<const Variant*> arguments, Variant* result) {
  if (object_ == nullptr) {
    return false;
  }
  LPOLESTR member = const_cast<LPOLESTR>(name);
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object_->GetIDsOfNames(IID_NULL, &member, 1, LOCALE_USER_DEFAULT, &id))) {
    return false;
  }
  // IDispatch takes the arguments last to first; they are read, not changed.
  std::vector<VARIANT> reversed;
  reversed.reserve(arguments.size());
  for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it) {
    // These are shallow copies: strings and objects still belong to the caller's Variants, so the
    // vector must not clear them. Arguments a, b, c are stored as c, b, a.
    reversed.push_back((*it)->value());
  }
  DISPPARAMS parameters{};
  parameters.rgvarg = reversed.data();
  parameters.cArgs = static_cast<UINT>(reversed.size());
  // A property write has to pass its new value as an argument named DISPID_PROPERTYPUT.
  DISPID namedPut = DISPID_PROPERTYPUT;
  if (kind == DISPATCH_PROPERTYPUT) {
    parameters.rgdispidNamedArgs = &namedPut;
    parameters.cNamedArgs = 1;
  }
  // Takes a result the caller did not ask for and frees it on return.
  Variant ignored;
  return SUCCEEDED(object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters,
                                   result != nullptr ? result->get() : ignored.get(), nullptr,
                                   nullptr));
}

}  // namespace vantor::platform
