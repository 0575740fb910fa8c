#include "core/networking/connectivity_probe.h"

#include <QHostInfo>
#include <QObject>

#include <QCoro/QCoroSignal>

#include <chrono>

namespace {

// Carries the look-up's answer as a signal, so it can be awaited with a time-out.
class HostLookup : public QObject {
    Q_OBJECT
public:
    int start(const QString& host) {
        return QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
            const auto addresses = info.addresses();
            Q_EMIT finished(info.error() == QHostInfo::NoError && !addresses.isEmpty() && !addresses.first().isNull());
        });
    }

Q_SIGNALS:
    void finished(bool resolved);
};

}  // namespace

namespace ConnectivityProbe {

QCoro::Task<bool> hasConnectivity(QString host, int timeoutMs) {
    if (host.isEmpty()) co_return false;
    HostLookup lookup;
    const int id = lookup.start(host);
    auto answer = qCoro(&lookup, &HostLookup::finished, std::chrono::milliseconds(timeoutMs));
    const std::optional<bool> resolved = co_await answer;
    if (!resolved) QHostInfo::abortHostLookup(id);
    co_return resolved.value_or(false);
}

}  // namespace ConnectivityProbe

#include "connectivity_probe.moc"
