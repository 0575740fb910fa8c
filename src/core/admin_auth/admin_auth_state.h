#pragma once

#include <variant>

struct AdminAuthInitial {
    bool operator==(const AdminAuthInitial&) const = default;
};
// A verification is running.
struct AdminAuthChecking {
    bool operator==(const AdminAuthChecking&) const = default;
};
// The last verification succeeded, or the password was just changed.
struct AdminAuthGranted {
    bool operator==(const AdminAuthGranted&) const = default;
};
// The last verification failed or raised an error.
struct AdminAuthDenied {
    bool operator==(const AdminAuthDenied&) const = default;
};
// A verification found no stored password.
struct AdminPasswordNotSet {
    bool operator==(const AdminPasswordNotSet&) const = default;
};

using AdminAuthState =
    std::variant<AdminAuthInitial, AdminAuthChecking, AdminAuthGranted, AdminAuthDenied, AdminPasswordNotSet>;
