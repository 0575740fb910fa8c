#pragma once

#include "features/product/presentation/widgets/product_dropdown.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppInputField;
class AppLabel;
class DecoratedBox;
class ProductCubit;
class ProductSelector;

namespace stock_receipts {

// The receipts' product picker: the shared selector over a product list holder of its own.
class ProductDropdown : public QWidget {
    Q_OBJECT
public:
    ProductDropdown(std::optional<ProductRef> selected, std::function<void(std::optional<ProductRef>)> onChanged,
                    QWidget* parent = nullptr);
    ~ProductDropdown() override;
    std::shared_ptr<ProductCubit> cubit() const { return cubit_; }
    ProductSelector* selector() const { return selector_; }

private:
    std::shared_ptr<ProductCubit> cubit_;
    ProductSelector* selector_;
};

}  // namespace stock_receipts

// A compact number input. It keeps whatever is typed: reading it, and saying why a text
// does not read, is its line's work.
class NumericField : public QWidget {
    Q_OBJECT
public:
    NumericField(const QString& text, const QString& hint, bool allowDecimals, const QString& prefix,
                 std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    AppInputField* field() const { return field_; }

private:
    AppInputField* field_;
};

// One editable line of the receipt form. Every edit hands a new line to onChanged.
class EntryLineRow : public QWidget {
    Q_OBJECT
public:
    EntryLineRow(int position, const StockEntryLineModel& line,
                 std::function<void(const StockEntryLineModel&)> onChanged, std::function<void()> onRemove,
                 QWidget* parent = nullptr);

    // Reading rules: what the inputs would refuse counts 0.
    static qint64 readQuantity(const QString& text);
    static double readCost(const QString& text);
    // A cost as its input shows it: two decimals, or more where two would change it.
    static QString costText(double cost);
    // The money text of quantity × cost, or "—" when it is not above 0.
    static QString lineTotalText(const QString& quantity, const QString& cost);

    const QString& lineId() const { return line_.id; }
    void setPosition(int position);
    void setRemoveCallback(std::function<void()> onRemove) { onRemove_ = std::move(onRemove); }
    void setChangeCallback(std::function<void(const StockEntryLineModel&)> onChanged) {
        onChanged_ = std::move(onChanged);
    }
    NumericField* quantityField() const { return quantity_; }
    NumericField* costField() const { return cost_; }
    QString totalText() const;
    stock_receipts::ProductDropdown* productPicker() const { return product_; }
    QWidget* removeButton() const { return remove_; }
    // As a pick in the product picker does; the cost starts as the product's cost price
    // (the last one received) unless one was typed.
    void pickProduct(std::optional<ProductRef> product);
    // Shows the product in the picker, then as pickProduct.
    void setProduct(const ProductRef& product);
    // Fills in the cost, as typing it would; an explicit 0 shows as "0.00".
    void setCost(double cost);
    // The product's cost, known already, where fillCostFromCatalogue would put it.
    void setCostFromProduct(double cost);
    // The quantity raised by this many (an unreadable quantity counts 0).
    void addUnits(qint64 quantity);
    // Fills a blank cost, or one filled from the previous product, with the picked
    // product's cost price once the row's catalogue has it.
    void fillCostFromCatalogue();
    // Marks the quantity and cost inputs that cannot be saved with their reason (a blank
    // or unreadable cost is one: it would become the product's cost) and keeps them marked
    // while they are edited; true when both can be saved. A text that does not read is
    // marked as it is typed; a blank input only from here on.
    bool validate();

private:
    void emitLine();
    void refreshTotal();
    bool refreshErrors();

    StockEntryLineModel line_;
    std::optional<ProductRef> selected_;
    std::function<void(const StockEntryLineModel&)> onChanged_;
    std::function<void()> onRemove_;
    bool validated_ = false;
    bool costFromProduct_ = false;  // the cost shown is the product's, not typed
    bool fillingCost_ = false;
    QMetaObject::Connection costFill_;
    DecoratedBox* box_;
    AppLabel* position_;
    stock_receipts::ProductDropdown* product_;
    AppLabel* sku_;
    NumericField* quantity_;
    NumericField* cost_;
    AppLabel* total_;
    QWidget* remove_;
};
