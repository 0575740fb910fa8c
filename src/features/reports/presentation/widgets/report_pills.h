#pragma once

#include "core/theme/app_theme.h"

#include <QWidget>

namespace reports {

enum class ReportPillTone { success, warning, error };

// A fully rounded pill with a small bold label, or an 8 px dot alone.
class ReportStatusPill : public QWidget {
    Q_OBJECT
public:
    ReportStatusPill(const QString& label, const ThemeColor& background, const ThemeColor& foreground, bool dotOnly,
                     QWidget* parent = nullptr);

    // The label unchanged: completed and approved read as success, rejected and cancelled
    // as error, anything else as warning.
    static ReportStatusPill* generic(const QString& text, QWidget* parent = nullptr);
    static ReportPillTone genericTone(const QString& text);
    // Fill and text colour of a tone (the theme's soft pairs).
    static ThemeColor background(ReportPillTone tone);
    static ThemeColor foreground(ReportPillTone tone);

    QString label() const { return label_; }
    bool isDotOnly() const { return dotOnly_; }
    QColor backgroundColor() const { return background_.resolve(); }
    QColor foregroundColor() const { return foreground_.resolve(); }
    // Slightly rounded corners instead of a fully rounded pill.
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    ThemeColor background_;
    ThemeColor foreground_;
    bool dotOnly_;
    qreal radius_ = -1;
};

}  // namespace reports
