#include "history_page_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history.h"
#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history_view.h"
#include "features/stock_adjustment_history/presentation/tables/adjustment_row.h"
#include "features/stock_adjustment_history/presentation/tables/adjustment_table_section.h"
#include "features/stock_adjustment_history/presentation/tables/history_table.h"
#include "support/test_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace stock_adjustment_history;

HistoryPageFixture::HistoryPageFixture() {
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<StockAdjustmentHistoryDatasource>(datasource);
    adminLock.install();
}

HistoryPageFixture::~HistoryPageFixture() {
    window.reset();
    TestEnv::flushEvents();
    serviceLocator().reset();
}

StockAdjustmentHistory* HistoryPageFixture::openPage(QSize size, std::shared_ptr<HomeCubit> home) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page = new StockAdjustmentHistory(std::move(home), window.get());
    layout->addWidget(page);
    window->resize(size);
    window->show();
    waitForResult();
    return page;
}

void HistoryPageFixture::waitForResult() {
    TestEnv::waitUntil([this] { return view()->shown() != StockAdjustmentHistoryView::Shown::loading; });
    TestEnv::flushEvents();
}

StockAdjustmentHistoryView* HistoryPageFixture::view() const { return page->view(); }

AdjustmentRow* HistoryPageFixture::rowWidget(std::size_t index) {
    return view()->tableSection()->table()->rowsView()->showRow(index);
}

void HistoryPageFixture::clickRow(std::size_t index) {
    AdjustmentRow* row = rowWidget(index);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    TestEnv::flushEvents();
}

bool HistoryPageFixture::answerAdminPassword(const QString& password) {
    AdminPasswordDialog* dialog = TestAdminLock::waitForDialog();
    if (!dialog) return false;
    QPointer<AdminPasswordDialog> alive(dialog);
    if (!password.isEmpty()) {
        QLineEdit* edit = dialog->passwordField()->findChild<QLineEdit*>();
        if (!edit) return false;
        edit->setText(password);
        QTest::keyClick(edit, Qt::Key_Return);
        TestEnv::waitUntil([&] {
            return !alive || !alive->isVisible() || (!alive->isBusy() && !alive->errorLabel()->text().isEmpty());
        });
        TestEnv::waitForAnimations();
    }
    if (alive && alive->isVisible()) alive->reject();
    TestEnv::flushEvents();
    return true;
}

QString HistoryPageFixture::snackText() const {
    QWidget* current = AppSnackBar::current(window.get());
    if (!current) return {};
    const auto labels = current->findChildren<AppLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}
