#pragma once

// Marks the administrator password recovery as running, for the whole process.
//
// Accepting the recovery code signs the backend client into the account's recovery
// session, and the client announces PASSWORD_RECOVERY as it does for a reset link. The
// account handling answers that event by replacing every screen with the account's
// password reset screen; it must skip that reaction while active() is true, or the
// administrator's new-password dialog would be torn down before the password is stored.
// The event is delivered from the event loop, so the flag has to stay set until the
// recovery has finished, not only while the code is being checked.
class AdminRecoveryInProgress {
public:
    static bool active();

    // Sets the flag for its lifetime; guards may overlap.
    class Guard {
    public:
        Guard();
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };
};
