#include "features/stock_adjustment_history/presentation/sections/filter_dropdown.h"

#include <QAbstractItemView>

namespace stock_adjustment_history {

FilterDropdownBase::FilterDropdownBase(QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(8);
    setMaximumWidth(220);
    view()->setTextElideMode(Qt::ElideRight);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!filling_) chosen(index);
    });
}

QStringList FilterDropdownBase::entryTexts() const {
    QStringList texts;
    for (int i = 0; i < count(); ++i) texts << itemText(i);
    return texts;
}

void FilterDropdownBase::setEntries(const QString& allText, const QStringList& labels, int current) {
    filling_ = true;
    clear();
    addItem(allText);
    setItemData(0, allText, Qt::ToolTipRole);
    for (int i = 0; i < labels.size(); ++i) {
        addItem(labels[i]);
        setItemData(i + 1, labels[i], Qt::ToolTipRole);
    }
    setCurrentIndex(current);
    setToolTip(itemText(current));
    filling_ = false;
}

}  // namespace stock_adjustment_history
