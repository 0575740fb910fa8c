#include "features/update/presentation/screens/update_required_screen.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/update/presentation/widgets/release_notes_view.h"
#include "features/update/presentation/widgets/update_download_link.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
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
    : QWidget(parent),
      installed_(std::move(installed)),
      minimum_(std::move(minimum)),
      notes_(std::move(notes)),
      url_(std::move(url)) {
    setObjectName(QStringLiteral("UpdateRequiredScreen"));
    const bool hasLink = UpdateDownloadLink::usable(url_).has_value();
    const bool hasNotes = notes_ && !notes_->trimmed().isEmpty();

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(24, 32, 24, 32);
    auto* centreRow = new QHBoxLayout;
    auto* content = new QWidget(page);
    content->setMaximumWidth(480);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centreRow->addStretch(1);
    centreRow->addWidget(content, 100);
    centreRow->addStretch(1);
    pageColumn->addStretch(1);
    pageColumn->addLayout(centreRow);
    pageColumn->addStretch(1);
    scroll->setWidget(page);
    makeScrollAreaTransparent(scroll);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MaterialIconView(QStringLiteral("system_update"), 72, &AppThemeColors::warning, content), 0,
                      Qt::AlignHCenter);
    column->addSpacing(24);
    title_ = new AppLabel(QString(), AppTextStyles::headline(), content);
    title_->setColor(&AppThemeColors::onSurface);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setMaxLines(0);
    column->addWidget(title_);
    column->addSpacing(12);
    message_ = new AppLabel(QString(), AppTextStyles::body(), content);
    message_->setColor(&AppThemeColors::onSurfaceVariant);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaxLines(0);
    column->addWidget(message_);
    column->addSpacing(24);

    auto* panel = new DecoratedBox([](const DecoratedBox& box) {
        const AppThemeColors& colors = ThemeContext::colors(&box);
        BoxDecoration d;
        d.fill = colors.surfaceContainer;
        d.border = colors.panelBorder;
        d.radii = CornerRadii::all(12);
        return d;
    }, content);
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
    download_ = new PrimaryButton(QString(), [this] { _openDownload(); }, QString(), content);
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
    AppTheme::onChange(this, [this] { update(); });
}

void UpdateRequiredScreen::retranslate() {
    title_->setText(trKey("update.requiredTitle"));
    message_->setText(trKey("update.requiredMessage"));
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

void UpdateRequiredScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeContext::colors(this).background);
}

void UpdateRequiredScreen::keyPressEvent(QKeyEvent* event) {
    // Back and Escape lead nowhere from here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
