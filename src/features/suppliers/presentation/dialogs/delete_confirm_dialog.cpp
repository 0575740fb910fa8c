#include "features/suppliers/presentation/dialogs/delete_confirm_dialog.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"

namespace suppliers {

QCoro::Task<> DeleteConfirmDialog::show(QWidget* context, QString companyName, std::function<void()> onConfirm) {
    AppConfirmDialog::Options options;
    options.title = trKey("suppliers.deleteTitle");
    options.message = trKey("suppliers.deleteConfirm", {{QStringLiteral("name"), companyName}});
    options.confirmLabel = trKey("suppliers.delete");
    options.icon = QStringLiteral("delete_outline");
    options.iconColor = AppTheme::colors().error;
    options.iconBackgroundColor = AppTheme::colors().errorContainer;
    options.onConfirm = std::move(onConfirm);
    auto* dialog = new AppConfirmDialog(options, context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

}  // namespace suppliers
