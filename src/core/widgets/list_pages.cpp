#include "core/widgets/list_pages.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

QStackedWidget* makePageStack(QWidget* screen) {
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(24, 16, 24, 16);
    auto* pages = new QStackedWidget(screen);
    column->addWidget(pages);
    return pages;
}

QVBoxLayout* makePageColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

QTableWidget* makeListTable(QWidget* parent, const QString& objectName) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(objectName);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setMinimumSectionSize(96);
    table->setAlternatingRowColors(false);
    table->setShowGrid(false);
    return table;
}
