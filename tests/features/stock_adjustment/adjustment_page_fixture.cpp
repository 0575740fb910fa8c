#include "adjustment_page_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/navigation/home_cubit.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/stock_adjustment/presentation/screens/stock_adjustment_page.h"
#include "features/stock_adjustment/presentation/sections/product_search_section.h"
#include "features/stock_adjustment/presentation/tables/adjustment_quantity_field.h"
#include "features/stock_adjustment/presentation/tables/adjustment_row.h"
#include "features/stock_adjustment/presentation/tables/adjustment_table.h"
#include "support/test_env.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace stock_adjustment;

AdjustmentPageFixture::AdjustmentPageFixture() {
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<ProductLocalDatasource>(std::make_shared<ProductLocalDatasource>(db.shared()));
    sl.registerInstance<StockAdjustmentDatasource>(datasource);
    adminLock.install();
}

AdjustmentPageFixture::~AdjustmentPageFixture() {
    window.reset();
    TestEnv::flushEvents();
    serviceLocator().reset();
}

StockAdjustmentPage* AdjustmentPageFixture::openPage(QSize size, std::shared_ptr<HomeCubit> home) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page = home ? new StockAdjustmentPage(std::move(home), window.get()) : new StockAdjustmentPage(window.get());
    layout->addWidget(page);
    window->resize(size);
    window->show();
    QApplication::setActiveWindow(window.get());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window.get());
    TestEnv::waitUntil([this] { return std::holds_alternative<ProductSuccess>(page->productCubit()->state()); });
    TestEnv::flushEvents();
    return page;
}

void AdjustmentPageFixture::pick(const QString& productName) {
    auto* search = page->searchSection()->search();
    for (int i = 0; i < search->itemCount(); ++i) {
        if (search->itemLabel(i) != productName) continue;
        search->openView();
        search->searchInput()->setText(productName);
        TestEnv::flushEvents();
        search->chooseRow(0);
        TestEnv::flushEvents();
        return;
    }
    ADD_FAILURE() << "no product " << productName.toStdString();
}

void AdjustmentPageFixture::typeQuantity(int row, const QString& text) {
    auto* field = page->table()->rows().at(size_t(row))->quantityField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    TestEnv::flushEvents();
}

void AdjustmentPageFixture::press(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (!target || !page->isAncestorOf(target)) target = page;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    TestEnv::flushEvents();
}

void AdjustmentPageFixture::scan(const QString& text) {
    TestEnv::scan(window.get(), text);
    TestEnv::flushEvents();
}

bool AdjustmentPageFixture::adminDialogShown() const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<AdminPasswordDialog*>(top); d && d->isVisible()) return true;
        for (auto* d : top->findChildren<AdminPasswordDialog*>())
            if (d->isVisible()) return true;
    }
    return false;
}

bool AdjustmentPageFixture::answerAdminPassword(const QString& password, bool give) {
    return TestAdminLock::answer(give, password);
}

QString AdjustmentPageFixture::snackText() const {
    QWidget* current = AppSnackBar::current(window.get());
    if (!current) return {};
    const auto labels = current->findChildren<AppLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}
