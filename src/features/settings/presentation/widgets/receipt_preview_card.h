#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QWidget>

class AppLabel;
class DecoratedBox;
class MaterialIconView;

namespace settings {

// A rule of floor(W / 6) equal dashes, each followed by a gap of 2.
class DashedDivider : public QWidget {
    Q_OBJECT
public:
    explicit DashedDivider(QWidget* parent = nullptr);
    // The dash rectangles' x and width for a rule of this width.
    static QList<QPair<qreal, qreal>> dashes(qreal width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A paper-like sample receipt that follows the receipt settings; its amounts are fixed.
class ReceiptPreviewCard : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPreviewCard(ReceiptSettings receipt, QWidget* parent = nullptr);

    void setReceipt(const ReceiptSettings& receipt);
    // widthMm × 2.6, kept between 180 and 320.
    static qreal paperWidth(int widthMm);

    DecoratedBox* paper() const { return paper_; }
    MaterialIconView* logo() const { return logo_; }
    AppLabel* header() const { return header_; }
    AppLabel* footer() const { return footer_; }
    QWidget* taxLine() const { return taxLine_; }
    AppLabel* cashierLine() const { return cashier_; }

private:
    DecoratedBox* paper_;
    MaterialIconView* logo_;
    AppLabel* header_;
    AppLabel* footer_;
    QWidget* taxLine_;
    AppLabel* cashier_;
};

}  // namespace settings
