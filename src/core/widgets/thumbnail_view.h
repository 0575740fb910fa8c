#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/thumbnail_cache.h"

#include <QImage>
#include <QWidget>

#include <optional>

// A picture file drawn scaled down to fit (never enlarged), centred and clipped to
// rounded corners. It is decoded off the UI thread at the size shown; until then, and
// when the file cannot be read, the fallback icon (if any) shows instead.
class ThumbnailView : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailView(qreal radius, QWidget* parent = nullptr);

    void setPath(const std::optional<QString>& path);
    std::optional<QString> path() const { return path_; }
    void setFallbackIcon(const QString& name, int size, const ThemeColor& color);

    // The picture is decoded and painted (false while waiting and for an unreadable file).
    bool hasPicture() const { return !image_.isNull(); }
    // The decode has answered, with a picture or without.
    bool isSettled() const { return settled_; }

Q_SIGNALS:
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fetch();

    qreal radius_;
    std::optional<QString> path_;
    QString fallbackIcon_;
    int fallbackSize_ = 0;
    ThemeColor fallbackColor_;
    QImage image_;
    QSize requested_;
    ThumbnailCache::Ticket ticket_;
    bool settled_ = true;  // nothing to wait for without a path
};
