#pragma once

#include "core/format/status_type.h"
#include "features/category/data/models/category_model.h"
#include "features/unit/data/models/unit_model.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class AppLabel;
class CustomTextField;
class MaterialIconView;
class QComboBox;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class StatusChip;

// The seven text inputs of a product, created empty, owned by the form widget given.
class ProductFormFields {
public:
    explicit ProductFormFields(QWidget* owner);

    CustomTextField* name;
    CustomTextField* sku;
    CustomTextField* barcode;
    CustomTextField* costPrice;
    CustomTextField* sellingPrice;
    CustomTextField* minStockField;
    CustomTextField* note;

    double sell() const;
    double cost() const;
    double minStock() const;
    // (sell - cost) / sell * 100 while the selling price is above 0.
    // The selling price less its VAT when prices include VAT; the price itself otherwise.
    double sellExcludingVat() const;
    // Profit over the price less VAT: VAT is never the shop's profit.
    std::optional<double> marginPercent() const;

    QList<CustomTextField*> all() const { return {name, sku, barcode, costPrice, sellingPrice, minStockField, note}; }
};

// The rule of the name and SKU fields.
std::optional<QString> requiredTextValidator(const QString& value);
// A number field of the forms: the number keyboard and the rule of prices, or of stock
// quantities.
CustomTextField* createNumberField(const QString& label, const QString& supportingText, const QString& prefix,
                                   QWidget* parent, bool stockQuantity = false);

// A titled card of the product forms; children go into body().
class ProductSectionCard : public QWidget {
    Q_OBJECT
public:
    ProductSectionCard(const QString& icon, const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }
    QString title() const;

private:
    AppLabel* title_;
    QVBoxLayout* body_;
};

struct ProductDropdownOption {
    qint64 id = 0;
    QString label;
    bool operator==(const ProductDropdownOption&) const = default;
};

// A labelled picker of ids, or the empty-list notice when there is nothing to pick.
class ProductEntityDropdown : public QWidget {
    Q_OBJECT
public:
    using ChangeReport = std::function<void(std::optional<qint64>)>;
    ProductEntityDropdown(const QString& label, ChangeReport onChanged, const std::optional<QString>& emptyNotice,
                          bool required, QWidget* parent = nullptr);

    // Shows these options with this selection, without reporting anything.
    void setOptions(const QList<ProductDropdownOption>& options, std::optional<qint64> selected);
    std::optional<qint64> selectedId() const;
    bool showsNotice() const;
    QComboBox* comboBox() const { return combo_; }
    // The required rule; true when it passes.
    bool validate();
    QString errorText() const;
    QString label() const { return label_; }
    // Picks the entry with this id as the user does.
    void choose(qint64 id);
    // Offered beside the empty notice: adding the first entry without leaving the form.
    void setAddAction(const QString& label, std::function<void()> add);
    AppButton* addButton() const { return add_; }

private:
    ChangeReport onChanged_;
    QString label_;
    std::optional<QString> notice_;
    bool required_;
    QList<ProductDropdownOption> options_;
    QComboBox* combo_;
    QWidget* noticeBox_;
    AppButton* add_ = nullptr;
    AppLabel* error_;
    bool syncing_ = false;
};

class ProductBasicInfoSection : public ProductSectionCard {
    Q_OBJECT
public:
    struct Options {
        QString categoryLabel;
        QString unitLabel;
        std::function<void()> skuGenerator;
        QString skuSupportingText;
        QString barcodeSupportingText;
        bool pickersRequired = false;
        std::optional<QString> categoryEmptyNotice;
        std::optional<QString> unitEmptyNotice;
        ProductEntityDropdown::ChangeReport onCategoryChanged;
        ProductEntityDropdown::ChangeReport onUnitChanged;
    };
    ProductBasicInfoSection(ProductFormFields& fields, Options options, QWidget* parent = nullptr);

    void setData(const QList<CategoryModel>& categories, const QList<UnitModel>& units,
                 std::optional<qint64> selectedCategory, std::optional<qint64> selectedUnit);
    ProductEntityDropdown* categoryPicker() const { return category_; }
    ProductEntityDropdown* unitPicker() const { return unit_; }
    QWidget* generateButton() const { return generate_; }

private:
    ProductEntityDropdown* category_;
    ProductEntityDropdown* unit_;
    QWidget* generate_ = nullptr;
};

class MarginCard : public QWidget {
    Q_OBJECT
public:
    explicit MarginCard(QWidget* parent = nullptr);
    // sellingPrice: less its VAT, as the margin is figured.
    void setValues(std::optional<double> marginPercent, double sellingPrice, double costPrice);
    QString marginText() const;
    QString profitText() const;
    // 2 above 20, 1 above 0, 0 otherwise.
    int band() const { return band_; }

private:
    QWidget* box_;
    AppLabel* marginCaption_;
    AppLabel* margin_;
    AppLabel* profitCaption_;
    AppLabel* profit_;
    int band_ = 0;
};

class PricingSection : public ProductSectionCard {
    Q_OBJECT
public:
    PricingSection(CustomTextField* cost, CustomTextField* sell, MarginCard* margin, QWidget* parent = nullptr);
};

class ProductInventorySection : public ProductSectionCard {
    Q_OBJECT
public:
    ProductInventorySection(CustomTextField* firstStock, CustomTextField* minStock, QWidget* parent = nullptr);
};

class NotesSection : public ProductSectionCard {
    Q_OBJECT
public:
    NotesSection(CustomTextField* note, QWidget* parent = nullptr);
};

class SideCard : public QWidget {
    Q_OBJECT
public:
    SideCard(const QString& title, QWidget* child, QWidget* parent = nullptr);
};

class PreviewRow : public QWidget {
    Q_OBJECT
public:
    PreviewRow(const QString& label, const QString& value, bool monospace, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;

private:
    AppLabel* value_;
};

class CheckRow : public QWidget {
    Q_OBJECT
public:
    CheckRow(const QString& label, bool done, QWidget* parent = nullptr);
    void setDone(bool done);
    bool isDone() const { return done_; }

private:
    MaterialIconView* mark_;
    AppLabel* label_;
    bool done_ = false;
};

// The label "Status" and a chip, as the forms' side cards show it.
class StatusPreviewRow : public QWidget {
    Q_OBJECT
public:
    StatusPreviewRow(const QString& label, bool boldLabel, QWidget* parent = nullptr);
    void setStatus(const QString& text, StatusType type);
    StatusChip* chip() const { return chip_; }

private:
    QHBoxLayout* row_;
    StatusChip* chip_ = nullptr;
};

// Content and side panel side by side from 750 wide, else stacked in one scroll view.
class ProductFormLayout : public QWidget {
    Q_OBJECT
public:
    ProductFormLayout(QWidget* content, QWidget* sidePanel, bool sidePanelFirst, QWidget* parent = nullptr);
    bool isTwoColumns() const { return twoColumns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool twoColumns);

    QWidget* content_;
    QWidget* side_;
    bool sideFirst_;
    bool twoColumns_ = false;
    bool arranged_ = false;
    QWidget* host_ = nullptr;
};
