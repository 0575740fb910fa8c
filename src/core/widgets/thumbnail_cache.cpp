#include "core/widgets/thumbnail_cache.h"

#include "core/utils/ui_thread.h"
#include "core/widgets/picture_reader.h"
#include "core/widgets/thumbnail_files.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr int kBucket = 32;
constexpr qint64 kDefaultLimitBytes = 48LL * 1024 * 1024;
// Enough for several pages of cards; beyond it the oldest background copies are left for
// their first sight.
constexpr std::size_t kMaxQueued = 256;

QString keyOf(const QString& path, QSize box, ThumbnailCache::Source source) {
    return (source == ThumbnailCache::Source::smallCopy ? QStringLiteral("s|") : QStringLiteral("p|")) + path +
           QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
}

QString prepareKeyOf(const QString& path) { return QStringLiteral("m|") + path; }

int costOf(const QImage& image) { return std::max(1, int(image.sizeInBytes() / 1024)); }

struct Waiter {
    ThumbnailCache::Done done;
};

}  // namespace

struct ThumbnailCache::Job {
    QString path;
    QSize box;
    Source source = Source::picture;
    bool prepareOnly = false;
    QString key;
    std::mutex mutex;
    std::vector<std::weak_ptr<Waiter>> waiters;

    bool wanted() {
        if (prepareOnly) return true;
        std::lock_guard lock(mutex);
        return std::any_of(waiters.begin(), waiters.end(), [](const auto& w) { return !w.expired(); });
    }
};

ThumbnailCache& ThumbnailCache::instance() {
    AMBREL_ASSERT_UI_THREAD("ThumbnailCache::instance");
    static ThumbnailCache cache;
    return cache;
}

ThumbnailCache::ThumbnailCache() {
    setLimitBytes(kDefaultLimitBytes);
    // A page's pictures in sight are read side by side on every processor but the one the
    // window needs; on one processor, one at a time.
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    pool_.setExpiryTimeout(5000);
}

ThumbnailCache::~ThumbnailCache() {
    queue_.clear();
    pool_.clear();
    pool_.waitForDone();
}

void ThumbnailCache::setLimitBytes(qint64 bytes) { images_.setMaxCost(int(std::max<qint64>(1, bytes / 1024))); }

void ThumbnailCache::clear() {
    images_.clear();
    decodes_ = 0;
    made_ = 0;
}

void ThumbnailCache::setHeld(bool held) {
    held_ = held;
    pump();
}

QSize ThumbnailCache::bucket(QSize box) {
    const auto up = [](int v) { return std::max(kBucket, (v + kBucket - 1) / kBucket * kBucket); };
    return {up(box.width()), up(box.height())};
}

QImage ThumbnailCache::decode(const QString& path, QSize box) { return readPictureToFit(path, box); }

std::optional<QImage> ThumbnailCache::cached(const QString& path, QSize box, Source source) const {
    if (const QImage* hit = images_.object(keyOf(path, box, source))) return *hit;
    return std::nullopt;
}

ThumbnailCache::Ticket ThumbnailCache::request(const QString& path, QSize box, Done done, Source source) {
    auto waiter = std::make_shared<Waiter>(Waiter{std::move(done)});
    const QString key = keyOf(path, box, source);
    if (const QImage* hit = images_.object(key)) {
        const QImage image = *hit;
        waiter->done(image);
        return waiter;
    }
    if (auto found = pending_.constFind(key); found != pending_.constEnd()) {
        std::shared_ptr<Job> job = *found;
        {
            std::lock_guard lock(job->mutex);
            job->waiters.push_back(waiter);
        }
        // Asked again: to the front, if it has not started yet.
        if (auto queued = std::find(queue_.begin(), queue_.end(), job); queued != queue_.end()) {
            queue_.erase(queued);
            queue_.push_front(job);
        }
        return waiter;
    }
    auto job = std::make_shared<Job>();
    job->path = path;
    job->box = box;
    job->source = source;
    job->key = key;
    job->waiters.push_back(waiter);
    enqueue(job, true);
    return waiter;
}

void ThumbnailCache::prepare(const QString& path) {
    if (path.isEmpty()) return;
    const QString key = prepareKeyOf(path);
    if (pending_.contains(key)) return;
    auto job = std::make_shared<Job>();
    job->path = path;
    job->prepareOnly = true;
    job->key = key;
    enqueue(job, false);
}

void ThumbnailCache::enqueue(const std::shared_ptr<Job>& job, bool first) {
    pending_.insert(job->key, job);
    if (first)
        queue_.push_front(job);
    else
        queue_.push_back(job);
    trimQueue();
    pump();
}

void ThumbnailCache::trimQueue() {
    if (queue_.size() <= kMaxQueued) return;
    const auto drop = [this](auto&& which) {
        for (auto it = queue_.begin(); it != queue_.end() && queue_.size() > kMaxQueued;) {
            if (which(**it)) {
                pending_.remove((*it)->key);
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop([](Job& job) { return !job.wanted(); });
    // The oldest background copies go; their pictures get them when first seen.
    while (queue_.size() > kMaxQueued) {
        auto oldest = std::find_if(queue_.rbegin(), queue_.rend(), [](const auto& job) { return job->prepareOnly; });
        if (oldest == queue_.rend()) break;  // every one is waited for by a view on screen
        pending_.remove((*oldest)->key);
        queue_.erase(std::next(oldest).base());
    }
}

void ThumbnailCache::pump() {
    while (!held_ && !queue_.empty() && running_ < pool_.maxThreadCount()) {
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        if (!job->wanted()) {
            // Cards already gone (a keystroke later): not read at all.
            pending_.remove(job->key);
            continue;
        }
        ++running_;
        pool_.start([this, job] {
            QImage image;
            bool made = false;
            if (job->prepareOnly) {
                made = !QFileInfo::exists(ThumbnailFiles::pathFor(job->path)) && ThumbnailFiles::prepare(job->path);
            } else if (job->source == Source::smallCopy) {
                ThumbnailFiles::Loaded loaded = ThumbnailFiles::load(job->path, job->box);
                image = std::move(loaded.image);
                made = loaded.made;
            } else {
                image = decode(job->path, job->box);
            }
            QMetaObject::invokeMethod(
                this, [this, job, image, made] { finish(job, image, made); }, Qt::QueuedConnection);
        });
    }
}

void ThumbnailCache::finish(const std::shared_ptr<Job>& job, const QImage& image, bool made) {
    --running_;
    pending_.remove(job->key);
    if (made) ++made_;
    if (!job->prepareOnly) {
        ++decodes_;
        images_.insert(job->key, new QImage(image), costOf(image));
        std::vector<std::shared_ptr<Waiter>> waiting;
        {
            std::lock_guard lock(job->mutex);
            for (const auto& w : job->waiters)
                if (auto alive = w.lock()) waiting.push_back(alive);
        }
        for (const auto& w : waiting) w->done(image);
    }
    pump();
}
