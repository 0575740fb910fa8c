#pragma once

#include <QObject>

#include <optional>

namespace till_sync {

// How far this till's clock is from its shop server's, as the sync last read it. The shop
// server feature sets it and the counter warns from it, neither knowing the other. Lives on
// the window's thread.
class ServerClock : public QObject {
    Q_OBJECT
public:
    // Clocks farther apart than this date sales visibly wrong: a warning shows.
    static constexpr qint64 kToleranceSeconds = 5 * 60;

    static ServerClock& instance();

    // The till's clock less the server's, in seconds; none when unknown (no sync yet).
    void setOffset(std::optional<qint64> seconds);
    std::optional<qint64> offsetSeconds() const { return offset_; }
    // The clocks are farther apart than the tolerance.
    bool off() const { return offset_ && (*offset_ > kToleranceSeconds || *offset_ < -kToleranceSeconds); }

Q_SIGNALS:
    void changed();

private:
    std::optional<qint64> offset_;
};

}  // namespace till_sync
