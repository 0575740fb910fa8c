#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AppLabel;
class PageHeader;
class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class WrapLayout;

namespace reports {

// "Reports › label": the root in the muted colour, the report's label semi-bold in primary.
class ReportBreadcrumb : public QWidget {
    Q_OBJECT
public:
    explicit ReportBreadcrumb(const QString& label, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString rootText() const;
    QString label() const;

private:
    AppLabel* root_;
    QWidget* chevron_;
    AppLabel* label_;
};

// The strip fixed at the top of a report: the page header with the actions at its end, or,
// narrower than 900 px, the actions in a wrapping row below it.
class ReportHeaderBand : public QWidget {
    Q_OBJECT
public:
    ReportHeaderBand(const QString& title, const QString& subtitle, ReportBreadcrumb* breadcrumb,
                     QList<QWidget*> actions, QWidget* parent = nullptr);

    bool isNarrow() const { return narrow_; }
    PageHeader* pageHeader() const { return header_; }
    QWidget* actionsArea() const { return actionsHost_; }
    void setTitle(const QString& title, const QString& subtitle);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout(bool force);

    PageHeader* header_;
    QWidget* actionsHost_;
    WrapLayout* actions_;
    QBoxLayout* body_;
    bool narrow_ = false;
    bool laidOut_ = false;
    bool hasActions_ = false;
};

// A report page: the header band fixed at the top, and below it one scrolling column of
// the filter bar, the summary cards, the chart and table block and the pagination bar.
class ReportWorkspace : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;
        ReportBreadcrumb* breadcrumb = nullptr;
        QList<QWidget*> actions;
        QWidget* filterBar = nullptr;
        QWidget* summaryCards = nullptr;
        QWidget* chartCard = nullptr;  // optional
        QWidget* table = nullptr;
        QWidget* pagination = nullptr;  // optional; the screen may hide it
        bool chartBesideTable = false;
    };

    explicit ReportWorkspace(Options options, QWidget* parent = nullptr);

    ReportHeaderBand* headerBand() const { return band_; }
    QScrollArea* scrollArea() const { return scroll_; }
    const Options& options() const { return options_; }
    void setTitle(const QString& title, const QString& subtitle);
    // Whether the chart card stands beside the table at this width.
    static bool chartBesideAt(int width, bool hasChart, bool chartBesideTable) {
        return hasChart && chartBesideTable && width >= 1280;
    }
    bool isChartBeside() const { return beside_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout(bool force);

    Options options_;
    ReportHeaderBand* band_;
    QScrollArea* scroll_;
    QWidget* content_;
    QWidget* block_;
    QBoxLayout* blockLayout_;
    bool beside_ = false;
    bool laidOut_ = false;
};

}  // namespace reports
