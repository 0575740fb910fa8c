#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class HomeCubit;
class ProductCubit;

namespace stock_adjustment {

class AdjustmentHeader;
class AdjustmentTable;
class CompleteAdjustmentDialog;
class FooterActions;
class ImpactAnalysisPanel;
class ProductSearchSection;
class StockAdjustmentCubit;

// The stock adjustment editor: header, product search with the reason, lines, impact
// panel and footer. Completion runs: request, dialog, confirm, administrator password,
// write. Its state holders live as long as the page.
class StockAdjustmentPage : public QWidget {
    Q_OBJECT
public:
    explicit StockAdjustmentPage(QWidget* parent = nullptr);
    // home may carry a stored draft to continue editing.
    explicit StockAdjustmentPage(std::shared_ptr<HomeCubit> home, QWidget* parent = nullptr);
    ~StockAdjustmentPage() override;

    std::shared_ptr<StockAdjustmentCubit> cubit() const { return cubit_; }
    std::shared_ptr<ProductCubit> productCubit() const { return products_; }
    AdjustmentHeader* header() const { return header_; }
    ProductSearchSection* searchSection() const { return search_; }
    AdjustmentTable* table() const { return table_; }
    ImpactAnalysisPanel* panel() const { return panel_; }
    FooterActions* footer() const { return footer_; }
    CompleteAdjustmentDialog* completeDialog() const;
    bool isCompleteDialogOpen() const { return isCompleteDialogOpen_; }
    // Takes the quantities typed so far, then asks for completion; a quantity field whose
    // text is refused stops it there.
    void requestComplete();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void focusSearch();
    void performPendingAction();
    void openCompleteDialog();
    QCoro::Task<> onConfirm();
    QCoro::Task<> authorizeAndComplete();

    std::shared_ptr<HomeCubit> home_;
    std::shared_ptr<StockAdjustmentCubit> cubit_;
    std::shared_ptr<ProductCubit> products_;
    AdjustmentHeader* header_;
    ProductSearchSection* search_;
    AdjustmentTable* table_;
    ImpactAnalysisPanel* panel_;
    FooterActions* footer_;
    QPointer<CompleteAdjustmentDialog> dialog_;
    bool isCompleteDialogOpen_ = false;
};

}  // namespace stock_adjustment
