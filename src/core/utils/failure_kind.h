#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

// What went wrong, as a value of the enum of the part that found it. The caller asks for
// its own enum with as<E>() and chooses the words the person reads from the answer; the
// English text beside it is for the log only and never decides anything.
class FailureKind {
public:
    FailureKind() = default;
    template <typename E>
    requires std::is_enum_v<E> FailureKind(E kind) : type_(typeid(E)), value_(static_cast<long long>(kind)) {}

    template <typename E>
    requires std::is_enum_v<E> std::optional<E> as()
    const {
        if (!type_ || *type_ != std::type_index(typeid(E))) return std::nullopt;
        return static_cast<E>(value_);
    }
    template <typename E>
    requires std::is_enum_v<E>
    bool is(E kind) const { return as<E>() == kind; }
    bool known() const { return type_.has_value(); }

    bool operator==(const FailureKind&) const = default;

private:
    std::optional<std::type_index> type_;
    long long value_ = 0;
};

// Thrown where a failure of a known kind is found; errorOf (api_error_model.h) keeps the
// kind in the failure a data source answers.
class KindedError : public std::runtime_error {
public:
    KindedError(FailureKind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    const FailureKind& kind() const { return kind_; }

private:
    FailureKind kind_;
};
