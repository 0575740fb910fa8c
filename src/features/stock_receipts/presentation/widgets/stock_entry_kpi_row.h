#pragma once

#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QColor>
#include <QWidget>

class AppLabel;

// A figure card: title in capitals, value, optional footer, optional extra view, and an
// optional large faint icon behind it all.
class StatBentoCard : public QWidget {
    Q_OBJECT
public:
    StatBentoCard(const QString& title, const QString& value, const QString& footer = {}, const QString& icon = {},
                  QWidget* extra = nullptr, QWidget* parent = nullptr);
    QString value() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    AppLabel* value_;
};

// A 6-high rounded bar filled to a fraction (kept within 0..1).
class MiniProgressBar : public QWidget {
    Q_OBJECT
public:
    MiniProgressBar(double fraction, const QColor& color, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QColor color_;
};

// The three receipt figures, or their skeleton while loading.
class StockEntryKpiRow : public QWidget {
    Q_OBJECT
public:
    StockEntryKpiRow(const StockEntrySummary& summary, bool loading, QWidget* parent = nullptr);

    // Below 1000 the digits; from 1000 thousands with one decimal and "k".
    static QString formatCount(int count);
    // The cards' widths for a row of this width (3, 2 + 1 or 1 + 1 + 1 per line).
    static QList<int> cardWidths(int width);

    bool isSkeleton() const { return skeleton_; }
    const QList<QWidget*>& cards() const { return cards_; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QList<QWidget*> cards_;
    bool skeleton_;
};
