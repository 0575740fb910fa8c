#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QStackedWidget;
class ReportSubNavChip;

namespace reports {

// A wrapping row of chips over a stack that keeps every sub-page built; a chip shows its
// page, nothing reloads. The inventory and operations tabs are made of one each.
class ReportSubHub : public QWidget {
    Q_OBJECT
public:
    int selectedIndex() const { return selected_; }
    void selectPage(int index);

    ReportSubNavChip* chip(int index) const { return chips_.value(index); }
    QWidget* page(int index) const;
    QStackedWidget* stack() const { return stack_; }

protected:
    ReportSubHub(QStringList labelKeys, QList<QWidget*> pages, QWidget* parent = nullptr);

private:
    void retranslate();
    void render();

    QStringList labelKeys_;
    QList<ReportSubNavChip*> chips_;
    QStackedWidget* stack_;
    int selected_ = 0;
};

}  // namespace reports
