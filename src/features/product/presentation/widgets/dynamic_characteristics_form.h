#pragma once

#include "features/product/domain/entities/characteristics_form_context.h"

#include <QHash>
#include <QMap>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// One labelled control per characteristic of the category, chosen by its type. It holds
// no values of its own: every change goes out as a complete value record, and the owner
// passes the new lists back in.
class DynamicCharacteristicsForm : public QWidget {
    Q_OBJECT
public:
    using ChangeReport = std::function<void(const ProductCharacteristicValue&)>;

    explicit DynamicCharacteristicsForm(ChangeReport onChanged, QWidget* parent = nullptr);

    void setData(const QList<Characteristic>& characteristics, const QList<ProductCharacteristicValue>& values,
                 const OptionsByCharacteristicId& options, const QMap<QString, QString>& errors,
                 const QHash<qint64, QString>& unitSymbols);

    // The control of one characteristic and the error shown for it (tests).
    QWidget* control(const QString& characteristicId) const { return controls_.value(characteristicId); }
    QString errorShown(const QString& characteristicId) const;
    // The multiple-selection sheet's outcome, as "Done" delivers it.
    void chooseOptions(const QString& characteristicId, const QStringList& optionIds);
    // A picked day of a date characteristic.
    void chooseDate(const QString& characteristicId, const QDate& day);

    static QString numberText(double value);
    static QString dateText(const QDate& day);

private:
    ProductCharacteristicValue valueOf(const Characteristic& characteristic) const;
    const Characteristic* find(const QString& id) const;
    void rebuild();
    void refreshInPlace();
    QWidget* buildField(const Characteristic& characteristic, const ProductCharacteristicValue& value);
    void report(const ProductCharacteristicValue& value);
    void openMultiSelection(const QString& characteristicId);
    void openDatePicker(const QString& characteristicId);

    ChangeReport onChanged_;
    QList<Characteristic> characteristics_;
    QList<ProductCharacteristicValue> values_;
    OptionsByCharacteristicId options_;
    QMap<QString, QString> errors_;
    QHash<qint64, QString> unitSymbols_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QWidget*> errorLabels_;
    bool built_ = false;
    bool syncing_ = false;
};
