#include "stock_take_page_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "features/stock_take/presentation/cubit/stock_take_cubit.h"
#include "features/stock_take/presentation/screens/stock_take_screen.h"
#include "support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace stock_take;

StockTakePageFixture::StockTakePageFixture() : datasource(std::make_shared<StockTakeDatasource>(db.shared())) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks'), (2, 'Snacks');"
            "INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');"
            "INSERT INTO products (id, name, sku, barcode, category_id, unit_id, cost_price, selling_price, min_stock, "
            "current_stock) VALUES "
            "('cola', 'Cola 330 ml', 'SKU-COLA', '5449000000996', 1, 1, 2.5, 4, 0, 7331),"
            "('tea', 'Green tea', 'SKU-TEA', '6221000450', 1, 1, 1.25, 3, 0, 4219),"
            "('chips', 'Chips', 'SKU-CHIPS', NULL, 2, 1, 4, 6, 0, 8642);");
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<StockTakeDatasource>(datasource);
    adminLock.install();
}

StockTakePageFixture::~StockTakePageFixture() {
    window.reset();
    TestEnv::flushEvents();
    serviceLocator().reset();
}

StockTakeScreen* StockTakePageFixture::openPage(QSize size) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page = new StockTakeScreen(window.get());
    layout->addWidget(page);
    window->resize(size);
    window->show();
    QApplication::setActiveWindow(window.get());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window.get());
    TestEnv::waitUntil([this] { return page->cubit()->state().status == StockTakeStatus::ready; });
    TestEnv::flushEvents();
    return page;
}

void StockTakePageFixture::startCount(const QString& scopeText, bool blind) {
    const int index = page->scopeBox()->findText(scopeText);
    ASSERT_GE(index, 0) << scopeText.toStdString();
    page->scopeBox()->setCurrentIndex(index);
    if (page->blindBox()->isChecked() != blind) QTest::mouseClick(page->blindBox(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(page->blindBox()->isChecked(), blind);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitFor([this] { return page->cubit()->state().current != nullptr; }));
    TestEnv::flushEvents();
}

void StockTakePageFixture::scan(const QString& text) {
    const int serial = page->cubit()->state().serial;
    page->scanField()->setFocus();
    QTest::keyClicks(page->scanField(), text);
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    ASSERT_TRUE(TestEnv::waitFor([this, serial] { return page->cubit()->state().serial != serial; }));
    TestEnv::flushEvents();
}

void StockTakePageFixture::typeCount(const QString& productName, const QString& text) {
    QTableWidget* table = page->linesTable();
    const int last = table->columnCount() - 1;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() != productName) continue;
        const int serial = page->cubit()->state().serial;
        table->setFocus();
        table->setCurrentCell(row, last);
        QTest::keyClicks(table->viewport(), QString());
        QTest::keyClick(table, Qt::Key_F2);
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(TestEnv::waitFor([this, serial] { return page->cubit()->state().serial != serial; }));
        TestEnv::flushEvents();
        return;
    }
    ADD_FAILURE() << "no row " << productName.toStdString();
}

QStringList StockTakePageFixture::visibleTexts() const {
    QStringList texts;
    for (auto* label : page->findChildren<AppLabel*>())
        if (label->isVisibleTo(page)) texts << label->text();
    for (auto* table : page->findChildren<QTableWidget*>()) {
        if (!table->isVisibleTo(page)) continue;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (auto* header = table->horizontalHeaderItem(c)) texts << header->text();
            for (int r = 0; r < table->rowCount(); ++r)
                if (auto* item = table->item(r, c)) texts << item->text() << item->toolTip();
        }
    }
    for (auto* field : page->findChildren<QLineEdit*>())
        if (field->isVisibleTo(page)) texts << field->text() << field->placeholderText();
    for (auto* box : page->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

double StockTakePageFixture::stockOf(const std::string& productId) {
    return std::stod(db.scalar("SELECT current_stock FROM products WHERE id = '" + productId + "'"));
}
