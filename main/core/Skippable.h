#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "main/core/SkipReason.h"

namespace qv {

// The outcome of an analysis step: a value, or the reason the photo stays a
// framed photo. Steps return it instead of throwing, so every failure is
// visible at the call site.
template <class T>
class [[nodiscard]] Skippable {
public:
    Skippable(T value) : state_(std::move(value)) {}
    Skippable(SkipReason reason) : state_(reason) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    // Only on success.
    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only on failure.
    SkipReason reason() const { return std::get<SkipReason>(state_); }

private:
    std::variant<T, SkipReason> state_;
};

}  // namespace qv
