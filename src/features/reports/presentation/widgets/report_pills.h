#pragma once

#include "core/theme/app_theme.h"
#include "features/reports/data/models/inventory_valuation_model.h"
#include "features/reports/data/models/stock_movement_model.h"

#include "core/widgets/painted_label.h"

namespace reports {

enum class ReportPillTone { success, warning, error };

// A fully rounded pill with a small bold label, or an 8 px dot alone.
class ReportStatusPill : public PaintedLabel {
    Q_OBJECT
public:
    ReportStatusPill(const QString& label, const ThemeColor& background, const ThemeColor& foreground, bool dotOnly,
                     QWidget* parent = nullptr);

    // The label unchanged: completed and approved read as success, rejected and cancelled
    // as error, anything else as warning.
    static ReportStatusPill* generic(const QString& text, QWidget* parent = nullptr);
    // A dot: healthy in the success pair, low in warning, out in error.
    static ReportStatusPill* stockStatus(StockStatus status, QWidget* parent = nullptr);
    static ReportPillTone stockTone(StockStatus status);
    static ReportPillTone genericTone(const QString& text);
    // Fill and text colour of a tone (the theme's soft pairs).
    static ThemeColor background(ReportPillTone tone);
    static ThemeColor foreground(ReportPillTone tone);

    bool isDotOnly() const { return dotOnly_; }
    QColor backgroundColor() const { return background_.resolve(); }
    QColor foregroundColor() const { return foreground_.resolve(); }
    // Slightly rounded corners instead of a fully rounded pill.
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor background_;
    ThemeColor foreground_;
    bool dotOnly_;
    qreal radius_ = -1;
};

// The kind of a stock movement in a slightly rounded pill: sale (error colours),
// purchase (success) or adjustment (warning).
class MovementTypePill : public ReportStatusPill {
    Q_OBJECT
public:
    explicit MovementTypePill(StockMovementType type, QWidget* parent = nullptr);
    static ReportPillTone tone(StockMovementType type);
    static QString labelFor(StockMovementType type);
    StockMovementType type() const { return type_; }

private:
    StockMovementType type_;
};

}  // namespace reports
