/*
 * Checks that switching to Arabic mirrors the interface horizontally and leaves vertical positions
 * alone. Views are built once per language, laid out by flushing events, and then compared by
 * geometry. The language has to be set before the widgets are created and stay set until they have
 * been measured, so a LocaleScope opens each pass. Some checks demand an exact mirror image,
 * others only the order or the side.
 */
#include "core/components/desktop_detail_dialog.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/kit_test_helpers.h"
#include "core/widgets/page_header.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/search_select_dropdown.h"
#include "core/widgets/wrap_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace KitTest;

// Each case builds the same view in English and in Arabic: the Arabic one is its mirror.
class RightToLeft : public ::testing::TestWithParam<bool> {
protected:
    bool rtl() const { return GetParam(); }
    // The x a widget's left edge would have in the mirrored layout of `width`.
    static int mirrored(int x, int w, int width) { return width - x - w; }
};

TEST(RightToLeftLayout, ArabicTurnsTheApplicationRightToLeft) {
    // The scope must outlive both checks, as its destructor switches back to English. The widget
    // is created after the switch and sets no direction itself, so it takes the application's.
    LocaleScope arabic(QStringLiteral("ar"));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    QWidget widget;
    EXPECT_EQ(widget.layoutDirection(), Qt::RightToLeft);
}

TEST(RightToLeftLayout, ComponentsMirror) {
    struct Placement {
        QRect action, title, spinner, close, entity, firstChip, clear;
        Qt::Alignment lineAlign;
    };
    // Builds the whole column in one language and returns plain rectangles, which stay valid after
    // the window and its widgets are gone. That lets the two languages be measured one after the
    // other and compared afterwards.
    auto measure = [](bool rtl) {
        // Declared before the window, so it is destroyed after it and the widgets live their whole
        // life in one language.
        LocaleScope locale(rtl ? QStringLiteral("ar") : QStringLiteral("en"));
        Placement p;
        Window window(QSize(1400, 900));
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* action = new PrimaryButton(QStringLiteral("New"), [] {});
        auto* header = new PageHeader(QStringLiteral("Products"), {}, {action});
        column->addWidget(header);
        auto* iconButton = new SecondaryButton(
            QStringLiteral("Retry"), [] {}, QStringLiteral("refresh"));
        iconButton->setFixedWidth(200);
        iconButton->setLoading(true);
        column->addWidget(iconButton);
        DetailContent content;
        content.icon = QStringLiteral("info");
        content.entityLabel = QStringLiteral("Product");
        content.title = QStringLiteral("Lamp");
        auto* chip = new DetailHeaderChip(QStringLiteral("sell"), QStringLiteral("SKU-1"));
        content.headerChips = {chip};
        auto* panel = new DesktopDetailPanel(content, [] {});
        panel->setFixedHeight(300);
        column->addWidget(panel);
        auto* field = new AppInputField([] { return AppDecorations::inputField(); });
        column->addWidget(field);
        struct Item {
            QString name;
            bool operator==(const Item& o) const { return name == o.name; }
        };
        SearchSelectDropdown<Item>::Options o;
        o.items = {{QStringLiteral("a")}};
        // With a value chosen and showClear set, the dropdown has something to clear when its
        // clear button is measured.
        o.value = o.items[0];
        o.itemLabel = [](const Item& i) { return i.name; };
        o.showClear = true;
        auto* select = new SearchSelectDropdown<Item>(o);
        column->addWidget(select);
        column->addStretch(1);
        // Geometry is only meaningful once the pending layout events have run.
        TestEnv::flushEvents();
        // Maps a widget's corner into window coordinates. The measured widgets sit at different
        // depths, so their own x() values would not be comparable.
        auto in = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
        p.action = in(action);
        p.title = in(header->titleLabel());
        p.spinner = in(iconButton->spinner());
        p.close = in(panel->shell()->closeButton());
        p.entity = in(panel->shell()->entityLabel());
        p.firstChip = in(chip);
        p.clear = in(select->clearButton());
        // Drops the vertical flags, leaving just the side the text is aligned to.
        p.lineAlign = field->lineEdit()->alignment() & Qt::AlignHorizontal_Mask;
        return p;
    };
    const Placement ltr = measure(false);
    const Placement rtl = measure(true);
    const int width = 1400;
    // Mirroring keeps the distance to the opposite edge: a widget at x 1300 and 80 wide in the
    // 1400 window must land at 1400 - 1300 - 80 = 20. The height on the page must not change.
    auto expectMirror = [&](const QRect& l, const QRect& r, const char* what) {
        EXPECT_EQ(r.x(), width - l.x() - l.width()) << what;
        EXPECT_EQ(r.y(), l.y()) << what;
    };
    expectMirror(ltr.action, rtl.action, "header action");
    expectMirror(ltr.close, rtl.close, "detail close button");
    expectMirror(ltr.firstChip, rtl.firstChip, "header chip");
    expectMirror(ltr.clear, rtl.clear, "clear button");
    // the spinner takes the icon's place at the reading start
    EXPECT_LT(ltr.spinner.x(), 20);
    EXPECT_GT(rtl.spinner.x(), 180 - 20);
    // The entity label is only checked for its side of the close button: after it in Arabic,
    // before it in English.
    EXPECT_GT(rtl.entity.x(), rtl.close.x());
    EXPECT_LT(ltr.entity.x(), ltr.close.x());
    EXPECT_TRUE(ltr.lineAlign & Qt::AlignLeft);
    EXPECT_TRUE(rtl.lineAlign & Qt::AlignRight);
}

TEST(RightToLeftLayout, WrapLayoutStartsRunsAtTheReadingStart) {
    for (bool rtl : {false, true}) {
        LocaleScope locale(rtl ? QStringLiteral("ar") : QStringLiteral("en"));
        QWidget host;
        auto* wrap = new WrapLayout(&host, 8, 4);
        QList<QWidget*> items;
        for (int i = 0; i < 3; ++i) {
            auto* w = new QWidget;
            w->setFixedSize(100, 20);
            wrap->addWidget(w);
            items << w;
        }
        // At 230 wide two items fit, 100 + 8 + 100 = 208, while a third would need 316 and starts
        // a second run.
        host.resize(230, 100);
        host.show();
        TestEnv::flushEvents();
        EXPECT_EQ(wrap->runCount(), 2);
        // From the right, the first item starts at 230 - 100 = 130 and the second at 130 - 8 - 100
        // = 22. From the left they start at 0 and 108.
        EXPECT_EQ(items[0]->x(), rtl ? 130 : 0);
        EXPECT_EQ(items[1]->x(), rtl ? 22 : 108);
        // The second run lies below one 20 high row and the gap of 4. Adding its own 20 gives the
        // total height of 44.
        EXPECT_EQ(items[2]->y(), 24);
        EXPECT_EQ(host.heightForWidth(230), 44);
    }
}

TEST(RightToLeftLayout, FilterMenuOpensUnderTheButtonsReadingStart) {
    for (bool rtl : {false, true}) {
        LocaleScope locale(rtl ? QStringLiteral("ar") : QStringLiteral("en"));
        Window window(QSize(800, 600));
        auto* column = new QVBoxLayout(window.get());
        FilterDropdown::Options o;
        o.icon = QStringLiteral("category");
        o.label = QStringLiteral("Category");
        o.items = {{1, QStringLiteral("Drinks")}};
        auto* dropdown = new FilterDropdown(o);
        // Centred, so the button has free space on both sides and the menu could open towards
        // either one.
        column->addWidget(dropdown, 0, Qt::AlignCenter);
        column->addStretch(1);
        TestEnv::flushEvents();
        dropdown->openMenu();
        TestEnv::flushEvents();
        auto* trigger = dropdown->findChild<QAbstractButton*>();
        // The button is mapped to the screen so that it can be compared with the menu's own
        // geometry.
        const QRect button(trigger->mapToGlobal(QPoint(0, 0)), trigger->size());
        // The menu's geometry reaches 10 pixels past its visible edge on each side, and that
        // border is taken off before edges are compared.
        const QRect menu = dropdown->menu()->geometry().adjusted(10, 10, -10, -10);
        if (rtl) {
            EXPECT_EQ(menu.right(), button.right());
        } else {
            EXPECT_EQ(menu.left(), button.left());
        }
        // The menu is closed and its events are run while the window and the locale still exist.
        dropdown->closeMenu();
        TestEnv::flushEvents();
    }
}
