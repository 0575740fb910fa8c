#pragma once

#include "features/stock_take/presentation/cubit/stock_take_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class AppLabel;
class PageHeader;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTableWidget;

namespace stock_take {

class StockTakeCubit;
class StockTakeDatasource;

// The stock takes page: the list of counts with a new count's scope and blind choice; a
// count with its scan field and products; its review with variances, the uncounted products
// and the totals; posting; the count sheet and the variance report on paper, as PDF or XLSX.
class StockTakeScreen : public QWidget {
    Q_OBJECT
public:
    explicit StockTakeScreen(QWidget* parent = nullptr);
    explicit StockTakeScreen(std::shared_ptr<StockTakeDatasource> datasource, QWidget* parent = nullptr);
    ~StockTakeScreen() override;

    StockTakeCubit* cubit() const { return cubit_; }
    QLineEdit* scanField() const { return scan_; }
    QTableWidget* linesTable() const { return lines_; }
    QTableWidget* varianceTable() const { return variances_; }
    QTableWidget* uncountedTable() const { return uncounted_; }
    QTableWidget* takesTable() const { return takes_; }
    QComboBox* scopeBox() const { return scope_; }
    QCheckBox* blindBox() const { return blind_; }
    AppButton* startButton() const { return start_; }
    AppButton* reviewButton() const { return review_; }
    AppButton* postButton() const { return post_; }

    // The documents as the buttons make them (tests read them back).
    QCoro::Task<bool> deliverCountSheet(int choice);
    QCoro::Task<bool> deliverVarianceReport(int choice);

private:
    void build();
    void retranslate();
    void render();
    void renderTakes();
    void renderCount();
    void renderReview();
    void react(const StockTakeState& previous);
    void startCount();
    void typedCount(int row, int column);
    QCoro::Task<> confirmAndPost();
    void showDocumentMenu(AppButton* anchor, bool varianceReport);

    std::shared_ptr<StockTakeDatasource> datasource_;
    StockTakeCubit* cubit_ = nullptr;
    StockTakeState shown_;
    bool rendering_ = false;

    QStackedWidget* pages_ = nullptr;
    PageHeader* listHeader_ = nullptr;
    AppLabel* newCountLabel_ = nullptr;
    QComboBox* scope_ = nullptr;
    QCheckBox* blind_ = nullptr;
    AppButton* start_ = nullptr;
    AppButton* openButton_ = nullptr;
    QTableWidget* takes_ = nullptr;
    AppLabel* noTakes_ = nullptr;

    PageHeader* countHeader_ = nullptr;
    AppButton* back_ = nullptr;
    AppButton* sheet_ = nullptr;
    AppButton* report_ = nullptr;
    AppButton* review_ = nullptr;
    AppButton* post_ = nullptr;
    QStackedWidget* modes_ = nullptr;
    QLineEdit* scan_ = nullptr;
    AppLabel* progress_ = nullptr;
    QTableWidget* lines_ = nullptr;
    AppLabel* totals_ = nullptr;
    // Counted, with a variance, missing, surplus, net value: caption and figure each.
    QList<std::pair<AppLabel*, AppLabel*>> cards_;
    QList<QWidget*> cardBoxes_;
    AppLabel* uncountedTitle_ = nullptr;
    QTableWidget* variances_ = nullptr;
    QTableWidget* uncounted_ = nullptr;
};

}  // namespace stock_take
