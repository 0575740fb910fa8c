#pragma once

#include "features/product/data/models/product_model.h"
#include "features/product/presentation/widgets/product_form_base.h"

#include <memory>

class AppButton;
class AppLabel;
class EditProductCubit;
class PreviewRow;
class StatusPreviewRow;

// The edit form's inventory card: the stock on hand read-only beside the minimum. While a
// blind stock take counts the product it reads "Being counted" instead (BlindCounts).
class InventoryReadOnlySection : public ProductSectionCard {
    Q_OBJECT
public:
    InventoryReadOnlySection(const ProductModel& product, CustomTextField* minStock, QWidget* parent = nullptr);
    AppLabel* stockValue() const { return value_; }

private:
    void showStock();

    QString productId_;
    std::optional<QString> unitName_;
    double stock_ = 0;
    AppLabel* value_ = nullptr;
};

// The product's fixed facts beside the edit form; its stock and stock status hidden while a
// blind stock take counts it, as the products page hides them.
class ProductReadOnlyInfoCard : public SideCard {
    Q_OBJECT
public:
    explicit ProductReadOnlyInfoCard(const ProductModel& product, QWidget* parent = nullptr);
    static QString createdText(const ProductModel& product);
    PreviewRow* stockRow() const { return stock_; }
    StatusPreviewRow* statusRow() const { return status_; }

private:
    ProductReadOnlyInfoCard(const ProductModel& product, QWidget* body, QWidget* parent);
    void showStock();

    QString productId_;
    double currentStock_ = 0;
    PreviewRow* stock_ = nullptr;
    StatusPreviewRow* status_ = nullptr;
};

class EditProductForm : public ProductFormBase {
    Q_OBJECT
public:
    EditProductForm(std::shared_ptr<EditProductCubit> cubit, ProductModel product, QWidget* parent = nullptr);

    bool isDirty() const;
    bool hasUnsavedEntries() const override { return isDirty(); }
    void handleClose();
    void submit();
    bool isSubmitting() const { return submitting_; }
    AppButton* saveButton() const { return save_; }
    QWidget* cancelButton() const { return cancel_; }
    InventoryReadOnlySection* inventory() const { return inventory_; }
    ProductReadOnlyInfoCard* readOnlyInfo() const { return info_; }

protected:
    void updateSaveEnabled() override;

private:
    void onState();
    void setSubmitting(bool submitting);

    std::shared_ptr<EditProductCubit> cubit_;
    ProductModel product_;
    AppButton* save_ = nullptr;
    QWidget* cancel_ = nullptr;
    InventoryReadOnlySection* inventory_ = nullptr;
    ProductReadOnlyInfoCard* info_ = nullptr;
    bool submitting_ = false;
    bool wasSaving_ = false;
};
