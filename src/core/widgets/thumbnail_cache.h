#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Pictures decoded and scaled off the UI thread, kept in one cache bounded in bytes and keyed
// by the file, the size they are shown at and where they are read from. Requests wait in a
// bounded queue, newest first, so the pictures just brought into sight come before older
// ones; a request nobody waits for any more is dropped unread. Everything but decode() is for
// the UI thread.
class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    // Keeps a request's call-back alive; dropping it drops the call-back, and a decode
    // that nobody waits for any more is skipped.
    using Ticket = std::shared_ptr<void>;
    using Done = std::function<void(const QImage&)>;

    // The picture itself, or its small copy on disk (see ThumbnailFiles), made on first sight.
    enum class Source { picture, smallCopy };

    static ThumbnailCache& instance();

    // The picture scaled down to fit box (device pixels; never enlarged). A null image
    // when the file cannot be read; nothing when it has not been decoded at that size.
    std::optional<QImage> cached(const QString& path, QSize box, Source source = Source::picture) const;
    // Decodes in the background and calls done on the UI thread, with a null image when
    // the file cannot be read. Requests for one picture and size share one decode.
    Ticket request(const QString& path, QSize box, Done done, Source source = Source::picture);
    // Makes the picture's small copy in the background, after every waiting request.
    void prepare(const QString& path);

    // Reads the file scaled down to fit box; any thread.
    static QImage decode(const QString& path, QSize box);
    // Boxes are rounded up to this step, so small changes of a view's size reuse a picture.
    static QSize bucket(QSize box);

    void setLimitBytes(qint64 bytes);
    qint64 usedBytes() const { return qint64(images_.totalCost()) * 1024; }
    int decodeCount() const { return decodes_; }
    int madeCount() const { return made_; }
    int pendingCount() const { return int(pending_.size()); }
    // How many pictures are read side by side.
    int readerCount() const { return pool_.maxThreadCount(); }
    // While held, nothing new starts decoding (what is running finishes).
    void setHeld(bool held);
    void clear();

    ~ThumbnailCache() override;

private:
    struct Job;
    ThumbnailCache();
    void enqueue(const std::shared_ptr<Job>& job, bool first);
    void trimQueue();
    void pump();
    void finish(const std::shared_ptr<Job>& job, const QImage& image, bool made);

    QCache<QString, QImage> images_;  // cost in KiB
    QHash<QString, std::shared_ptr<Job>> pending_;
    std::deque<std::shared_ptr<Job>> queue_;
    QThreadPool pool_;
    int running_ = 0;
    bool held_ = false;
    int decodes_ = 0;
    int made_ = 0;
};
