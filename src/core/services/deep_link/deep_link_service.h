#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QLocalServer;

// Makes the desktop start Ambrel for "corvanedesk" links and hands on the links that reach
// the running instance. Later launches reach it through a local socket that only the same
// user can connect to.
class DeepLinkService : public QObject {
    Q_OBJECT
public:
    explicit DeepLinkService(std::optional<QUrl> initialLink, QObject* parent = nullptr);
    ~DeepLinkService() override;

    // The per-user registry key on Windows; a desktop entry for the scheme elsewhere.
    // Throws std::runtime_error when the entry cannot be written.
    void registerWindowsProtocol();

    // Logs the start-up link and starts listening for links of later launches.
    QCoro::Task<> init();

    // A second launch: hands its link (possibly empty) to the running instance.
    // Answers false when no instance is running or the listener is not the current user's.
    static bool handOverToRunningInstance(const QString& link, int timeoutMs = 1000);
    // The same, sending only to a listener that runs as trustedUserId (not on Windows).
    static bool handOverToRunningInstance(const QString& link, int timeoutMs, uint trustedUserId);

    // The local socket's name for the current user: in the runtime folder, else in an
    // owner-only folder of the user's own.
    static QString channelName();
    // Where the desktop entry is written (not on Windows).
    static QString desktopEntryPath();
    // The user's default-application list (not on Windows).
    static QString mimeAppsListPath();
    // Only account callbacks are handed on.
    static bool isAuthLink(const QUrl& url);

Q_SIGNALS:
    // Every listener connected when a link arrives receives it; a link with no listener is lost.
    void uriStream(const QUrl& url);
    // A later launch asked to be shown.
    void activationRequested();

private:
    void registerDefaultHandler();
    void acceptConnection();
    // Links go out one at a time, in the order they arrived, each after its log line.
    QCoro::Task<> deliverQueued();

    std::optional<QUrl> initialLink_;
    QStringList queued_;
    bool delivering_ = false;
    QLocalServer* server_ = nullptr;
};
