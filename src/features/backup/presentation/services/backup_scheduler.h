#pragma once

#include <chrono>
#include <functional>
#include <memory>

class BackupCubit;
class QTimer;

// When the schedule looks: first soon after the start, then at every interval.
struct BackupScheduleTiming {
    std::chrono::milliseconds firstCheck{std::chrono::seconds(5)};
    std::chrono::milliseconds interval{std::chrono::seconds(60)};
};

// The automatic backup schedule of the whole run, started with the application (not with
// the settings page): a first look soon after the start, so that a backup missed while
// the application was closed runs within a minute, then one look a minute.
class BackupScheduler {
public:
    using Timing = BackupScheduleTiming;

    // ready answers whether the backup settings have been read; until then each look is
    // put off by firstCheck, so that defaults never decide.
    BackupScheduler(std::shared_ptr<BackupCubit> cubit, std::function<bool()> ready = nullptr, Timing timing = {});
    ~BackupScheduler();
    BackupScheduler(const BackupScheduler&) = delete;
    BackupScheduler& operator=(const BackupScheduler&) = delete;

    // Runs once, at the first look after the start, when a backup reminder is due.
    void setReminder(std::function<void()> remind) { remind_ = std::move(remind); }
    // Starting again starts over, with the timing given last.
    void start();
    void setTiming(Timing timing) { timing_ = timing; }
    void stop();
    bool isRunning() const;
    // The looks taken so far.
    int checks() const { return checks_; }

private:
    void check();

    std::shared_ptr<BackupCubit> cubit_;
    std::function<bool()> ready_;
    std::function<void()> remind_;
    bool reminded_ = false;
    Timing timing_;
    std::unique_ptr<QTimer> first_;
    std::unique_ptr<QTimer> ticker_;
    int checks_ = 0;
};
