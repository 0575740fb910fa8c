#pragma once

#include "core/networking/backend_session.h"

#include <QString>

#include <optional>

// The client's own storage: the session and the PKCE verifier of a pending e-mail link, in
// an owner-only "session.json" beside the preference file. Kept out of the preference store
// and out of the log: both are secrets.
class BackendSessionStore {
public:
    struct PendingVerifier {
        QString verifier;
        bool passwordRecovery = false;  // the link will come from a password-reset e-mail
    };

    explicit BackendSessionStore(QString filePath);

    // "session.json" in the folder of PreferenceStore::defaultPath().
    static QString defaultPath();

    // A missing or damaged file reads as nothing.
    std::optional<BackendSession> session() const { return session_; }
    std::optional<PendingVerifier> codeVerifier() const { return verifier_; }

    // Each answers whether the file was written; the value is kept in memory either way.
    bool setSession(std::optional<BackendSession> session);
    bool setCodeVerifier(std::optional<PendingVerifier> verifier);
    // Drops both at once (sign-out).
    bool clear();
    // Off ("remember login" off in the settings): the session lives in memory only, and one
    // already in the file is removed from it.
    bool setKeepSession(bool keep);
    bool keepsSession() const { return keep_; }

    QString filePath() const { return path_; }

private:
    void load();
    bool save() const;

    QString path_;
    std::optional<BackendSession> session_;
    std::optional<PendingVerifier> verifier_;
    bool keep_ = true;
};
