#include "features/reports/presentation/screens/report_sub_hub.h"

#include "core/localization/localization.h"
#include "core/widgets/report_sub_nav_chip.h"
#include "core/widgets/wrap_layout.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace reports {

ReportSubHub::ReportSubHub(QStringList labelKeys, QList<QWidget*> pages, QWidget* parent)
    : QWidget(parent), labelKeys_(std::move(labelKeys)) {
    auto* chipRow = new QWidget;
    auto* chipLayout = new WrapLayout(chipRow, 8, 8);
    chipLayout->setContentsMargins(24, 12, 24, 12);
    for (int i = 0; i < labelKeys_.size(); ++i) {
        auto* chip = new ReportSubNavChip(trKey(labelKeys_[i]), false, [this, i] { selectPage(i); });
        chips_.append(chip);
        chipLayout->addWidget(chip);
    }

    stack_ = new QStackedWidget;
    for (QWidget* page : pages) stack_->addWidget(page);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(chipRow);
    column->addWidget(stack_, 1);

    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    render();
}

void ReportSubHub::selectPage(int index) {
    if (index < 0 || index >= chips_.size()) return;
    selected_ = index;
    render();
}

QWidget* ReportSubHub::page(int index) const { return stack_->widget(index); }

void ReportSubHub::retranslate() {
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setLabel(trKey(labelKeys_[i]));
}

void ReportSubHub::render() {
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(i == selected_);
    stack_->setCurrentIndex(selected_);
}

}  // namespace reports
