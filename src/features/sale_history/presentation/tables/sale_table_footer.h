#pragma once

#include <QWidget>

#include <functional>

class AppLabel;

namespace sale_history {

class PaginationControls;

// The range shown ("Showing 21–23 of 23") and the page buttons; they wrap when short of space.
class SaleTableFooter : public QWidget {
    Q_OBJECT
public:
    SaleTableFooter(int totalSales, int currentPage, int totalPages, int pageSize, std::function<void(int)> onPage,
                    QWidget* parent = nullptr);

    AppLabel* rangeLabel() const { return range_; }
    PaginationControls* pagination() const { return pagination_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppLabel* range_;
    PaginationControls* pagination_;
};

}  // namespace sale_history
