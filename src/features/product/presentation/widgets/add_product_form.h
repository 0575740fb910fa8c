#pragma once

#include "core/format/status_type.h"
#include "features/product/presentation/widgets/product_form_base.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AddProductCubit;
class CheckRow;
class CustomTextField;
class PreviewRow;
class StatusPreviewRow;

// The checklist and live preview beside the add form.
class ProductSummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProductSummaryPanel(QWidget* parent = nullptr);
    void setValues(double sellingPrice, double stock, const QString& name, const QString& sku, bool hasCategory,
                   bool hasUnit, const QString& statusText, StatusType status);

    QList<CheckRow*> checks;
    QList<PreviewRow*> previews;
    StatusPreviewRow* status;
};

class AddProductForm : public ProductFormBase {
    Q_OBJECT
public:
    explicit AddProductForm(std::shared_ptr<AddProductCubit> cubit, QWidget* parent = nullptr);

    CustomTextField* stockField() const { return stock_; }
    ProductSummaryPanel* summary() const { return summary_; }
    QWidget* saveButton() const { return save_; }
    QWidget* discardButton() const { return discard_; }

    void submit();
    void generateSku();
    void discard();
    bool hasUnsavedEntries() const override { return somethingEntered(); }
    double stock() const;
    StatusType previewStatus() const;
    QString previewStatusText() const;

protected:
    void updateSaveEnabled() override;
    void refresh() override;

private:
    void onState();
    bool somethingEntered() const;
    // A shop without categories or units adds its first ones here; the new one is chosen.
    QCoro::Task<> addCategory();
    QCoro::Task<> addUnit();
    // Reloads the pickers and chooses the category (or unit) just added under that name.
    QCoro::Task<> chooseAdded(bool category, QString name);

    std::shared_ptr<AddProductCubit> cubit_;
    // What the inventory settings fill in on a new product; not "something entered". The
    // default unit is chosen once the units are there, if it is among them.
    std::optional<qint64> wantedUnit_;
    std::optional<qint64> defaultUnit_;
    QString defaultMinStock_;
    CustomTextField* stock_;
    ProductSummaryPanel* summary_ = nullptr;
    QWidget* save_ = nullptr;
    QWidget* discard_ = nullptr;
};
