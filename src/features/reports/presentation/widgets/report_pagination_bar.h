#pragma once

#include <QList>
#include <QWidget>
#include <array>

#include <functional>
#include <vector>

class AppLabel;
class QHBoxLayout;

namespace reports {

class ReportKitButton;

// "Showing start to end of total" with Prev, up to five page numbers and Next.
class ReportPaginationBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int currentPage = 1;
        int totalPages = 1;
        int totalRows = 0;
        int pageSize = 20;
        std::function<void(int)> onPageChanged;
    };

    explicit ReportPaginationBar(Options options, QWidget* parent = nullptr);
    void setOptions(Options options);
    const Options& options() const { return options_; }

    // 1..totalPages when there are five or fewer; else 1, the last, and the current page
    // with its neighbours, each once, in ascending order.
    static std::vector<int> visiblePages(int currentPage, int totalPages);
    // start, end and total of the "showing" text.
    static std::array<int, 3> shownRange(int currentPage, int totalRows, int pageSize);

    QString summaryText() const;
    ReportKitButton* prevButton() const { return prev_; }
    ReportKitButton* nextButton() const { return next_; }
    QList<ReportKitButton*> pageButtons() const { return pages_; }

private:
    void rebuild();

    Options options_;
    AppLabel* summary_;
    QHBoxLayout* buttons_;
    ReportKitButton* prev_ = nullptr;
    ReportKitButton* next_ = nullptr;
    QList<ReportKitButton*> pages_;
};

}  // namespace reports
