#include "features/update/presentation/screens/update_required_screen.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "features/update/presentation/widgets/release_notes_view.h"
#include "features/update/presentation/widgets/update_download_link.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// One line of the version panel: the label at the start, the value at the end.
QWidget* versionRow(AppLabel** label, const QString& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    *label = new AppLabel(QString(), AppTextStyles::body(), row);
    (*label)->setColor(&AppThemeColors::onSurfaceVariant);
    auto* shown = new AppLabel(value, AppTextStyles::body().withWeight(QFont::DemiBold), row);
    shown->setColor(&AppThemeColors::onSurface);
    shown->setAlignment(Qt::AlignTrailing);
    shown->setObjectName(QStringLiteral("versionValue"));
    line->addWidget(*label, 1);
    line->addWidget(shown, 0);
    return row;
}

}  // namespace

UpdateRequiredScreen::UpdateRequiredScreen(QString installed, QString minimum, std::optional<QString> notes,
                                           std::optional<QString> url, QWidget* parent)
    : MessageScreen({.icon = QStringLiteral("system_update"),
                     .iconSize = 72,
                     .iconColor = &AppThemeColors::warning,
                     .iconGap = 24,
                     .maxWidth = 480,
                     .margins = QMargins(24, 32, 24, 32),
                     .scrolls = true},
                    parent),
      installed_(std::move(installed)),
      minimum_(std::move(minimum)),
      notes_(std::move(notes)),
      url_(std::move(url)) {
    setObjectName(QStringLiteral("UpdateRequiredScreen"));
    const bool hasLink = UpdateDownloadLink::usable(url_).has_value();
    const bool hasNotes = notes_ && !notes_->trimmed().isEmpty();
    QWidget* content = this->content();
    QVBoxLayout* column = this->column();
    column->addSpacing(24);

    auto* panel = new DecoratedBox(
        [](const DecoratedBox& box) {
            const AppThemeColors& colors = ThemeContext::colors(&box);
            BoxDecoration d;
            d.fill = colors.surfaceContainer;
            d.border = colors.panelBorder;
            d.radii = CornerRadii::all(12);
            return d;
        },
        content);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(16, 14, 16, 14);
    panelColumn->setSpacing(10);
    panelColumn->addWidget(versionRow(&currentLabel_, installed_, panel));
    panelColumn->addWidget(versionRow(&requiredLabel_, minimum_, panel));
    column->addWidget(panel);

    notesSection_ = new QWidget(content);
    auto* notesColumn = new QVBoxLayout(notesSection_);
    notesColumn->setContentsMargins(0, 24, 0, 0);
    notesColumn->setSpacing(8);
    notesTitle_ = new AppLabel(QString(), AppTextStyles::title().withWeight(QFont::Bold), notesSection_);
    notesTitle_->setColor(&AppThemeColors::onSurface);
    notesColumn->addWidget(notesTitle_);
    notesColumn->addWidget(new ReleaseNotesView(hasNotes ? *notes_ : QString(), AppTextStyles::body(), notesSection_));
    notesSection_->setVisible(hasNotes);
    column->addWidget(notesSection_);

    column->addSpacing(28);
    download_ = new PrimaryButton(
        QString(), [this] { _openDownload(); }, QString(), content);
    download_->setObjectName(QStringLiteral("downloadButton"));
    // Without a usable link the button stays, inert, with the reason below it.
    if (!hasLink) download_->setOnPressed({});
    column->addWidget(download_);
    unavailable_ = new AppLabel(QString(), AppTextStyles::bodySmall(), content);
    unavailable_->setColor(&AppThemeColors::error);
    unavailable_->setAlignment(Qt::AlignHCenter);
    unavailable_->setMaxLines(0);
    unavailable_->setVisible(!hasLink);
    column->addSpacing(8);
    column->addWidget(unavailable_);

    retranslate();
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
}

void UpdateRequiredScreen::retranslate() {
    titleLabel()->setText(trKey("update.requiredTitle"));
    messageLabel()->setText(trKey("update.requiredMessage"));
    currentLabel_->setText(trKey("update.currentVersionLabel"));
    requiredLabel_->setText(trKey("update.requiredVersionLabel"));
    notesTitle_->setText(trKey("update.releaseNotesTitle"));
    download_->setLabel(trKey("update.downloadButton"));
    unavailable_->setText(trKey("update.downloadUnavailable"));
}

void UpdateRequiredScreen::_openDownload() {
    const auto link = UpdateDownloadLink::usable(url_);
    if (!link) return;
    // Whether the system opened it changes nothing here: the screen stays.
    UpdateDownloadLink::open(*link);
}

void UpdateRequiredScreen::keyPressEvent(QKeyEvent* event) {
    // Back and Escape lead nowhere from here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
