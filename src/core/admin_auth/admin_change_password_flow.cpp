/*
 * Leads from a tap to a stored password: wait one event loop turn, ask in the dialog, hand the
 * answer to the shared AdminAuthCubit and show the outcome. The widget is held in a QPointer and
 * tested after each wait, because it may be destroyed meanwhile.
 */
#include "core/admin_auth/admin_change_password_flow.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_new_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/widgets/app_snack_bar.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <chrono>
#include <optional>

QCoro::Task<> showAdminChangePasswordFlow(QWidget* context) {
    QPointer<QWidget> view(context);
    // Let the tap that started the flow finish first.
    auto nextTurn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(nextTurn);
    if (!view) co_return;

    auto asked = showAdminNewPasswordDialog(view, trKey("adminAuth.setNewTitle"));
    const std::optional<QString> password = co_await std::move(asked);
    if (!password || !view) co_return;

    const auto cubit = serviceLocator().get<AdminAuthCubit>();
    bool stored = true;
    try {
        auto change = cubit->changePassword(*password);
        co_await std::move(change);
    } catch (const std::exception&) {
        stored = false;  // logged by the cubit
    }
    // The change itself has ended by now; without the widget only the message is dropped.
    if (!view) co_return;
    if (stored) {
        AppSnackBar::showSuccess(view, trKey("adminAuth.updatedSuccess"));
    } else {
        AppSnackBar::showError(view, trKey("adminAuth.updateFailed"));
    }
}
