#include "features/backup/presentation/sections/backup_section.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/format/date_time_format.h"
#include "core/localization/bidi_text.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "features/backup/presentation/cubit/backup_cubit.h"
#include "features/backup/presentation/dialogs/backup_confirm_dialog.h"
#include "features/backup/presentation/dialogs/backup_progress_dialog.h"
#include "features/backup/presentation/dialogs/time_picker_dialog.h"
#include "features/backup/presentation/widgets/backup_history_card.h"
#include "features/backup/presentation/widgets/backup_information_card.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_divider.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace backup {

using settings::ResponsiveRow;
using settings::SettingsDropdown;
using settings::SettingsSwitchTile;
using settings::SettingsTextField;

std::pair<int, int> readBackupTime(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    int hour = parts.value(0).trimmed().toInt(&ok);
    if (!ok) hour = 20;
    int minute = 0;
    if (parts.size() > 1) {
        minute = parts.at(1).trimmed().toInt(&ok);
        if (!ok) minute = 0;
    }
    return {hour, minute};
}

QString format12Hour(const QString& text) {
    const auto [hour, minute] = readBackupTime(text);
    int shown = hour % 12;
    if (shown == 0) shown = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(shown, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

namespace {

class TapBox : public QAbstractButton {
public:
    TapBox() {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {160, 44}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeData& theme = AppTheme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool focus = hasFocus();
        painter.setPen(QPen(focus ? theme.inputs.focused : theme.inputs.border, focus ? 2 : 1));
        painter.setBrush(theme.inputs.fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), theme.inputs.radius, theme.inputs.radius);
    }
};

}  // namespace

TimeField::TimeField(const QString& label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), button_(new TapBox), text_(new AppLabel(QString(), AppTextStyles::body())) {
    auto* labelView = new AppLabel(label, AppTextStyles::body().withWeight(500));
    labelView->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    text_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    button_->setAccessibleName(label);
    auto* inner = new QHBoxLayout(button_);
    inner->setContentsMargins(12, 0, 12, 0);
    inner->addWidget(text_, 1);
    inner->addWidget(
        new MaterialIconView(QStringLiteral("schedule"), 20, AppThemeColors::Role(&AppThemeColors::outline)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(labelView);
    column->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void TimeField::setTime(const QString& backupTime) {
    const auto [hour, minute] = readBackupTime(backupTime);
    text_->setText(DateTimeFormat::time(QTime(hour, minute)));
}

QString TimeField::shownText() const { return text_->text(); }

FolderStatusLine::FolderStatusLine(QWidget* parent)
    : QWidget(parent),
      spinner_(new ProgressSpinner(14, 2, AppThemeColors::Role(&AppThemeColors::primary))),
      icon_(new MaterialIconView(QString(), 16, ThemeColor())),
      text_(new AppLabel(QString(), AppTextStyles::bodySmall())) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(spinner_);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    setStatus(std::nullopt, false, std::nullopt);
}

void FolderStatusLine::setStatus(const std::optional<QString>& path, bool checking, std::optional<bool> exists) {
    checking_ = checking;
    if (!path) {
        spinner_->hide();
        icon_->hide();
        text_->setText(QString());
        return;
    }
    spinner_->setVisible(checking);
    icon_->setVisible(!checking);
    if (checking) {
        text_->setText(trKey("settings.backup.checkingFolder"));
        text_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
        return;
    }
    const bool found = exists.value_or(false);
    const ThemeColor color(found ? &AppThemeColors::success : &AppThemeColors::warning);
    icon_->setIcon(found ? QStringLiteral("check_circle") : QStringLiteral("info_outline"));
    icon_->setColor(color);
    text_->setColor(color);
    text_->setText(trKey(found ? "settings.backup.folderFound" : "settings.backup.folderWillBeCreated",
                         {{"path", BidiText::leftToRight(*path)}}));
}

QString FolderStatusLine::text() const { return text_->text(); }

BackupSection::BackupSection(BackupSettings backupSettings, std::function<void(BackupSettings)> onChanged,
                             std::shared_ptr<BackupCubit> cubit, QWidget* parent)
    : QWidget(parent),
      settings_(std::move(backupSettings)),
      onChanged_(std::move(onChanged)),
      cubit_(std::move(cubit)),
      previous_(cubit_->state()) {
    automatic_ = new SettingsSwitchTile(trKey("settings.backup.automaticBackup"),
                                        trKey("settings.backup.automaticBackupDesc"), settings_.automaticBackup,
                                        [this](bool on) { change(settings_.copyWith({.automaticBackup = on})); });
    frequency_ = new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey("settings.backup.frequency"),
        .value = QVariant(BackupFrequencies::name(settings_.frequency)),
        .items = {QVariant(QStringLiteral("daily")), QVariant(QStringLiteral("weekly")),
                  QVariant(QStringLiteral("monthly"))},
        .itemLabel = [](const QVariant& v) { return trKey(QStringLiteral("settings.backup.") + v.toString()); },
        .onChanged =
            [this](const QVariant& v) {
                change(settings_.copyWith({.frequency = BackupFrequencies::fromName(v.toString())}));
            },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
    time_ = new TimeField(trKey("settings.backup.backupTime"), [this] { pickTime(); });
    DateTimeFormat::onChange(time_, [this] { time_->setTime(settings_.backupTime); });
    folder_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.backup.backupFolder"),
        .value = settings_.backupFolder,
        .hint = trKey("settings.backup.backupFolderHint"),
        .onChanged = [this](const QString& text) { change(settings_.copyWith({.backupFolder = text})); },
        .maxLines = 1,
        .keyboardType = SettingsTextField::KeyboardType::text});
    browse_ = new SecondaryButton(
        trKey("settings.backup.browse"), [this] { browseFolder(); }, QStringLiteral("folder_open"));
    status_ = new FolderStatusLine;
    retention_ = new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey("settings.backup.retention"),
        .value = QVariant(BackupRetentionPolicies::name(settings_.retentionPolicy)),
        .items = {QVariant(QStringLiteral("keepLast5")), QVariant(QStringLiteral("keepLast10")),
                  QVariant(QStringLiteral("keepLast30")), QVariant(QStringLiteral("keepLast100")),
                  QVariant(QStringLiteral("unlimited"))},
        .itemLabel = [](const QVariant& v) { return trKey(QStringLiteral("settings.backup.") + v.toString()); },
        .onChanged =
            [this](const QVariant& v) {
                change(settings_.copyWith({.retentionPolicy = BackupRetentionPolicies::fromName(v.toString())}));
            },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
    compression_ = new SettingsSwitchTile(trKey("settings.backup.compression"),
                                          trKey("settings.backup.compressionDesc"), settings_.compressionEnabled,
                                          [this](bool on) { change(settings_.copyWith({.compressionEnabled = on})); });
    create_ = new PrimaryButton(
        trKey("settings.backup.createBackup"), [this] { createManualBackup(); }, QStringLiteral("backup"));
    export_ = new SecondaryButton(
        trKey("settings.backup.exportDatabase"), [this] { exportDatabase(); }, QStringLiteral("download"));
    import_ = new SecondaryButton(
        trKey("settings.backup.importDatabase"), [this] { importDatabase(); }, QStringLiteral("upload"));
    for (AppButton* button : std::initializer_list<AppButton*>{create_, export_, import_}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* fade = new QGraphicsOpacityEffect(button);
        fade->setOpacity(1.0);
        button->setGraphicsEffect(fade);
        actionFades_ << fade;
    }

    // The controls, then the quick actions.
    auto* folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->setSpacing(12);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_, 0, Qt::AlignBottom);
    auto* quickActions = new AppLabel(trKey("settings.backup.quickActions"), AppTextStyles::caption());
    quickActions->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    auto* secondaryRow = new QHBoxLayout;
    secondaryRow->setContentsMargins(0, 0, 0, 0);
    secondaryRow->setSpacing(12);
    secondaryRow->addWidget(export_, 1);
    secondaryRow->addWidget(import_, 1);
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(automatic_);
    column->addWidget(settings::equalRow(frequency_, time_));
    column->addLayout(folderRow);
    column->addWidget(status_);
    column->addWidget(settings::equalRow(retention_, compression_));
    column->addWidget(new settings::SettingsDivider);
    column->addWidget(quickActions);
    column->addWidget(create_);
    column->addLayout(secondaryRow);

    information_ = new BackupInformationCard;
    split_ = new ResponsiveRow(controls, information_, ResponsiveRow::Options{});

    auto* historyTitle = new AppLabel(trKey("settings.backup.history"), AppTextStyles::title().withSize(15));
    historyTitle->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    refresh_ = new AppIconButton(QStringLiteral("refresh"), 20, AppThemeColors::Role(&AppThemeColors::primary));
    refresh_->setToolTip(trKey("settings.backup.refresh"));
    refresh_->setAccessibleName(trKey("settings.backup.refresh"));
    connect(refresh_, &QAbstractButton::clicked, this, [this] { cubit_->loadHistory(); });
    refreshSpinner_ = new ProgressSpinner(18, 2, AppThemeColors::Role(&AppThemeColors::primary));
    auto* refreshHost = new QWidget;
    refreshHost->setFixedSize(refresh_->sizeHint());
    auto* refreshStack = new QStackedLayout(refreshHost);
    refreshStack->setStackingMode(QStackedLayout::StackAll);
    refreshStack->addWidget(refresh_);
    auto* spinnerBox = new QWidget;
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(refreshSpinner_, 0, Qt::AlignCenter);
    refreshStack->addWidget(spinnerBox);
    spinnerBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* historyHeader = new QHBoxLayout;
    historyHeader->setContentsMargins(0, 0, 0, 0);
    historyHeader->addWidget(historyTitle, 1);
    historyHeader->addWidget(refreshHost);
    history_ = new BackupHistoryCard([this](const BackupHistoryEntry& entry) { deleteBackup(entry); },
                                     [this](const BackupHistoryEntry& entry) { restoreBackup(entry); });

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(16);
    bodyColumn->addWidget(split_);
    bodyColumn->addWidget(new settings::SettingsDivider);
    bodyColumn->addLayout(historyHeader);
    bodyColumn->addWidget(history_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new settings::SettingsCard(trKey("settings.backup.title"), trKey("settings.backup.description"),
                                                 body, ThemeColor(&AppThemeColors::error)));

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    setSettings(settings_);
    render();
    checkFolder();
    cubit_->loadHistory();
}

BackupSection::~BackupSection() = default;

bool BackupSection::isBusy() const { return cubit_->state().operation != BackupOperation::none; }

void BackupSection::setSettings(const BackupSettings& next) {
    const bool folderChanged = next.backupFolder != settings_.backupFolder;
    settings_ = next;
    automatic_->setValue(next.automaticBackup);
    frequency_->setValue(QVariant(BackupFrequencies::name(next.frequency)));
    time_->setTime(next.backupTime);
    folder_->setValue(next.backupFolder);
    retention_->setValue(QVariant(BackupRetentionPolicies::name(next.retentionPolicy)));
    compression_->setValue(next.compressionEnabled);
    information_->setStatus(next.databaseSizeMb, next.lastBackup, next.storageUsagePercent, next.backupCount);
    if (folderChanged) checkFolder();
}

void BackupSection::render() {
    const BackupState state = cubit_->state();
    const BackupState previous = previous_;
    previous_ = state;
    const bool busy = state.operation != BackupOperation::none;
    create_->setLabel(trKey(busy ? "settings.backup.working" : "settings.backup.createBackup"));
    create_->setLoading(busy);
    for (QGraphicsOpacityEffect* fade : actionFades_) fade->setOpacity(busy ? 0.6 : 1.0);
    for (AppButton* button : std::initializer_list<AppButton*>{export_, import_})
        button->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    refresh_->setEnabled(!state.isLoadingHistory);
    refresh_->setVisible(!state.isLoadingHistory);
    refreshSpinner_->setVisible(state.isLoadingHistory);
    history_->setData(state.history, state.isLoadingHistory, busy);
    // A backup makes its folder: the line under the folder says so at once.
    if (previous.operation != BackupOperation::none && !busy && !folderExists_.value_or(false)) checkFolder();

    if (state.successMessage == previous.successMessage && state.errorMessage == previous.errorMessage) return;
    // A restore ends on a dialog of its own (restoreFrom), not a message that goes by itself.
    const bool restoreEnded = previous.operation == BackupOperation::importing && !busy;
    if (restoreEnded && (state.successMessage || state.errorMessage)) {
        cubit_->dismissMessages();
        return;
    }
    if (AppSnackBar::showOutcome(this, state.successMessage, state.errorMessage)) cubit_->dismissMessages();
}

QCoro::Task<> BackupSection::checkFolder() {
    QPointer<BackupSection> self(this);
    auto cubit = cubit_;
    const int check = ++folderChecks_;
    const QString resolved = cubit->resolveFolder(settings_.backupFolder);
    resolvedFolder_ = resolved;
    checkingFolder_ = true;
    status_->setStatus(resolvedFolder_, true, folderExists_);
    auto answer = cubit->checkFolderExists(resolved);
    const bool exists = co_await answer;
    // A newer check started meanwhile: its answer is the one to show.
    if (!self || check != folderChecks_ || resolvedFolder_ != resolved) co_return;
    folderExists_ = exists;
    checkingFolder_ = false;
    status_->setStatus(resolvedFolder_, false, folderExists_);
}

QCoro::Task<> BackupSection::browseFolder() {
    QPointer<BackupSection> self(this);
    const QString start = settings_.backupFolder.trimmed();
    auto picked = dialogService_.pickFolder(this, start);
    const std::optional<QString> folder = co_await picked;
    if (!self || !folder) co_return;
    self->change(self->settings_.copyWith({.backupFolder = *folder}));
}

QCoro::Task<> BackupSection::pickTime() {
    QPointer<BackupSection> self(this);
    const auto [hour, minute] = readBackupTime(settings_.backupTime);
    QTime initial(hour, minute);
    if (!initial.isValid()) initial = QTime(20, 0);
    auto picked = TimePickerDialog::pick(this, initial);
    const std::optional<QTime> time = co_await picked;
    if (!self || !time) co_return;
    const QString text =
        QStringLiteral("%1:%2").arg(time->hour(), 2, 10, QLatin1Char('0')).arg(time->minute(), 2, 10, QLatin1Char('0'));
    self->change(self->settings_.copyWith({.backupTime = text}));
}

QCoro::Task<> BackupSection::createManualBackup() {
    if (isBusy()) co_return;
    QPointer<BackupSection> self(this);
    auto cubit = cubit_;
    auto asked = showAdminPasswordDialog(this);
    if (!co_await asked || !self) co_return;
    BackupProgressDialog::show(this, trKey("settings.backup.creatingBackup"));
    co_await cubit->createManualBackup();
    BackupProgressDialog::dismiss(self);
}

QCoro::Task<> BackupSection::exportDatabase() {
    if (isBusy()) co_return;
    QPointer<BackupSection> self(this);
    auto cubit = cubit_;
    auto picked = dialogService_.pickExportDestination(this, cubit->buildExportFileName());
    const std::optional<QString> destination = co_await picked;
    if (!destination || !self) co_return;
    auto asked = showAdminPasswordDialog(self);
    if (!co_await asked || !self) co_return;
    BackupProgressDialog::show(self, trKey("settings.backup.exportingDatabase"));
    co_await cubit->exportDatabase(*destination);
    BackupProgressDialog::dismiss(self);
}

QCoro::Task<> BackupSection::importDatabase() {
    if (isBusy()) co_return;
    QPointer<BackupSection> self(this);
    auto picked = dialogService_.pickDatabaseFile(this);
    const std::optional<QString> path = co_await picked;
    if (!path || !self) co_return;
    co_await self->restoreFrom(*path);
}

QCoro::Task<> BackupSection::restoreBackup(BackupHistoryEntry entry) {
    if (isBusy()) co_return;
    co_await restoreFrom(entry.filePath);
}

// Import and a listed backup's Restore share every step, the safety copy included.
QCoro::Task<> BackupSection::restoreFrom(QString path) {
    QPointer<BackupSection> self(this);
    auto cubit = cubit_;
    BackupProgressDialog::show(self, trKey("settings.backup.validatingFile"));
    auto validating = cubit->validateImportCandidate(path);
    const BackupValidationResult validation = co_await validating;
    BackupProgressDialog::dismiss(self);
    if (!self) co_return;
    if (!validation.isValid()) {
        AppSnackBar::showError(self, validation.message().value_or(trKey("settings.backup.invalidBackupFile")));
        co_return;
    }
    const std::pair<QString, QDateTime> described = cubit->describeBackup(path);
    QString message = trKey("settings.backup.importMessage",
                            {{"fileName", described.first}, {"date", DateTimeFormat::dateTime(described.second)}});
    if (validation.lostTaxDocuments() > 0)
        message += QLatin1Char(' ') + trPlural("settings.backup.taxDocumentsLost", validation.lostTaxDocuments());
    auto confirmed =
        BackupConfirmDialog::show(self, trKey("settings.backup.importTitle"), message, trKey("settings.backup.import"));
    if (!co_await confirmed || !self) co_return;
    auto asked = showAdminPasswordDialogEveryTime(self);
    if (!co_await asked || !self) co_return;
    BackupProgressDialog::show(self, trKey("settings.backup.importingDatabase"));
    // The holder reloads the list and the counters of the restored database.
    auto restoring = cubit->importDatabase(path);
    const RestoreReport report = co_await restoring;
    BackupProgressDialog::dismiss(self);
    if (!self || report.title.isEmpty()) co_return;
    auto shown = BackupConfirmDialog::showResult(self, report.title, report.message, report.restored);
    co_await shown;
}

QCoro::Task<> BackupSection::deleteBackup(BackupHistoryEntry entry) {
    if (isBusy()) co_return;
    QPointer<BackupSection> self(this);
    auto cubit = cubit_;
    auto confirmed = BackupConfirmDialog::show(this, trKey("settings.backup.deleteTitle"),
                                               trKey("settings.backup.deleteMessage", {{"fileName", entry.fileName}}),
                                               trKey("settings.backup.delete"));
    if (!co_await confirmed || !self) co_return;
    auto asked = showAdminPasswordDialog(self);
    if (!co_await asked || !self) co_return;
    co_await cubit->deleteBackup(entry);
}

QWidget* makeBackupCard(std::shared_ptr<SettingsCubit> settingsCubit) {
    auto cubit = serviceLocator().get<BackupCubit>();
    std::weak_ptr<SettingsCubit> weak = settingsCubit;
    auto* section = new BackupSection(
        settingsCubit->state().settings.backup,
        [weak](BackupSettings next) {
            if (const auto held = weak.lock()) held->updateBackup(std::move(next));
        },
        cubit);
    QObject::connect(settingsCubit.get(), &CubitBase::stateChanged, section, [section, weak] {
        if (const auto held = weak.lock()) section->setSettings(held->state().settings.backup);
    });
    // The section's first loads may have changed the settings before it was listening.
    section->setSettings(settingsCubit->state().settings.backup);
    return section;
}

}  // namespace backup
