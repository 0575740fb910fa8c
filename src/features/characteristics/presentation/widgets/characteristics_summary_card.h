#pragma once

#include "features/characteristics/presentation/widgets/characteristic_display_value.h"

#include <QWidget>

class QAbstractButton;

// The read-only card of one product's characteristic values: counts in the header, the
// first six rows, and the full list in CharacteristicsDetailsDialog.
class CharacteristicsSummaryCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString productName;
        std::optional<QString> categoryName;
        QList<Characteristic> characteristics;
        QList<ProductCharacteristicValue> productValues;
        CharacteristicOptionsMap optionsByCharacteristic;
        std::optional<QString> updatedLabel;
    };
    static constexpr int maxRows = 6;

    explicit CharacteristicsSummaryCard(Inputs inputs, QWidget* parent = nullptr);

    int shownRows() const { return rows_; }
    QAbstractButton* viewAllButton() const { return viewAll_; }
    QAbstractButton* moreLink() const { return more_; }
    QStringList pillTexts() const { return pills_; }
    void openDetails();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs inputs_;
    int rows_ = 0;
    QAbstractButton* viewAll_ = nullptr;
    QAbstractButton* more_ = nullptr;
    QStringList pills_;
};
