#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <QHostAddress>
#include <QList>

#include <chrono>
#include <functional>

// Bytes sent as they are to a printer: over raw TCP (a network printer's port 9100) or into
// a device file (a USB printer's /dev/usb/lp0). Each send opens, writes everything and
// closes within the deadline it is given.
namespace RawPrinter {

inline constexpr int kDefaultPort = 9100;

struct Target {
    enum class Kind { network, device };
    Kind kind = Kind::network;
    QString host;
    int port = kDefaultPort;
    QString device;  // the device file's path
};

enum class Failure {
    none,
    refused,        // nothing takes connections there: the printer is off or another port
    noAnswer,       // no connection before the deadline: absent, or the wrong address
    hostNotFound,   // the host name does not resolve
    stalled,        // it stopped taking bytes before the deadline: out of paper, cover open
    closed,         // it closed the connection before the end
    deviceMissing,  // no such device file, or nothing behind it: unplugged
    deviceDenied,   // this user may not write to the device file
    notDevice,      // the path is a plain file or a folder, left untouched
    badTarget,      // no host, a port outside 1..65535, or no device path
    other,
};

struct Result {
    Failure failure = Failure::none;
    qint64 written = 0;  // bytes the system took
    QString detail;      // the system's words, for the log

    bool ok() const { return failure == Failure::none; }
};

// Answers a host name's addresses, blocking; none when it does not resolve.
using Lookup = std::function<QList<QHostAddress>(const QString& host)>;
// The system's resolver (QHostInfo::fromName).
QList<QHostAddress> systemLookup(const QString& host);

// Blocks the calling thread until every byte went or the deadline passed, a host name's
// lookup included: a lookup still going at the deadline is left to end on its own thread
// (noAnswer). Never throws.
Result send(const Target& target, const QByteArray& bytes, std::chrono::milliseconds deadline,
            const Lookup& lookup = systemLookup);
// send() on a thread of the application's pool.
QFuture<Result> sendInBackground(Target target, QByteArray bytes, std::chrono::milliseconds deadline);

// "127.0.0.1:9100" or the device's path, for messages and the log.
QString describe(const Target& target);

}  // namespace RawPrinter
