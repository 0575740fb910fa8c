#pragma once

#include "core/theme/app_theme_colors.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_state.h"

#include <QWidget>

#include <memory>

class AppLabel;
class MaterialIconView;
class QVBoxLayout;
class WindowSizeWatcher;
class WrapLayout;

namespace stock_adjustment {

class StockAdjustmentCubit;
class WarningBadge;

// A label in capitals above a coloured figure.
class SummaryCard : public QWidget {
    Q_OBJECT
public:
    explicit SummaryCard(QWidget* parent = nullptr);
    void set(const QString& label, const QString& value, AppThemeColors::Role color);
    QString valueText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppLabel* label_;
    AppLabel* value_;
};

// One line's move from its current to its new stock.
class MovementPreviewItem : public QWidget {
    Q_OBJECT
public:
    explicit MovementPreviewItem(const StockAdjustmentItemModel& item, QWidget* parent = nullptr);
    AppLabel* fromValue() const { return from_; }
    AppLabel* toValue() const { return to_; }
    AppLabel* quantityLabel() const { return quantity_; }
    WarningBadge* badge() const { return badge_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppLabel* from_;
    AppLabel* to_;
    AppLabel* quantity_;
    WarningBadge* badge_ = nullptr;
};

// The right-hand summary of the adjustment being edited; read-only.
class ImpactAnalysisPanel : public QWidget {
    Q_OBJECT
public:
    explicit ImpactAnalysisPanel(std::shared_ptr<StockAdjustmentCubit> cubit, QWidget* parent = nullptr);

    void render();
    // 340 in a window at least 1280 wide, else 280.
    static int panelWidthFor(int windowWidth) { return windowWidth >= 1280 ? 340 : 280; }
    static int cardWidthFor(int panelWidth) { return (panelWidth - 24) / 2; }

    SummaryCard* increaseCard() const { return increase_; }
    SummaryCard* decreaseCard() const { return decrease_; }
    AppLabel* netValue() const { return netValue_; }
    MaterialIconView* netIcon() const { return netIcon_; }
    AppLabel* valuationValue() const { return valuation_; }
    const QList<MovementPreviewItem*>& previewItems() const { return items_; }
    AppLabel* noAdjustmentsLabel() const { return noAdjustments_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyWidth();

    std::shared_ptr<StockAdjustmentCubit> cubit_;
    WindowSizeWatcher* watcher_;
    AppLabel* title_;
    AppLabel* subtitle_;
    SummaryCard* increase_;
    SummaryCard* decrease_;
    AppLabel* netLabel_;
    AppLabel* netValue_;
    MaterialIconView* netIcon_;
    AppLabel* valuationLabel_;
    AppLabel* valuation_;
    AppLabel* previewTitle_;
    AppLabel* noAdjustments_;
    QWidget* previewHost_;
    QVBoxLayout* previewLayout_;
    QList<MovementPreviewItem*> items_;
    AppLabel* footer_;
};

}  // namespace stock_adjustment
