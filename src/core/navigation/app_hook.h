#pragma once

// The function the application sets for a request made below the feature that answers it
// (labels, a refund, a supplier's sections): empty until set. Tag keeps two hooks of one
// function type apart.
template <typename Tag, typename Fn>
Fn& appHook() {
    static Fn instance;
    return instance;
}
