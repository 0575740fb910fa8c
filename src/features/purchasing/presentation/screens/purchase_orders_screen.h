#pragma once

#include "features/purchasing/presentation/cubit/purchase_orders_cubit.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppButton;
class AppLabel;
class PageHeader;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class StockEntryDatasource;
class SupplierLocalDatasource;

namespace stock_receipts {
class ReceiptProductSearch;
}

namespace purchasing {

// The purchase orders page: the list with its filters (supplier, status, creation days); an
// order with its lines, what its receipts brought and what is still open, its actions (edit
// while a draft, mark sent, receive through the stock receipt form, cancel) and its document
// on paper, as PDF or XLSX; and the editor of a new order or a draft.
class PurchaseOrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseOrdersScreen(QWidget* parent = nullptr);
    PurchaseOrdersScreen(std::shared_ptr<PurchaseOrderDatasource> orders,
                         std::shared_ptr<SupplierLocalDatasource> suppliers,
                         std::shared_ptr<StockEntryDatasource> receipts, QWidget* parent = nullptr);
    ~PurchaseOrdersScreen() override;

    PurchaseOrdersCubit* cubit() const { return cubit_; }
    // 0 the list, 1 an order, 2 the editor.
    int page() const;
    QTableWidget* ordersTable() const { return orders_; }
    QComboBox* supplierFilter() const { return supplierFilter_; }
    QComboBox* stageFilter() const { return stageFilter_; }
    QDateEdit* fromDate() const { return from_; }
    QDateEdit* toDate() const { return to_; }
    AppButton* newButton() const { return new_; }

    AppLabel* orderTitle() const { return orderTitle_; }
    AppButton* backButton() const { return back_; }
    QTableWidget* linesTable() const { return lines_; }
    AppButton* editButton() const { return edit_; }
    AppButton* sendButton() const { return send_; }
    AppButton* receiveButton() const { return receive_; }
    AppButton* cancelOrderButton() const { return cancelOrder_; }
    AppButton* documentButton() const { return document_; }

    QComboBox* editorSupplier() const { return editorSupplier_; }
    stock_receipts::ReceiptProductSearch* productSearch() const { return search_; }
    QTableWidget* editorLines() const { return editorLines_; }
    QLineEdit* noteField() const { return note_; }
    AppButton* saveButton() const { return save_; }

    void openOrder(const QString& id);
    void newOrder();
    // The editor with the opened draft.
    void editOrder();
    // A product added to the editor, as the search hands it, at its latest receipt's cost.
    QCoro::Task<> addProduct(QString productId, QString name, QString sku, double cost, int quantity);
    QCoro::Task<bool> saveOrder();
    QCoro::Task<bool> markSent();
    // The stock receipt form with the order's open lines; once it is saved the order is read again.
    QCoro::Task<bool> receive();
    QCoro::Task<bool> cancelOrder();
    // 0 print, 1 PDF, 2 XLSX.
    QCoro::Task<bool> deliverOrder(int choice);

private:
    struct EditorLine {
        QString productId;
        QString name;
        QString sku;
        qint64 quantity = 1;
        double cost = 0;
    };

    void build();
    void retranslate();
    void render();
    void renderList();
    void renderOrder();
    void renderEditor();
    void refreshEditorValues();
    void applyFilter();
    void showDocumentMenu();
    QCoro::Task<> loadSuppliers();

    std::shared_ptr<SupplierLocalDatasource> suppliers_;
    std::shared_ptr<StockEntryDatasource> receipts_;
    PurchaseOrdersCubit* cubit_ = nullptr;
    QList<std::pair<QString, QString>> supplierList_;  // id, name
    QString editing_;                                  // the draft in the editor; empty for a new order
    QList<EditorLine> draftLines_;
    bool rendering_ = false;
    int toldFailures_ = 0;

    QStackedWidget* pages_ = nullptr;
    PageHeader* listHeader_ = nullptr;
    AppButton* new_ = nullptr;
    QComboBox* supplierFilter_ = nullptr;
    QComboBox* stageFilter_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    AppLabel* fromLabel_ = nullptr;
    AppLabel* toLabel_ = nullptr;
    QTableWidget* orders_ = nullptr;
    AppLabel* empty_ = nullptr;

    PageHeader* orderHeader_ = nullptr;
    AppLabel* orderTitle_ = nullptr;
    AppButton* back_ = nullptr;
    AppButton* edit_ = nullptr;
    AppButton* send_ = nullptr;
    AppButton* receive_ = nullptr;
    AppButton* cancelOrder_ = nullptr;
    AppButton* document_ = nullptr;
    QTableWidget* lines_ = nullptr;
    AppLabel* orderTotals_ = nullptr;

    PageHeader* editorHeader_ = nullptr;
    AppLabel* supplierLabel_ = nullptr;
    QComboBox* editorSupplier_ = nullptr;
    stock_receipts::ReceiptProductSearch* search_ = nullptr;
    QTableWidget* editorLines_ = nullptr;
    AppLabel* noteLabel_ = nullptr;
    QLineEdit* note_ = nullptr;
    AppLabel* editorTotal_ = nullptr;
    AppButton* discard_ = nullptr;
    AppButton* save_ = nullptr;
};

}  // namespace purchasing
