#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// Pictures decoded and scaled off the UI thread, kept in one bounded cache keyed by the
// file and the size they are shown at. Everything but decode() is for the UI thread.
class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    // Keeps a request's call-back alive; dropping it drops the call-back, and a decode
    // that nobody waits for any more is skipped.
    using Ticket = std::shared_ptr<void>;
    using Done = std::function<void(const QImage&)>;

    static ThumbnailCache& instance();

    // The picture scaled down to fit box (device pixels; never enlarged). A null image
    // when the file cannot be read; nothing when it has not been decoded at that size.
    std::optional<QImage> cached(const QString& path, QSize box) const;
    // Decodes in the background and calls done on the UI thread, with a null image when
    // the file cannot be read. Requests for one picture and size share one decode.
    Ticket request(const QString& path, QSize box, Done done);

    // Reads the file scaled down to fit box; any thread.
    static QImage decode(const QString& path, QSize box);
    // Boxes are rounded up to this step, so small changes of a view's size reuse a picture.
    static QSize bucket(QSize box);

    void setLimitBytes(qint64 bytes);
    int decodeCount() const { return decodes_; }
    int pendingCount() const { return int(pending_.size()); }
    void clear();

    ~ThumbnailCache() override;

private:
    struct Job;
    ThumbnailCache();
    void start(const std::shared_ptr<Job>& job);
    void finish(const std::shared_ptr<Job>& job, const QImage& image, bool decoded);

    QCache<QString, QImage> images_;  // cost in KiB
    QHash<QString, std::shared_ptr<Job>> pending_;
    QThreadPool pool_;
    int decodes_ = 0;
};
