#pragma once

#include <QString>
#include <QUrl>

// Where the hosted backend lives and the publishable key it expects.
// Both are settings: AMBREL_BACKEND_URL and AMBREL_BACKEND_KEY override the built-in values.
struct BackendConfig {
    QUrl url;        // the project's base URL, without a trailing slash
    QString apiKey;  // publishable: sent as "apikey" with every request

    static QString defaultUrl();
    static QString defaultApiKey();

    // Reads the environment; throws std::invalid_argument for an unusable URL.
    static BackendConfig fromEnvironment();

    // Accepts https anywhere and plain http only on the loopback interface, so that an
    // account password is never sent in the clear over a network.
    // Throws std::invalid_argument naming the setting.
    static BackendConfig make(const QString& url, const QString& apiKey);
};
