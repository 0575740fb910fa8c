#include "features/characteristics/presentation/screens/characteristics_library_screen.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/desktop_scrollable_table.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/themed_divider.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "features/characteristics/presentation/dialogs/category_filter_dialog.h"
#include "features/characteristics/presentation/dialogs/characteristic_form_dialog.h"
#include "features/characteristics/presentation/dialogs/fixed_size_dialog.h"
#include "features/characteristics/presentation/widgets/assignment_insights_panel.h"
#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"
#include "features/characteristics/presentation/widgets/characteristic_display_value.h"
#include "features/characteristics/presentation/widgets/characteristics_documents.h"
#include "features/characteristics/presentation/widgets/library_characteristic_row.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace characteristics {

namespace {

constexpr CharacteristicType kTypes[] = {CharacteristicType::text,      CharacteristicType::number,
                                         CharacteristicType::date,      CharacteristicType::boolean,
                                         CharacteristicType::selection, CharacteristicType::multiSelection};

QMenu* themedMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px 0 16px; }"));
    return menu;
}

// _StatCard: a label in small capitals above its value.
QWidget* statCard(const QString& label, AppLabel** value, QWidget* parent) {
    auto* card = new DecoratedBox([](const DecoratedBox& box) { return cardOf(&box); }, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* title = new AppLabel(label.toUpper(), AppTextStyles::caption(), card);
    title->setColor(&AppThemeColors::onSurfaceMuted);
    column->addWidget(title);
    *value = new AppLabel(QString(), AppTextStyles::headline(), card);
    (*value)->setColor(&AppThemeColors::onSurface);
    column->addWidget(*value);
    return card;
}

QWidget* centredColumn(QWidget* parent, QVBoxLayout** inner) {
    auto* host = new QWidget(parent);
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->addStretch(1);
    *inner = new QVBoxLayout;
    (*inner)->setSpacing(12);
    outer->addLayout(*inner);
    outer->addStretch(1);
    return host;
}

// _WorkflowEmptyState: the three steps of working with characteristics.
QWidget* workflowEmptyState(QWidget* parent) {
    QVBoxLayout* inner = nullptr;
    auto* host = centredColumn(parent, &inner);
    host->setObjectName(QStringLiteral("workflowEmptyState"));
    inner->setSpacing(0);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addStretch(1);
    heading->addWidget(new MaterialIconView(QStringLiteral("account_tree"), 24, &AppThemeColors::primary, host));
    heading->addWidget(new AppLabel(trKey("characteristics.library.workflowTitle"), AppTextStyles::headline(), host));
    heading->addStretch(1);
    inner->addLayout(heading);
    inner->addSpacing(24);
    struct Step {
        const char* title;
        const char* description;
        const char* icon;
    };
    const Step steps[] = {
        {"characteristics.library.step1Title", "characteristics.library.step1Text", "add_circle_outline"},
        {"characteristics.library.step2Title", "characteristics.library.step2Text", "link"},
        {"characteristics.library.step3Title", "characteristics.library.step3Text", "inventory_2"},
    };
    auto* stepsHost = new QWidget(host);
    auto* stepsColumn = new QVBoxLayout(stepsHost);
    stepsColumn->setContentsMargins(0, 0, 0, 0);
    stepsColumn->setSpacing(16);
    for (const Step& step : steps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        auto* badge = new DecoratedBox(
            [](const DecoratedBox&) {
                BoxDecoration d;
                QColor fill = AppTheme::colors().primaryContainer;
                fill.setAlphaF(0.12);
                d.fill = fill;
                d.radii = CornerRadii::all(20);
                return d;
            },
            stepsHost);
        badge->setFixedSize(40, 40);
        auto* badgeLayout = new QHBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        badgeLayout->addWidget(new MaterialIconView(QLatin1String(step.icon), 20, &AppThemeColors::primary, badge), 0,
                               Qt::AlignCenter);
        row->addWidget(badge, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new AppLabel(trKey(step.title), AppTextStyles::body().withWeight(600), stepsHost);
        title->setColor(&AppThemeColors::onSurface);
        texts->addWidget(title);
        auto* description = new AppLabel(trKey(step.description), AppTextStyles::bodySmall(), stepsHost);
        description->setColor(&AppThemeColors::onSurfaceMuted);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        stepsColumn->addLayout(row);
    }
    stepsHost->setMaximumWidth(460);
    inner->addWidget(stepsHost, 0, Qt::AlignHCenter);
    return host;
}

// A 24 × 24 page number box.
class PageButton : public QAbstractButton {
public:
    PageButton(int page, bool current, QWidget* parent) : QAbstractButton(parent), current_(current) {
        setText(QString::number(page));
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
    }
    bool isCurrent() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& c = AppTheme::colors();
        if (current_) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary);
            p.drawRoundedRect(rect(), 6, 6);
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.surfaceContainerLow);
            p.drawRoundedRect(rect(), 6, 6);
        }
        p.setPen(current_ ? c.onPrimary : c.onSurfaceMuted);
        p.setFont(AppFonts::ui(12, current_ ? 700 : 500));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool current_;
};

}  // namespace

FilterPillButton::FilterPillButton(const QString& icon, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), icon_(icon), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    setAttribute(Qt::WA_Hover);
}

void FilterPillButton::setLabel(const QString& label) {
    if (label_ == label) return;
    label_ = label;
    updateGeometry();
    update();
}

void FilterPillButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    update();
}

void FilterPillButton::click() {
    if (onClick_) onClick_();
}

QSize FilterPillButton::sizeHint() const {
    const QFontMetrics metrics(AppFonts::ui(13, 500));
    return QSize(12 + 18 + 6 + metrics.horizontalAdvance(label_) + 4 + 18 + 8, 36);
}

void FilterPillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = AppTheme::colors();
    const QColor foreground = active_ ? c.primary : c.onSurfaceMuted;
    QColor fill = underMouse() ? c.surfaceContainerLow : c.surfaceContainerLowest;
    if (active_) {
        fill = c.primary;
        fill.setAlphaF(0.08);
    }
    p.setPen(QPen(active_ ? c.primary : c.outlineVariant, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFontMetrics metrics(AppFonts::ui(13, 500));
    const int textWidth = metrics.horizontalAdvance(label_);
    QRect iconRect(12, 9, 18, 18);
    QRect textRect(36, 0, textWidth, height());
    QRect arrowRect(36 + textWidth + 4, 9, 18, 18);
    if (rtl) {
        iconRect.moveLeft(width() - 12 - 18);
        textRect.moveLeft(width() - 36 - textWidth);
        arrowRect.moveLeft(width() - 36 - textWidth - 4 - 18);
    }
    MaterialIcons::paint(p, iconRect, icon_, foreground, 18);
    p.setPen(foreground);
    p.setFont(AppFonts::ui(13, 500));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, label_);
    MaterialIcons::paint(p, arrowRect, QStringLiteral("arrow_drop_down"), foreground, 18);
}

void FilterPillButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

CharacteristicsLibraryScreen::CharacteristicsLibraryScreen(std::shared_ptr<CharacteristicsCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(300);
    connect(&searchTimer_, &QTimer::timeout, this, [this] { cubit_->search(pendingSearch_); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // header row
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new AppLabel(trKey("characteristics.pageTitle"), AppTextStyles::largeTitle(), this), 1);
    search_ = new AppInputField(
        [this] {
            return AppDecorations::searchField(trKey("characteristics.searchHint"), this, QStringLiteral("search"));
        },
        1, this);
    search_->setFixedWidth(280);
    connect(search_, &AppInputField::textChanged, this, [this](const QString& text) { _onSearchChanged(text); });
    header->addWidget(search_);
    export_ = new SecondaryButton(
        trKey("characteristics.export"), [this] { Documents::popUnder(exportMenu_, export_); },
        QStringLiteral("download"), this);
    exportMenu_ =
        Documents::tableMenu(export_, [this](Documents::TableFormat format) { exportCharacteristics(format, false); });
    header->addWidget(export_);
    add_ = new PrimaryButton(
        trKey("characteristics.add"), [this] { openForm(std::nullopt); }, QStringLiteral("add"), this);
    header->addWidget(add_);
    column->addLayout(header);

    // statistics row
    auto* stats = new QHBoxLayout;
    stats->setSpacing(12);
    const char* statLabels[] = {"characteristics.statTotal", "characteristics.statUnusedFields",
                                "characteristics.statAvgCategoriesPerAttribute"};
    for (const char* key : statLabels) {
        AppLabel* value = nullptr;
        stats->addWidget(statCard(trKey(QLatin1String(key)), &value, this), 1);
        statValues_ << value;
    }
    column->addLayout(stats);

    // filter bar
    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    typePill_ = new FilterPillButton(
        QStringLiteral("category"),
        [this] {
            QMenu* menu = buildTypeMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(typePill_->mapToGlobal(QPoint(0, typePill_->height())));
        },
        this);
    typePill_->setToolTip(trKey("characteristics.filterType"));
    filters->addWidget(typePill_);
    statusPill_ = new FilterPillButton(
        QStringLiteral("filter_list"),
        [this] {
            QMenu* menu = buildStatusMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(statusPill_->mapToGlobal(QPoint(0, statusPill_->height())));
        },
        this);
    statusPill_->setToolTip(trKey("characteristics.filterStatus"));
    filters->addWidget(statusPill_);
    categoryPill_ = new FilterPillButton(
        QStringLiteral("inventory_2"), [this] { openCategoryFilter(); }, this);
    filters->addWidget(categoryPill_);
    reset_ = flatTextButton(trKey("characteristics.resetFilters"), QString(), &AppThemeColors::primary, this);
    connect(reset_, &QAbstractButton::clicked, this, [this] { cubit_->resetFilters(); });
    filters->addWidget(reset_);
    filters->addStretch(1);
    column->addLayout(filters);

    // table card and insights
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    tableCard_ = new DecoratedBox([](const DecoratedBox& box) { return cardOf(&box); }, this);
    cardLayout_ = new QVBoxLayout(tableCard_);
    cardLayout_->setContentsMargins(1, 1, 1, 1);
    cardLayout_->setSpacing(0);
    body->addWidget(tableCard_, 1);
    insights_ = new AssignmentInsightsPanel(cubit_, this);
    insights_->setFixedWidth(300);
    body->addWidget(insights_, 0, Qt::AlignTop);
    column->addLayout(body, 1);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
    cubit_->loadLibrary();
}

CharacteristicsLibraryScreen::~CharacteristicsLibraryScreen() {
    searchTimer_.stop();
    cubit_->close();
}

QStringList CharacteristicsLibraryScreen::statValues() const {
    QStringList values;
    for (const AppLabel* label : statValues_) values << label->text();
    return values;
}

void CharacteristicsLibraryScreen::_onSearchChanged(const QString& text) {
    searchTimer_.stop();
    pendingSearch_ = text;
    searchTimer_.start();
}

QMenu* CharacteristicsLibraryScreen::buildTypeMenu() {
    QMenu* menu = themedMenu(this);
    connect(menu->addAction(trKey("characteristics.resetFilters")), &QAction::triggered, this,
            [this] { cubit_->filterByType(std::nullopt); });
    for (CharacteristicType type : kTypes) {
        connect(menu->addAction(characteristicTypeLabel(type)), &QAction::triggered, this,
                [this, type] { cubit_->filterByType(type); });
    }
    return menu;
}

QMenu* CharacteristicsLibraryScreen::buildStatusMenu() {
    QMenu* menu = themedMenu(this);
    connect(menu->addAction(trKey("characteristics.resetFilters")), &QAction::triggered, this,
            [this] { cubit_->filterByActive(std::nullopt); });
    connect(menu->addAction(trKey("characteristics.statusActive")), &QAction::triggered, this,
            [this] { cubit_->filterByActive(true); });
    connect(menu->addAction(trKey("characteristics.statusInactive")), &QAction::triggered, this,
            [this] { cubit_->filterByActive(false); });
    return menu;
}

QCoro::Task<> CharacteristicsLibraryScreen::openCategoryFilter() {
    QPointer<CharacteristicsLibraryScreen> self(this);
    auto cubit = cubit_;
    auto opened = showCategoryFilterDialog(this, cubit->state().categoryIdFilter);
    const CategoryFilterAnswer answer = co_await opened;
    if (!self || cubit->isClosed()) co_return;
    if (std::holds_alternative<CategoryFilterCancelled>(answer)) co_return;
    if (const auto* category = std::get_if<CategoryModel>(&answer))
        cubit->filterByCategory(category->id);
    else
        cubit->filterByCategory(std::nullopt);
}

void CharacteristicsLibraryScreen::openForm(std::optional<Characteristic> characteristic) {
    showCharacteristicFormDialog(this, cubit_, std::move(characteristic));
}

void CharacteristicsLibraryScreen::openContextMenu(const Characteristic& characteristic, QPoint globalPos) {
    QMenu* menu = themedMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(trKey("characteristics.edit")), &QAction::triggered, this,
            [this, characteristic] { openForm(characteristic); });
    connect(menu->addAction(trKey("characteristics.delete")), &QAction::triggered, this,
            [this, characteristic] { _confirmDelete(characteristic.id, characteristic.name); });
    menu->popup(globalPos);
}

void CharacteristicsLibraryScreen::_confirmDelete(const QString& id, const QString& name) {
    auto cubit = cubit_;
    AppConfirmDialog::Options options;
    options.title = trKey("characteristics.deleteTitle");
    options.message = trKey("characteristics.deleteConfirm", {{"name", name}});
    options.confirmLabel = trKey("common.delete");
    options.icon = QStringLiteral("archive");
    options.onConfirm = [cubit, id] { cubit->deleteCharacteristic(id); };
    awaitDialog(new AppConfirmDialog(options, window()));
}

void CharacteristicsLibraryScreen::_confirmBulkArchive(int count) {
    auto cubit = cubit_;
    AppConfirmDialog::Options options;
    options.title = trKey("characteristics.bulkArchive");
    options.message = trPlural("characteristics.bulkArchiveConfirm", count);
    options.confirmLabel = trKey("characteristics.bulkArchive");
    options.icon = QStringLiteral("archive");
    options.onConfirm = [cubit] { cubit->bulkArchive(); };
    awaitDialog(new AppConfirmDialog(options, window()));
}

QCoro::Task<> CharacteristicsLibraryScreen::exportCharacteristics(Documents::TableFormat format, bool selectedOnly) {
    QPointer<CharacteristicsLibraryScreen> self(this);
    auto cubit = cubit_;
    QList<ExportedCharacteristic> rows;
    QString failure;
    try {
        auto loading = cubit->loadForExport(selectedOnly);
        rows = co_await loading;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        DebugLogger::log(QStringLiteral("Characteristics export failed: ") + failure);
        AppSnackBar::showError(this, trKey("documents.exportFailed", {{QStringLiteral("error"), failure}}));
        co_return;
    }
    auto writing = Documents::exportTable(this, CharacteristicsDocuments::librarySheet(rows),
                                          CharacteristicsDocuments::fileName(selectedOnly, QDate::currentDate()),
                                          format, QStringLiteral("Characteristics export"));
    co_await writing;
}

void CharacteristicsLibraryScreen::render() {
    const auto& s = cubit_->state();
    statValues_[0]->setText(QString::number(s.stats.totalCharacteristics));
    statValues_[1]->setText(QString::number(s.stats.unusedFieldsCount));
    statValues_[1]->setColor(s.stats.unusedFieldsCount > 0 ? ThemeColor(&AppThemeColors::warning)
                                                           : ThemeColor(&AppThemeColors::onSurface));
    statValues_[2]->setText(QString::number(s.stats.avgCategoriesPerCharacteristic, 'f', 1));

    typePill_->setLabel(s.typeFilter ? characteristicTypeLabel(*s.typeFilter) : trKey("characteristics.filterType"));
    typePill_->setActive(s.typeFilter.has_value());
    statusPill_->setLabel(!s.activeFilter   ? trKey("characteristics.filterStatus")
                          : *s.activeFilter ? trKey("characteristics.statusActive")
                                            : trKey("characteristics.statusInactive"));
    statusPill_->setActive(s.activeFilter.has_value());
    categoryPill_->setLabel(s.categoryIdFilter ? trKey("characteristics.library.filteredByCategory")
                                               : trKey("characteristics.library.allCategories"));
    categoryPill_->setActive(s.categoryIdFilter.has_value());
    reset_->setVisible(s.hasActiveFilters());
    renderTableCard();
}

void CharacteristicsLibraryScreen::renderTableCard() {
    const auto& s = cubit_->state();
    const Built next{int(s.status), s.library, s.hasActiveFilters(), s.currentPage, s.totalItems};
    if (content_ && next == built_) {
        // only the selection moved: keep the rows and their hover
        updateSelection();
        return;
    }
    built_ = next;
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = nullptr;
    bulkHost_ = nullptr;
    bulkBar_ = nullptr;
    rows_.clear();
    pagerText_ = nullptr;
    pageButtons_.clear();
    prev_ = next_ = tryAgain_ = nullptr;

    if (s.status == CharacteristicsStatus::loading) {
        shown_ = Shown::loading;
        QVBoxLayout* inner = nullptr;
        content_ = centredColumn(tableCard_, &inner);
        inner->addWidget(new ProgressSpinner(32, 3, &AppThemeColors::primary, content_), 0, Qt::AlignCenter);
    } else if (s.status == CharacteristicsStatus::error) {
        shown_ = Shown::error;
        QVBoxLayout* inner = nullptr;
        content_ = centredColumn(tableCard_, &inner);
        inner->addWidget(new MaterialIconView(QStringLiteral("error_outline"), 40, &AppThemeColors::error, content_), 0,
                         Qt::AlignCenter);
        auto* title = new AppLabel(trKey("characteristics.errorTitle"), AppTextStyles::title(), content_);
        title->setAlignment(Qt::AlignHCenter);
        inner->addWidget(title, 0, Qt::AlignCenter);
        tryAgain_ = flatTextButton(trKey("characteristics.tryAgain"), QStringLiteral("refresh"),
                                   &AppThemeColors::primary, content_);
        connect(tryAgain_, &QAbstractButton::clicked, this, [this] { cubit_->loadLibrary(); });
        inner->addWidget(tryAgain_, 0, Qt::AlignCenter);
    } else if (s.library.isEmpty() && !s.hasActiveFilters()) {
        shown_ = Shown::workflow;
        content_ = workflowEmptyState(tableCard_);
    } else if (s.library.isEmpty()) {
        shown_ = Shown::emptyFiltered;
        QVBoxLayout* inner = nullptr;
        content_ = centredColumn(tableCard_, &inner);
        content_->setObjectName(QStringLiteral("emptyFilteredState"));
        inner->addWidget(new MaterialIconView(QStringLiteral("tune"), 40, &AppThemeColors::onSurfaceMuted, content_), 0,
                         Qt::AlignCenter);
        auto* title = new AppLabel(trKey("characteristics.emptyFilteredTitle"), AppTextStyles::title(), content_);
        inner->addWidget(title, 0, Qt::AlignCenter);
        auto* subtitle =
            new AppLabel(trKey("characteristics.emptyFilteredSubtitle"), AppTextStyles::bodySmall(), content_);
        subtitle->setColor(&AppThemeColors::onSurfaceMuted);
        inner->addWidget(subtitle, 0, Qt::AlignCenter);
        auto* reset = new SecondaryButton(
            trKey("characteristics.resetFilters"), [this] { cubit_->resetFilters(); }, QStringLiteral("filter_alt_off"),
            content_);
        inner->addWidget(reset, 0, Qt::AlignCenter);
    } else {
        shown_ = Shown::table;
        content_ = new QWidget(tableCard_);
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        bulkHost_ = new QVBoxLayout;
        bulkHost_->setContentsMargins(0, 0, 0, 0);
        column->addLayout(bulkHost_);
        auto* scroll = makeScrollArea(Qt::Vertical, content_);
        scroll->setWidget(buildTable());
        makeScrollAreaTransparent(scroll);
        column->addWidget(scroll, 1);
        column->addWidget(buildPager());
        updateSelection();
    }
    cardLayout_->addWidget(content_);
}

QWidget* CharacteristicsLibraryScreen::buildTable() {
    const auto& s = cubit_->state();
    QList<QWidget*> rows;
    for (const Characteristic& c : s.library) {
        const QString id = c.id;
        auto* row = new LibraryCharacteristicRow(
            c, s.selectedIds.contains(id), [this, id](bool) { cubit_->toggleSelection(id); },
            [this, c] { openForm(c); }, [this, c](QPoint at) { openContextMenu(c, at); }, cubit_);
        rows_ << row;
        rows << row;
    }
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DesktopScrollableTable(buildLibraryHeaderRow(), rows, 800, false, nullptr, host));
    column->addStretch(1);
    return host;
}

QWidget* CharacteristicsLibraryScreen::buildPager() {
    const auto& s = cubit_->state();
    const int totalPages = s.totalPages();
    const int shownPage = std::clamp(s.currentPage, 1, totalPages);
    auto* pager = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = Qt::transparent;
            return d;
        },
        content_);
    pager->setObjectName(QStringLiteral("paginationFooter"));
    auto* outer = new QVBoxLayout(pager);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(themedDivider(pager, &AppThemeColors::outlineVariant));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(4);
    const int start = (shownPage - 1) * kLibraryPageSize + 1;
    const int end = (shownPage - 1) * kLibraryPageSize + int(s.library.size());
    pagerText_ = new AppLabel(trKey("characteristics.showingResults", {{"start", QString::number(start)},
                                                                       {"end", QString::number(end)},
                                                                       {"total", QString::number(s.totalItems)}}),
                              AppTextStyles::bodySmall(), pager);
    pagerText_->setColor(&AppThemeColors::onSurfaceMuted);
    row->addWidget(pagerText_);
    row->addStretch(1);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto* prev = new AppIconButton(rtl ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"), 18,
                                   &AppThemeColors::onSurfaceMuted, pager);
    prev->setPadding(3);
    prev->setEnabled(shownPage >= 2);
    connect(prev, &QAbstractButton::clicked, this, [this] { cubit_->prevPage(); });
    prev_ = prev;
    row->addWidget(prev);
    for (int page = 1; page <= totalPages; ++page) {
        auto* button = new PageButton(page, page == shownPage, pager);
        connect(button, &QAbstractButton::clicked, this, [this, page] { cubit_->goToPage(page); });
        pageButtons_ << button;
        row->addWidget(button);
    }
    auto* next = new AppIconButton(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 18,
                                   &AppThemeColors::onSurfaceMuted, pager);
    next->setPadding(3);
    next->setEnabled(shownPage < totalPages);
    connect(next, &QAbstractButton::clicked, this, [this] { cubit_->nextPage(); });
    next_ = next;
    row->addWidget(next);
    outer->addLayout(row);
    return pager;
}

QWidget* CharacteristicsLibraryScreen::buildBulkBar() {
    const auto& s = cubit_->state();
    BulkActionsBar::Actions actions;
    actions.selectAll = [this] { cubit_->selectAll(); };
    actions.clear = [this] { cubit_->clearSelection(); };
    actions.archive = [this] { _confirmBulkArchive(int(cubit_->state().selectedIds.size())); };
    // A characteristic is archived, never erased: products keep the values they hold.
    actions.remove = actions.archive;
    actions.exportSelected = [this] {
        if (!bulkBar_) return;
        QMenu* menu =
            Documents::tableMenu(this, [this](Documents::TableFormat format) { exportCharacteristics(format, true); });
        menu->setAttribute(Qt::WA_DeleteOnClose);
        Documents::popUnder(menu, bulkBar_->exportButton());
    };
    return new BulkActionsBar(int(s.selectedIds.size()), int(s.library.size()), std::move(actions), content_);
}

void CharacteristicsLibraryScreen::updateSelection() {
    if (!bulkHost_) return;
    const auto& s = cubit_->state();
    for (LibraryCharacteristicRow* row : rows_) row->setSelected(s.selectedIds.contains(row->characteristic().id));
    if (bulkBar_) {
        bulkBar_->hide();
        bulkBar_->deleteLater();
        bulkBar_ = nullptr;
    }
    if (s.hasSelection()) {
        bulkBar_ = static_cast<BulkActionsBar*>(buildBulkBar());
        bulkHost_->addWidget(bulkBar_);
    }
}

QString CharacteristicsLibraryScreen::pagerText() const { return pagerText_ ? pagerText_->text() : QString(); }

}  // namespace characteristics
