#pragma once

#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppInputField;
class AppLabel;
class EntryLineRow;
class QVBoxLayout;
class StockEntryCubit;
class SupplierDropdown;
class SuppliersCubit;

namespace stock_receipts {
class ReceiptProductSearch;
}

// The full-window form that records a receipt (create, restock) or changes one (edit). It
// hands the receipt to its holder and leaves with the saved receipt; nothing is sent
// while a line lacks a product, a quantity or a readable cost, or no supplier is chosen.
class NewStockEntryScreen : public QWidget {
    Q_OBJECT
public:
    NewStockEntryScreen(std::shared_ptr<StockEntryCubit> cubit, StockEntryMode mode,
                        std::optional<StockEntryModel> entry = std::nullopt,
                        std::optional<ProductRef> restockProduct = std::nullopt, QWidget* parent = nullptr);
    ~NewStockEntryScreen() override;

    // Pushes the form on the root navigator; completes with the saved receipt, or none.
    static QCoro::Task<std::optional<StockEntryModel>> open(std::shared_ptr<StockEntryCubit> cubit, StockEntryMode mode,
                                                            std::optional<StockEntryModel> entry,
                                                            std::optional<ProductRef> restockProduct);

    // The problem that stops a save, as a translation key, or none.
    static std::optional<QString> checkBeforeSave(const std::optional<SupplierRef>& supplier,
                                                  const QList<StockEntryLineModel>& lines);

    QCoro::Task<> save();
    void cancel();
    void addEmptyLine();
    // A product picked or scanned in the search: its line gains the units; else the blank
    // last line, or a new one, takes the product with them and its cost price.
    void addProduct(const ProductRef& product, double cost, qint64 quantity);
    void removeLine(int index);
    void setSupplier(std::optional<SupplierRef> supplier);
    void setReceiptDate(const QDateTime& date);

    const QString& receiptId() const { return receiptId_; }
    const QDateTime& receiptDate() const { return receiptDate_; }
    const QList<StockEntryLineModel>& lines() const { return lines_; }
    const std::optional<SupplierRef>& supplier() const { return supplier_; }
    qint64 totalItems() const;
    double subtotal() const;
    bool isSaving() const { return saving_; }
    const QList<EntryLineRow*>& rows() const { return rows_; }
    AppInputField* notesField() const { return notes_; }
    AppButton* saveButton() const { return save_; }
    AppButton* cancelButton() const { return cancel_; }
    AppLabel* titleLabel() const { return title_; }
    QWidget* idBadge() const { return badge_; }
    SupplierDropdown* supplierPicker() const { return supplierPicker_; }
    stock_receipts::ReceiptProductSearch* productSearch() const { return search_; }
    std::shared_ptr<SuppliersCubit> suppliersCubit() const { return suppliers_; }
    std::shared_ptr<StockEntryCubit> cubit() const { return cubit_; }

Q_SIGNALS:
    void finished(bool saved);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> generateId();
    QCoro::Task<> pickDate();
    EntryLineRow* makeRow(const StockEntryLineModel& line);
    void focusSearch();
    void refreshTotals();
    void setSaving(bool saving);
    int indexOf(const QString& lineId) const;

    std::shared_ptr<StockEntryCubit> cubit_;
    std::shared_ptr<SuppliersCubit> suppliers_;
    StockEntryMode mode_;
    std::optional<StockEntryModel> entry_;
    QString receiptId_;
    QDateTime receiptDate_;
    QList<StockEntryLineModel> lines_;
    QList<EntryLineRow*> rows_;
    std::optional<SupplierRef> supplier_;
    bool saving_ = false;
    std::optional<StockEntryModel> saved_;

    AppLabel* title_;
    QWidget* badge_;
    AppLabel* badgeId_;
    SupplierDropdown* supplierPicker_;
    stock_receipts::ReceiptProductSearch* search_;
    AppLabel* dateText_;
    QVBoxLayout* rowsLayout_;
    AppInputField* notes_;
    AppLabel* itemsValue_;
    AppLabel* subtotalValue_;
    AppButton* cancel_;
    AppButton* save_;
};
