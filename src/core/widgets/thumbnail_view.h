#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/thumbnail_cache.h"

#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// A picture file drawn scaled down to fit (never enlarged), centred and clipped to
// rounded corners. It is decoded off the UI thread at the size shown (a small copy once the
// view is in sight); until then, and when the file cannot be read, the fallback icon (if
// any) shows instead. A small copy that arrives later fades in (at once when motion is
// turned off).
class ThumbnailView : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailView(qreal radius, QWidget* parent = nullptr);

    void setPath(const std::optional<QString>& path);
    std::optional<QString> path() const { return path_; }
    void setFallbackIcon(const QString& name, int size, const ThemeColor& color);
    // Reads the picture's small copy on disk instead of the picture (many small views).
    void setSource(ThumbnailCache::Source source);
    ThumbnailCache::Source source() const { return source_; }
    // The box the picture is decoded for (device pixels).
    QSize box() const;

    // The picture is decoded and painted (false while waiting and for an unreadable file).
    bool hasPicture() const { return !image_.isNull(); }
    // The decode has answered, with a picture or without.
    bool isSettled() const { return settled_; }
    // The picture is drawn fully opaque (its fade-in is over).
    bool isFadedIn() const { return fade_->state() != QAbstractAnimation::Running; }

Q_SIGNALS:
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fetch();
    void restart();

    qreal radius_;
    std::optional<QString> path_;
    ThumbnailCache::Source source_ = ThumbnailCache::Source::picture;
    QString fallbackIcon_;
    int fallbackSize_ = 0;
    ThemeColor fallbackColor_;
    QImage image_;
    QSize requested_;
    ThumbnailCache::Ticket ticket_;
    QVariantAnimation* fade_;
    bool fetching_ = false;
    bool settled_ = true;  // nothing to wait for without a path
};
