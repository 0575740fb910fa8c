#pragma once

#include <QList>
#include <QWidget>

class QStackedWidget;

namespace reports {

class InventoryReportsScreen;
class OperationsReportsScreen;
class ProfitReportScreen;
class ReportTab;
class SalesReportScreen;

// The reports page: four tabs over a stack that keeps all four children built, so every
// report loads once when the page opens and keeps its filters while the user moves
// between tabs. Deleting the page closes the report state holders with their screens.
class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { sales = 0, profit = 1, inventory = 2, operations = 3 };

    explicit ReportsScreen(QWidget* parent = nullptr);

    int selectedIndex() const { return selected_; }
    void selectTab(int index);

    QWidget* tab(int index) const;
    QWidget* child(int index) const;
    QStackedWidget* stack() const { return stack_; }
    SalesReportScreen* salesReport() const;
    ProfitReportScreen* profitReport() const;
    InventoryReportsScreen* inventoryReports() const;
    OperationsReportsScreen* operationsReports() const;

private:
    void retranslate();
    void render();

    QList<ReportTab*> tabs_;
    QStackedWidget* stack_;
    int selected_ = 0;
};

}  // namespace reports
