#include "sales_page_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/admin_auth/admin_session_unlock_notifier.h"
#include "core/dependency_injection/service_locator.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/widgets/states/sale_loaded_body.h"
#include "support/test_env.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace SalesHistory;

void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

SalesPageFixture::SalesPageFixture() {
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<SaleHistoryRepository>(repository);
    adminStore = std::make_unique<BoxStore>();
    adminStore->setHome(adminDir.path());
    auto source = std::make_shared<AdminPasswordLocalSource>(*adminStore);
    sl.registerInstance<AdminPasswordLocalSource>(source);
    sl.registerInstance<AdminPasswordSyncService>(std::make_shared<AdminPasswordSyncService>());
    sl.registerInstance<AdminAuthCubit>(std::make_shared<AdminAuthCubit>(source, sl.get<AdminPasswordSyncService>()));
    sl.registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
    TestEnv::wait(sl.get<AdminAuthCubit>()->changePassword(QString::fromLatin1(kAdminPassword)));
}

SalesPageFixture::~SalesPageFixture() {
    window.reset();
    settle(20);
    serviceLocator().reset();
}

void SalesPageFixture::seedThisMonth(int n) {
    const QDate today = QDate::currentDate();
    const QDateTime first(QDate(today.year(), today.month(), 1), QTime(0, 0));
    for (int i = 1; i <= n; ++i)
        addSale("S" + std::to_string(100 + i), stamp(first.addSecs(i * 3600)), i, {{"p1", 1, double(i)}});
}

SalesHistoryScreen* SalesPageFixture::openPage(int bodyWidth, std::shared_ptr<HomeCubit> home) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new SalesHistoryScreen(std::move(home), window.get());
    layout->addWidget(screen);
    window->resize(bodyWidth + 48, 860);  // the page keeps 24 around its content
    window->show();
    // Focus goes only to an active window.
    QApplication::setActiveWindow(window.get());
    TestEnv::waitUntil([this] {
        const SalesHistoryState& state = screen->cubit()->state();
        return !std::holds_alternative<SalesHistoryLoading>(state) && !std::holds_alternative<SalesHistoryInitial>(state);
    });
    settle();
    return screen;
}

SaleLoadedBody* SalesPageFixture::loadedBody() const { return qobject_cast<SaleLoadedBody*>(screen->body()); }

bool SalesPageFixture::answerAdminPassword(bool give) {
    AdminPasswordDialog* dialog = nullptr;
    TestEnv::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<AdminPasswordDialog*>(top); d && d->isVisible()) dialog = d;
            for (auto* d : top->findChildren<AdminPasswordDialog*>())
                if (d->isVisible()) dialog = d;
        }
        return dialog != nullptr;
    }, 3000);
    if (!dialog) return false;
    if (!give) {
        dialog->reject();
        settle();
        return true;
    }
    QLineEdit* edit = dialog->passwordField()->findChild<QLineEdit*>();
    if (!edit) return false;
    edit->setText(QString::fromLatin1(kAdminPassword));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    return true;
}

QString SalesPageFixture::snackText() const {
    QWidget* current = AppSnackBar::current(window.get());
    if (!current) return {};
    const auto labels = current->findChildren<AppLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}
