#pragma once

#include <QWidget>

class AppLabel;
class QStackedLayout;

namespace reports {

class ReportEmptyState;
class ReportLoadingState;

// An outlined panel with a title row (title, optional trailing view such as a legend) over
// a box of a fixed height that shows the loading body, the no-data body or the chart.
class ReportChartCard : public QWidget {
    Q_OBJECT
public:
    enum class Body { loading, empty, chart };

    ReportChartCard(const QString& title, QWidget* trailing, QWidget* chart, bool isLoading, bool isEmpty, int height,
                    QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setState(bool isLoading, bool isEmpty);
    Body body() const { return body_; }
    QWidget* chart() const { return chart_; }
    QWidget* bodyBox() const { return box_; }

private:
    AppLabel* title_;
    QWidget* box_;
    QStackedLayout* stack_;
    ReportLoadingState* loading_;
    ReportEmptyState* empty_;
    QWidget* chart_;
    Body body_ = Body::chart;
};

}  // namespace reports
