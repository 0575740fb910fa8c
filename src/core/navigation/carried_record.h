#pragma once

#include <memory>
#include <optional>
#include <utility>

// A record that a shell shortcut carries from the screen that takes it to the screen
// that performs it. The shell only passes it on, so it may hold a type it never sees
// completely; the two screens read it like an optional value. Copies share one
// immutable record.
template <class T>
class CarriedRecord {
public:
    CarriedRecord() = default;
    CarriedRecord(T value) : value_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit on purpose

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }  // NOLINT

private:
    std::shared_ptr<const T> value_;
};
