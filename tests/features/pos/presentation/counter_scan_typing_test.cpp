#include "pos_screen_fixture.h"

#include "core/format/currency_formatter.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "support/scanner_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

#include <map>

namespace {

class CounterScanTyping : public PosScreenFixture {
protected:
    void SetUp() override {
        PosScreenFixture::SetUp();
        insertProduct("t", "Tea", 50, 1, 2.5, "TEA-1");
        insertProduct("p", "Teapot", 50, 4, 12.25, "POT-1");
        insertProduct("c", "Coffee", 50, 3, 4.75, "COF-1");
        database.exec("UPDATE products SET barcode = '6221234567890' WHERE id = 't'");
        database.exec("UPDATE products SET barcode = '5901234123457' WHERE id = 'c'");
        openPage(QSize(1366, 768));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return field()->hasFocus(); }));
    }

    QLineEdit* field() const { return screen->searchBar()->field(); }
    const PosState& state() const { return screen->posCubit()->state(); }
    bool showsEveryProduct() const {
        return state().searchQuery.isEmpty() && state().filteredProducts == state().allProducts &&
               grid()->model()->rowCount() == 3;
    }
};

// Notes, for each paint of the window, which of the watched widgets it painted.
class PaintPasses : public QObject {
public:
    explicit PaintPasses(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintPasses() override { qApp->removeEventFilter(this); }

    // The window's paint that first painted this widget after `since`; -1 while none did.
    int passOf(const QWidget* widget, int since = 0) const {
        for (const auto& [pass, painted] : painted_)
            if (pass > since && painted.contains(widget)) return pass;
        return -1;
    }
    int passes() const { return passes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched == window_) ++passes_;
        if (event->type() == QEvent::Paint) painted_[passes_].insert(watched);
        return false;
    }

private:
    QWidget* window_;
    int passes_ = 0;
    std::map<int, QSet<const QObject*>> painted_;
};

}  // namespace

// A pause in typing searches what is typed; a scanner's keys search nothing before their
// Enter, even when the window took longer than the pause between two of them; a slower key
// among them makes it typing again.
TEST_F(CounterScanTyping, APauseSearchesTypingButNotAScannersKeys) {
    ScannerKeys::Typist person(250);
    person.press(ScannerKeys::asTyped(QStringLiteral("tea")));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return state().searchQuery == QLatin1String("tea"); }));
    EXPECT_EQ(grid()->model()->rowCount(), 2);  // Tea and Teapot
    field()->clear();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return showsEveryProduct(); }));

    ScannerKeys::Typist scanner(8, 100'000);
    scanner.press(ScannerKeys::asTyped(QStringLiteral("622123")));
    ASSERT_TRUE(screen->typeAheadWaiting());
    // The wait runs out between two of the scanner's keys.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->typeAheadWaiting(); }));
    TestEnv::flushEvents();
    EXPECT_TRUE(showsEveryProduct()) << state().searchQuery.toStdString();
    scanner.press(ScannerKeys::asTyped(QStringLiteral("4567890")));
    scanner.enter();
    ASSERT_TRUE(cartUnits(1));
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(showsEveryProduct());

    scanner.press(ScannerKeys::asTyped(QStringLiteral("5901")));
    scanner.pause(300);
    scanner.press(ScannerKeys::asTyped(QStringLiteral("2")));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return state().searchQuery == QLatin1String("59012"); }));
    EXPECT_EQ(grid()->model()->rowCount(), 1);
}

// A scan's line, the payable total and the emptied search show in one paint of the window,
// the line already in its place; the lines before it are not painted again while they fit.
TEST_F(CounterScanTyping, AScanShowsInOnePaint) {
    ScannerKeys::Typist scanner(8);
    // The first scan waits for the tax settings, which are read once.
    scanner.press(ScannerKeys::asTyped(QStringLiteral("5901234123457")));
    scanner.enter();
    ASSERT_TRUE(cartUnits(1));
    struct Scan {
        const char* code;
        const char* id;
        double payable;  // 2.50 a tea, 4.75 a coffee, 12.25 a teapot
    };
    const Scan scans[] = {{"6221234567890", "t", 7.25},
                          {"5901234123457", "c", 12.0},
                          {"POT-1", "p", 24.25},
                          {"6221234567890", "t", 26.75}};
    int units = 1;
    for (const Scan& s : scans) {
        TestEnv::flushEvents();
        QList<QPointer<pos::CartItemRow>> before;
        for (pos::CartItemRow* row : cart()->rows()) before << row;
        PaintPasses paints(window.get());
        scanner.press(ScannerKeys::asTyped(QString::fromLatin1(s.code)));
        const int typed = paints.passes();
        scanner.enter();
        ASSERT_TRUE(cartUnits(++units)) << s.code;
        pos::CartItemRow* line = nullptr;
        for (pos::CartItemRow* row : cart()->rows())
            if (row->productId() == QLatin1String(s.id)) line = row;
        ASSERT_NE(line, nullptr) << s.code;
        ASSERT_TRUE(TestEnv::waitUntil([&] { return paints.passOf(line, typed) > 0; })) << s.code;
        TestEnv::flushEvents();
        const int pass = paints.passOf(line, typed);
        EXPECT_EQ(paints.passOf(field(), typed), pass) << s.code;
        EXPECT_EQ(line->visibleRegion().boundingRect(), line->rect()) << s.code;
        EXPECT_EQ(cart()->summary()->rowTexts().last().second, CurrencyFormatter::format(s.payable)) << s.code;
        for (const QPointer<pos::CartItemRow>& row : before) {
            if (row && row != line) {
                EXPECT_EQ(paints.passOf(row, typed), -1) << s.code << " " << row->productId().toStdString();
            }
        }
        EXPECT_TRUE(field()->text().isEmpty());
    }
}
