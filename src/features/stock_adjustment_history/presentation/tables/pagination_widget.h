#pragma once

#include <QWidget>

class AppLabel;
class QAbstractButton;

namespace stock_adjustment_history {

// The footer under the table: "showing start to end of total" and the page controls. The
// table lists every filtered adjustment in one scrolling list, so this stays on page 1 of
// size 10 and its buttons do nothing.
class PaginationWidget : public QWidget {
    Q_OBJECT
public:
    explicit PaginationWidget(int total = 0, int pageSize = 10, int currentPage = 1, QWidget* parent = nullptr);

    void setTotal(int total);
    int total() const { return total_; }
    QString resultsText() const;
    QAbstractButton* previousButton() const { return previous_; }
    QAbstractButton* nextButton() const { return next_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    int total_;
    int pageSize_;
    int currentPage_;
    AppLabel* results_;
    AppLabel* pageNumber_;
    QAbstractButton* previous_;
    QAbstractButton* next_;
};

}  // namespace stock_adjustment_history
