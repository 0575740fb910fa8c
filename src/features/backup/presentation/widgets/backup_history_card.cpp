#include "features/backup/presentation/widgets/backup_history_card.h"

#include "core/format/date_time_format.h"
#include "core/format/file_size_text.h"
#include "core/localization/localization.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/progress_spinner.h"
#include "features/settings/presentation/widgets/settings_divider.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace backup {

namespace {

constexpr int kActionsWidth = 132;

// Cells share the width 3 : 3 : 2 : 2, then the fixed actions column.
QHBoxLayout* cellRow(QWidget* owner, const QList<QWidget*>& cells) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    const int stretches[] = {3, 3, 2, 2};
    for (int i = 0; i < 4; ++i) row->addWidget(cells[i], stretches[i]);
    cells[4]->setFixedWidth(kActionsWidth);
    row->addWidget(cells[4]);
    return row;
}

AppLabel* headerCell(const char* key) {
    auto* label = new AppLabel(trKey(key), AppTextStyles::caption());
    label->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    return label;
}

}  // namespace

QString HistoryRow::dateLabel(const QDateTime& createdAt) { return DateTimeFormat::dateTime(createdAt); }

QString HistoryRow::sizeLabel(qint64 sizeBytes) { return fileSizeText(sizeBytes); }

HistoryRow::HistoryRow(BackupHistoryEntry entry, bool busy, Action onDelete, Action onRestore, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)) {
    auto* date = new AppLabel(dateLabel(entry_.createdAt), AppTextStyles::bodySmall());
    auto* name = new AppLabel(entry_.fileName, AppTextStyles::mono().withSize(12));
    auto* size = new AppLabel(sizeLabel(entry_.sizeBytes), AppTextStyles::bodySmall());
    for (AppLabel* cell : {date, name, size}) cell->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    DateTimeFormat::onChange(date, [this, date] { date->setText(dateLabel(entry_.createdAt)); });
    cells_ << date << name << size;

    const bool automatic = entry_.type == BackupType::automatic;
    const bool safety = entry_.isSafetyCopy();
    const ThemeColor pillColor(safety      ? &AppThemeColors::warning
                               : automatic ? &AppThemeColors::info
                                           : &AppThemeColors::primary);
    auto* pill = new DecoratedBox([pillColor](const DecoratedBox&) {
        BoxDecoration d = AppDecorations::tagPill(pillColor.resolve());
        d.fill = withOpacity(pillColor.resolve(), 0.12);
        return d;
    });
    auto* pillText = new AppLabel(trKey(safety      ? "settings.backup.safetyCopy"
                                        : automatic ? "settings.backup.automatic"
                                                    : "settings.backup.manual"),
                                  AppTextStyles::caption());
    pillText->setColor(pillColor);
    cells_ << pillText;
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(10, 3, 10, 3);
    pillRow->addWidget(pillText);
    auto* typeCell = new QWidget;
    auto* typeRow = new QHBoxLayout(typeCell);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->addWidget(pill);
    typeRow->addStretch(1);

    restore_ = new AppIconButton(QStringLiteral("restore"), 20, AppThemeColors::Role(&AppThemeColors::primary));
    restore_->setToolTip(trKey("settings.backup.restoreBackup"));
    restore_->setAccessibleName(trKey("settings.backup.restoreBackup"));
    connect(restore_, &QAbstractButton::clicked, this, [this, onRestore = std::move(onRestore)] {
        if (onRestore) onRestore(entry_);
    });
    delete_ = new AppIconButton(QStringLiteral("delete_outline"), 20, AppThemeColors::Role(&AppThemeColors::error));
    delete_->setToolTip(trKey("settings.backup.delete"));
    delete_->setAccessibleName(trKey("settings.backup.delete"));
    connect(delete_, &QAbstractButton::clicked, this, [this, onDelete = std::move(onDelete)] {
        if (onDelete) onDelete(entry_);
    });
    setBusy(busy);
    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    actionRow->addWidget(restore_);
    actionRow->addWidget(delete_);
    actionRow->addStretch(1);
    cellRow(this, {date, name, size, typeCell, actions});
}

void HistoryRow::setBusy(bool busy) {
    restore_->setEnabled(!busy);
    delete_->setEnabled(!busy);
}

BackupHistoryCard::BackupHistoryCard(HistoryRow::Action onDelete, HistoryRow::Action onRestore, QWidget* parent)
    : QWidget(parent),
      onDelete_(std::move(onDelete)),
      onRestore_(std::move(onRestore)),
      layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
}

void BackupHistoryCard::setData(const QList<BackupHistoryEntry>& history, bool isLoadingHistory, bool busy) {
    const Shown next = history.isEmpty() ? (isLoadingHistory ? Shown::spinner : Shown::empty) : Shown::table;
    if (hasData_ && next == shown_ && history == history_) {
        busy_ = busy;
        for (HistoryRow* row : rows_) row->setBusy(busy);
        return;
    }
    hasData_ = true;
    shown_ = next;
    history_ = history;
    busy_ = busy;
    rows_.clear();
    if (current_) {
        layout_->removeWidget(current_);
        current_->deleteLater();
    }

    if (next == Shown::spinner) {
        current_ = new QWidget;
        auto* row = new QHBoxLayout(current_);
        row->setContentsMargins(0, 24, 0, 24);
        row->addWidget(new ProgressSpinner(28, 3, AppThemeColors::Role(&AppThemeColors::primary)), 0, Qt::AlignCenter);
    } else if (next == Shown::empty) {
        current_ = new QWidget;
        auto* pill = new DecoratedBox([](const DecoratedBox& box) {
            BoxDecoration d;
            d.fill = ThemeContext::colors(&box).surfaceContainer;
            d.radii = CornerRadii::all(9999);
            return d;
        });
        auto* text = new AppLabel(trKey("settings.backup.noBackupsYet"), AppTextStyles::bodySmall());
        text->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
        auto* pillRow = new QHBoxLayout(pill);
        pillRow->setContentsMargins(14, 6, 14, 6);
        pillRow->addWidget(text);
        auto* row = new QHBoxLayout(current_);
        row->setContentsMargins(0, 8, 0, 8);
        row->addWidget(pill);
        row->addStretch(1);
    } else {
        auto* card = new DecoratedBox([](const DecoratedBox& box) {
            BoxDecoration d;
            d.fill = ThemeContext::colors(&box).surface;
            d.border = ThemeContext::colors(&box).outlineVariant;
            d.radii = CornerRadii::all(12);
            return d;
        });
        card->setMaximumHeight(360);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(0);
        auto* header = new DecoratedBox([](const DecoratedBox& box) {
            BoxDecoration d;
            d.fill = ThemeContext::colors(&box).tableHeading;
            d.radii = CornerRadii::top(11);
            return d;
        });
        cellRow(header, {headerCell("settings.backup.dateTime"), headerCell("settings.backup.fileName"),
                         headerCell("settings.backup.size"), headerCell("settings.backup.type"),
                         headerCell("settings.backup.actions")});
        column->addWidget(header);
        auto* list = new QWidget;
        auto* listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(0);
        for (int i = 0; i < history.size(); ++i) {
            if (i > 0) listColumn->addWidget(new settings::SettingsDivider);
            auto* row = new HistoryRow(history.at(i), busy, onDelete_, onRestore_);
            rows_ << row;
            listColumn->addWidget(row);
        }
        listColumn->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(list);
        makeScrollAreaTransparent(scroll);
        column->addWidget(scroll, 1);
        // As tall as the rows need, up to the card's limit.
        const int wanted = list->sizeHint().height() + header->sizeHint().height() + 2;
        card->setMinimumHeight(std::min(360, wanted));
        current_ = card;
    }
    layout_->addWidget(current_);
}

}  // namespace backup
