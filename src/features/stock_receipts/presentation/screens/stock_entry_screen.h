#pragma once

#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class HomeCubit;
class PageHeader;
class ProductCubit;
class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;
class StockEntryCubit;
class StockEntryDetailsPanel;
class StockEntryEmptyState;
class StockEntryFilterBar;
class StockEntryKpiRow;
class StockEntryTable;
class SuppliersCubit;

// The stock receipts page: figures, filters and the receipts, the chosen receipt beside
// them (from 1200 wide) or in a dialog, the receipt form, and the home shell's pending
// receipt actions, each performed once. It owns its state holders while it is shown.
class StockEntryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 1200;
    static constexpr int figuresAbove = 1000;
    enum class Content { spinner, error, empty, table };

    explicit StockEntryScreen(std::shared_ptr<HomeCubit> home, QWidget* parent = nullptr);
    ~StockEntryScreen() override;

    std::shared_ptr<StockEntryCubit> cubit() const { return entries_; }
    std::shared_ptr<SuppliersCubit> suppliersCubit() const { return suppliers_; }
    std::shared_ptr<ProductCubit> productCubit() const { return products_; }
    bool isWideLayout() const { return wide_; }
    Content content() const { return content_; }
    StockEntryKpiRow* kpiRow() const { return kpi_; }
    StockEntryFilterBar* filterBar() const { return filterBar_; }
    StockEntryTable* table() const { return table_; }
    StockEntryEmptyState* emptyState() const { return empty_; }
    StockEntryDetailsPanel* detailsPanel() const { return panel_; }
    QWidget* mainColumn() const { return main_; }
    PageHeader* header() const { return header_; }

    QCoro::Task<std::optional<StockEntryModel>> openNewEntry(StockEntryMode mode = StockEntryMode::create,
                                                             std::optional<ProductRef> product = std::nullopt);
    void openEditEntry(const StockEntryModel& entry);
    QCoro::Task<> confirmDelete(StockEntryModel entry);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void renderFigures();
    void renderFilterBar();
    void renderContent();
    void renderPanel();
    void reactToAction();
    void watchNarrowSelection();
    void performPendingAction();
    QCoro::Task<> recordReceipt(StockEntryMode mode, std::optional<ProductRef> product);
    QCoro::Task<> authorizeAndDelete(StockEntryModel entry);
    QCoro::Task<> showDetailsDialog(StockEntryModel entry);
    void applyWidth(int width);

    std::shared_ptr<HomeCubit> home_;
    std::shared_ptr<ProductCubit> products_;
    std::shared_ptr<SuppliersCubit> suppliers_;
    std::shared_ptr<StockEntryCubit> entries_;

    QHBoxLayout* row_;
    QWidget* main_;
    QVBoxLayout* column_;
    PageHeader* header_;
    QWidget* kpiHost_;
    StockEntryKpiRow* kpi_ = nullptr;
    QWidget* filterHost_;
    StockEntryFilterBar* filterBar_ = nullptr;
    QStackedLayout* contentStack_;
    QWidget* spinner_;
    class AppLabel* error_;
    StockEntryEmptyState* empty_;
    QWidget* tableHost_;
    StockEntryTable* table_ = nullptr;
    StockEntryDetailsPanel* panel_ = nullptr;

    Content content_ = Content::empty;
    bool wide_ = false;
    bool figuresShown_ = false;
    StockEntryActionStatus lastAction_ = StockEntryActionStatus::idle;
    std::optional<QString> narrowDialogId_;
    std::optional<QString> lastSelectedId_;
    QString figuresKey_;
    QString filterKey_;
    QString tableKey_;
    QString panelKey_;
};
