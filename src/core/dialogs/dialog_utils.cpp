#include "core/dialogs/dialog_utils.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/localization.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace {

// Resumes on a later turn of the event loop when the dialog finishes or is destroyed.
class DialogClosed {
public:
    explicit DialogClosed(QDialog* dialog) : dialog_(dialog) {}

    bool await_ready() const noexcept { return !dialog_; }

    void await_suspend(std::coroutine_handle<> handle) {
        auto done = std::make_shared<bool>(false);
        auto* result = &result_;
        auto finish = [handle, done](int code, int* out) {
            if (*done) return;
            *done = true;
            *out = code;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        };
        finished_ = QObject::connect(dialog_, &QDialog::finished, dialog_,
                                     [finish, result](int code) { finish(code, result); });
        destroyed_ = QObject::connect(dialog_, &QObject::destroyed, QCoreApplication::instance(),
                                      [finish, result] { finish(QDialog::Rejected, result); });
    }

    int await_resume() {
        QObject::disconnect(finished_);
        QObject::disconnect(destroyed_);
        return result_;
    }

private:
    QPointer<QDialog> dialog_;
    int result_ = QDialog::Rejected;
    QMetaObject::Connection finished_;
    QMetaObject::Connection destroyed_;
};

}  // namespace

QCoro::Task<int> awaitDialog(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int code = co_await DialogClosed(dialog);
    if (guard) guard->deleteLater();
    co_return code;
}

QCoro::Task<> showDeleteConfirmation(QWidget* context, const QString& itemName, std::function<void()> onConfirm,
                                     const QString& title) {
    AppConfirmDialog::Options options;
    options.title = title;
    options.message = trKey("common.deleteConfirmMessage", {{QStringLiteral("name"), itemName}});
    options.confirmLabel = trKey("common.delete");
    options.icon = QStringLiteral("delete_outline");
    options.iconColor = QColor::fromRgba(0xFFBA1A1A);
    options.iconBackgroundColor = QColor::fromRgba(0xFFFFDAD6);
    options.onConfirm = std::move(onConfirm);
    auto* dialog = new AppConfirmDialog(options, context);
    dialog->setBarrierDismissible(true);
    co_await awaitDialog(dialog);
}
