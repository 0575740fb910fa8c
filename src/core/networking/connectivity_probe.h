#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace ConnectivityProbe {
// Whether the host name resolves to at least one address within the time-out. Every
// failure and the time-out answer false; the host itself is never contacted.
QCoro::Task<bool> hasConnectivity(QString host, int timeoutMs = 5000);
}  // namespace ConnectivityProbe
