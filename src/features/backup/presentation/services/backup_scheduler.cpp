#include "features/backup/presentation/services/backup_scheduler.h"

#include "features/backup/presentation/cubit/backup_cubit.h"

#include <QTimer>

BackupScheduler::BackupScheduler(std::shared_ptr<BackupCubit> cubit, std::function<bool()> ready, Timing timing)
    : cubit_(std::move(cubit)),
      ready_(std::move(ready)),
      timing_(timing),
      first_(std::make_unique<QTimer>()),
      ticker_(std::make_unique<QTimer>()) {
    first_->setSingleShot(true);
    QObject::connect(first_.get(), &QTimer::timeout, first_.get(), [this] { check(); });
    QObject::connect(ticker_.get(), &QTimer::timeout, ticker_.get(), [this] { check(); });
}

BackupScheduler::~BackupScheduler() = default;

void BackupScheduler::start() {
    first_->start(timing_.firstCheck);
    ticker_->start(timing_.interval);
}

void BackupScheduler::stop() {
    first_->stop();
    ticker_->stop();
}

bool BackupScheduler::isRunning() const { return ticker_->isActive(); }

void BackupScheduler::check() {
    if (ready_ && !ready_()) {
        if (!first_->isActive()) first_->start(timing_.firstCheck);
        return;
    }
    ++checks_;
    if (!reminded_) {
        reminded_ = true;
        if (remind_ && cubit_->needsReminder()) remind_();
    }
    cubit_->checkSchedule();  // runs on by itself; the holder lets one operation run at a time
}
