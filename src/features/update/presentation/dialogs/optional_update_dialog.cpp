#include "features/update/presentation/dialogs/optional_update_dialog.h"

#include "core/admin_auth/admin_dialog_parts.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "features/update/presentation/widgets/release_notes_view.h"
#include "features/update/presentation/widgets/update_download_link.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

OptionalUpdateDialog::OptionalUpdateDialog(QString currentVersion, QString latestVersion, std::optional<QString> notes,
                                           std::optional<QString> url, QWidget* parent)
    : AppDialog(parent), url_(std::move(url)) {
    setObjectName(QStringLiteral("OptionalUpdateDialog"));
    setBarrierDismissible(true);
    setCardDecoration([](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = ThemeContext::colors(&box).surface;
        d.radii = CornerRadii::all(16);
        return d;
    });
    const bool hasLink = UpdateDownloadLink::usable(url_).has_value();
    const bool hasNotes = notes && !notes->trimmed().isEmpty();

    QVBoxLayout* column = AdminDialogParts::frame(this, trKey("update.optionalTitle"), nullptr);
    message_ = new AppLabel(
        trKey("update.optionalMessage", {{"currentVersion", currentVersion}, {"latestVersion", latestVersion}}),
        AppTextStyles::body(), card());
    message_->setColor(&AppThemeColors::onSurface);
    message_->setMaxLines(0);
    column->addWidget(message_);

    notesSection_ = new QWidget(card());
    auto* notesColumn = new QVBoxLayout(notesSection_);
    notesColumn->setContentsMargins(0, 16, 0, 0);
    notesColumn->setSpacing(6);
    auto* notesTitle =
        new AppLabel(trKey("update.releaseNotesTitle"), AppTextStyles::body().withWeight(QFont::Bold), notesSection_);
    notesTitle->setColor(&AppThemeColors::onSurface);
    notesColumn->addWidget(notesTitle);
    notesColumn->addWidget(
        new ReleaseNotesView(hasNotes ? *notes : QString(), AppTextStyles::bodySmall(), notesSection_));
    notesSection_->setVisible(hasNotes);
    column->addWidget(notesSection_);

    unavailable_ = new AppLabel(trKey("update.downloadUnavailable"), AppTextStyles::bodySmall(), card());
    unavailable_->setColor(&AppThemeColors::error);
    unavailable_->setMaxLines(0);
    unavailable_->setVisible(!hasLink);
    column->addSpacing(12);
    column->addWidget(unavailable_);

    QHBoxLayout* actions = AdminDialogParts::actionsRow();
    later_ = AdminDialogParts::textButton(trKey("update.laterButton"), card());
    later_->setObjectName(QStringLiteral("laterButton"));
    connect(later_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Without a usable link the button stays, inert: the text above says why.
    updateNow_ = new PrimaryButton(
        trKey("update.updateNowButton"),
        hasLink ? std::function<void()>([this] { _openDownload(); }) : std::function<void()>(), QString(), card());
    updateNow_->setObjectName(QStringLiteral("updateNowButton"));
    updateNow_->setMinimumWidth(140);
    actions->addWidget(later_);
    actions->addWidget(updateNow_);
    column->addLayout(actions);
}

void OptionalUpdateDialog::_openDownload() {
    const auto link = UpdateDownloadLink::usable(url_);
    if (!link) return;
    UpdateDownloadLink::open(*link);
    done(QDialog::Accepted);
}

QCoro::Task<> showOptionalUpdateDialog(QWidget* parent, QString currentVersion, QString latestVersion,
                                       std::optional<QString> notes, std::optional<QString> url) {
    auto* dialog = new OptionalUpdateDialog(std::move(currentVersion), std::move(latestVersion), std::move(notes),
                                            std::move(url), parent);
    co_await awaitDialog(dialog);
}
