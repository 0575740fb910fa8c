#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class AppIconButton;
class QAbstractButton;
class QHBoxLayout;

namespace sale_history {

// Previous and next chevrons around the page numbers, with gaps where pages are left out.
class PaginationControls : public QWidget {
    Q_OBJECT
public:
    PaginationControls(int currentPage, int totalPages, std::function<void(int)> onPage, QWidget* parent = nullptr);

    // The page list to show: 0 stands for a gap.
    static QList<int> _visiblePages(int currentPage, int totalPages);

    AppIconButton* previousButton() const { return previous_; }
    AppIconButton* nextButton() const { return next_; }
    // The page number buttons, in order.
    QList<QAbstractButton*> pageButtons() const { return pages_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void pointChevrons();

    AppIconButton* previous_;
    AppIconButton* next_;
    QList<QAbstractButton*> pages_;
};

}  // namespace sale_history
