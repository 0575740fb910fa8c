#pragma once

#include "features/product/presentation/widgets/product_form_utils.h"

#include "core/components/desktop_detail_dialog.h"
#include "core/format/status_type.h"
#include "features/characteristics/presentation/widgets/characteristic_display_value.h"
#include "features/product/data/models/product_model.h"

#include <QCoro/QCoroTask>

// In stock, low stock or out of stock, in the language shown; any other status reads as inactive.
QString productStatusLabel(StatusType status);

// "#,###.##" in en_US (no trailing zeros), a blank and the currency.
QString formatProductPrice(double value);

struct CharacteristicsQuickStats {
    int total = 0;
    int filled = 0;
    int missing = 0;

    static CharacteristicsQuickStats compute(const QList<Characteristic>& characteristics,
                                             const CharacteristicOptionsMap& optionsByCharacteristicId,
                                             const QList<ProductCharacteristicValue>& values);
};

// The read-only view of one product: identity, stock, prices with the margin, its
// characteristic values and its note.
class ProductDetailsDialog : public DesktopDetailDialog {
    Q_OBJECT
public:
    struct Data {
        ProductModel product;
        QList<Characteristic> categoryCharacteristics;
        QList<ProductCharacteristicValue> characteristicValues;
        CharacteristicOptionsMap optionsByCharacteristicId;
    };

    explicit ProductDetailsDialog(const Data& data, QWidget* parent = nullptr);

    // Completes when the dialog closes.
    static QCoro::Task<> show(QWidget* context, Data data);

    // The margin in percent; none unless the selling price is above 0.
    static std::optional<double> marginOf(const ProductModel& product);
    // The date part of updatedAt.
    static std::optional<QString> updatedDateOf(const ProductModel& product);
    static QString footerStatText(const CharacteristicsQuickStats& stats);

    // For tests: every text the dialog shows, in order.
    QStringList shownTexts() const;

private:
    static DetailContent buildContent(const Data& data, ProductDetailsDialog* self);
};
