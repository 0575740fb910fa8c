#include "core/widgets/thumbnail_cache.h"

#include <QImageReader>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr int kBucket = 32;
constexpr qint64 kDefaultLimitBytes = 48LL * 1024 * 1024;

QString keyOf(const QString& path, QSize box) {
    return path + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
}

int costOf(const QImage& image) { return std::max(1, int(image.sizeInBytes() / 1024)); }

struct Waiter {
    ThumbnailCache::Done done;
};

}  // namespace

struct ThumbnailCache::Job {
    QString path;
    QSize box;
    QString key;
    std::mutex mutex;
    std::vector<std::weak_ptr<Waiter>> waiters;

    bool wanted() {
        std::lock_guard lock(mutex);
        return std::any_of(waiters.begin(), waiters.end(), [](const auto& w) { return !w.expired(); });
    }
};

ThumbnailCache& ThumbnailCache::instance() {
    static ThumbnailCache cache;
    return cache;
}

ThumbnailCache::ThumbnailCache() {
    setLimitBytes(kDefaultLimitBytes);
    // Leaves cores for the database worker and the UI; decodes of one page still overlap.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
    pool_.setExpiryTimeout(5000);
}

ThumbnailCache::~ThumbnailCache() {
    pool_.clear();
    pool_.waitForDone();
}

void ThumbnailCache::setLimitBytes(qint64 bytes) { images_.setMaxCost(int(std::max<qint64>(1, bytes / 1024))); }

void ThumbnailCache::clear() {
    images_.clear();
    decodes_ = 0;
}

QSize ThumbnailCache::bucket(QSize box) {
    const auto up = [](int v) { return std::max(kBucket, (v + kBucket - 1) / kBucket * kBucket); };
    return {up(box.width()), up(box.height())};
}

QImage ThumbnailCache::decode(const QString& path, QSize box) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height())) {
        // The reader scales while decoding (a JPEG at an eighth of its size costs little).
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

std::optional<QImage> ThumbnailCache::cached(const QString& path, QSize box) const {
    if (const QImage* hit = images_.object(keyOf(path, box))) return *hit;
    return std::nullopt;
}

ThumbnailCache::Ticket ThumbnailCache::request(const QString& path, QSize box, Done done) {
    auto waiter = std::make_shared<Waiter>(Waiter{std::move(done)});
    const QString key = keyOf(path, box);
    if (const QImage* hit = images_.object(key)) {
        const QImage image = *hit;
        waiter->done(image);
        return waiter;
    }
    if (auto found = pending_.constFind(key); found != pending_.constEnd()) {
        std::lock_guard lock((*found)->mutex);
        (*found)->waiters.push_back(waiter);
        return waiter;
    }
    auto job = std::make_shared<Job>();
    job->path = path;
    job->box = box;
    job->key = key;
    job->waiters.push_back(waiter);
    pending_.insert(key, job);
    start(job);
    return waiter;
}

void ThumbnailCache::start(const std::shared_ptr<Job>& job) {
    pool_.start([this, job] {
        // Pictures of cards already gone (a keystroke later) are not decoded at all.
        const bool wanted = job->wanted();
        const QImage image = wanted ? decode(job->path, job->box) : QImage();
        QMetaObject::invokeMethod(
            this, [this, job, image, wanted] { finish(job, image, wanted); }, Qt::QueuedConnection);
    });
}

void ThumbnailCache::finish(const std::shared_ptr<Job>& job, const QImage& image, bool decoded) {
    pending_.remove(job->key);
    if (!decoded) {
        // Someone asked again while the skip was on its way: decode after all.
        if (job->wanted()) {
            pending_.insert(job->key, job);
            start(job);
        }
        return;
    }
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
