#pragma once

#include "features/product/data/models/product_model.h"
#include "features/product/presentation/widgets/product_form_base.h"

#include <memory>

class AppButton;
class EditProductCubit;

// The edit form's inventory card: the stock on hand read-only beside the minimum.
class InventoryReadOnlySection : public ProductSectionCard {
    Q_OBJECT
public:
    InventoryReadOnlySection(double currentStock, const std::optional<QString>& unitName, CustomTextField* minStock,
                             QWidget* parent = nullptr);
};

// The product's fixed facts beside the edit form.
class ProductReadOnlyInfoCard : public SideCard {
    Q_OBJECT
public:
    explicit ProductReadOnlyInfoCard(const ProductModel& product, QWidget* parent = nullptr);
    static QString createdText(const ProductModel& product);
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

protected:
    void updateSaveEnabled() override;

private:
    void onState();
    void setSubmitting(bool submitting);

    std::shared_ptr<EditProductCubit> cubit_;
    ProductModel product_;
    AppButton* save_ = nullptr;
    QWidget* cancel_ = nullptr;
    bool submitting_ = false;
    bool wasSaving_ = false;
};
