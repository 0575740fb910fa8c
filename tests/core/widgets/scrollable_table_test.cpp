/*
 * Checks the table's width rules and its empty state. Tables are laid out in hosts of different
 * widths, then the scroll range, content width and height are read back. The second test compares
 * a table given an empty-state widget with one that has none.
 */
#include "core/widgets/desktop_scrollable_table.h"
#include "core/widgets/kit_test_helpers.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {
QWidget* row(const QString& text) {
    auto* label = new QLabel(text);
    label->setFixedHeight(32);
    return label;
}
}  // namespace

TEST(DesktopScrollableTable, KeepsItsMinimumWidthAndScrollsHeaderAndRowsTogether) {
    struct Case {
        int area;
        int minWidth;
        int scrollRange;
        int contentWidth;
    };
    // The content is as wide as the larger of area and minimum. An 800 minimum in a 600 area
    // leaves 200 to scroll, a 1000 area stretches the content, and equal widths leave nothing to
    // scroll.
    const Case cases[] = {{600, 800, 200, 800}, {1000, 800, 0, 1000}, {650, 650, 0, 650}};
    for (const Case& c : cases) {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* header = row(QStringLiteral("Name"));
        QWidget* first = row(QStringLiteral("Lamp"));
        auto* table = new DesktopScrollableTable(header, {first, row(QStringLiteral("Chair"))}, c.minWidth);
        layout->addWidget(table);
        layout->addStretch(1);
        host.resize(c.area, 300);
        host.show();
        TestEnv::flushEvents();
        ASSERT_NE(table->horizontalScrollBar(), nullptr);
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), c.scrollRange) << c.area;
        EXPECT_EQ(table->content()->width(), c.contentWidth) << c.area;
        // one scroll moves both, and the table is as tall as its rows plus the scrollbar
        EXPECT_EQ(header->parentWidget(), first->parentWidget());
        // The header and two rows of 32 make 96, and the scrollbar's height is added even when
        // there is nothing to scroll.
        EXPECT_EQ(table->height(), 3 * 32 + table->horizontalScrollBar()->sizeHint().height());
    }
}

TEST(DesktopScrollableTable, EmptyStateReplacesTheTableOnlyWhenGiven) {
    auto* empty = new QLabel(QStringLiteral("Nothing here"));
    DesktopScrollableTable withEmptyState(row(QStringLiteral("Name")), {}, 800, true, empty);
    EXPECT_TRUE(withEmptyState.showsEmptyState());
    EXPECT_EQ(withEmptyState.horizontalScrollBar(), nullptr);
    // The table becomes the parent, so the label is deleted along with it.
    EXPECT_EQ(empty->parentWidget(), &withEmptyState);

    QWidget* header = row(QStringLiteral("Name"));
    // Called with the same flag but no empty-state widget, so the header and row are shown.
    DesktopScrollableTable withoutEmptyState(header, {row(QStringLiteral("Lamp"))}, 800, true);
    EXPECT_FALSE(withoutEmptyState.showsEmptyState());
    EXPECT_TRUE(withoutEmptyState.content()->isAncestorOf(header));
}
