/*
 * Declares a widget that keeps the card data and one child widget per entry in the same order, and
 * whose height depends on its width.
 */
#pragma once

#include "features/reports/presentation/widgets/report_kit_types.h"

#include <QList>
#include <QWidget>

#include <vector>

namespace reports {

// The row of figure cards: 1 column below 900 px, 2 below 1280, else 4, 12 px apart,
// wrapping into as many lines as needed.
class ReportSummaryCards : public QWidget {
    Q_OBJECT
public:
    explicit ReportSummaryCards(std::vector<ReportSummaryCardData> cards = {}, QWidget* parent = nullptr);

    void setCards(std::vector<ReportSummaryCardData> cards);
    const std::vector<ReportSummaryCardData>& cards() const { return cards_; }
    // The list is a copy, but its pointers are valid only until the next setCards.
    QList<QWidget*> cardWidgets() const { return widgets_; }

    static int columnsForWidth(int width);
    int columnCount() const { return columnsForWidth(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // A minimum width of 0 lets the parent shrink the widget down to the one-column arrangement.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Returns the total height for a width; the cards are moved only when apply is true.
    int place(int width, bool apply) const;

    std::vector<ReportSummaryCardData> cards_;
    QList<QWidget*> widgets_;
};

}  // namespace reports
