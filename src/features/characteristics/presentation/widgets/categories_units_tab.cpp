#include "features/characteristics/presentation/widgets/categories_units_tab.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/themed_divider.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/category/presentation/dialogs/add_category_dialog.h"
#include "features/characteristics/presentation/dialogs/fixed_size_dialog.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/presentation/cubit/unit_cubit.h"
#include "features/unit/presentation/dialogs/add_unit_dialog.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace characteristics {

namespace {

using Kind = CategoriesUnitsTab::Kind;

const char* keyOf(Kind kind, const char* category, const char* unit) {
    return kind == Kind::category ? category : unit;
}

}  // namespace

CategoriesUnitsTab::CategoriesUnitsTab(std::shared_ptr<CategoryLocalDatasource> categories,
                                       std::shared_ptr<UnitLocalDatasource> units, QWidget* parent)
    : QWidget(parent),
      categorySource_(std::move(categories)),
      unitSource_(std::move(units)),
      categories_(std::make_shared<CategoryCubit>(categorySource_)),
      units_(std::make_shared<UnitCubit>(unitSource_)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(buildColumn(Kind::category), 1);
    row->addWidget(buildColumn(Kind::unit), 1);

    connect(categories_.get(), &CubitBase::stateChanged, this, [this] { onCategoryState(); });
    connect(units_.get(), &CubitBase::stateChanged, this, [this] { onUnitState(); });
    render(Kind::category);
    render(Kind::unit);
    reload();
}

CategoriesUnitsTab::~CategoriesUnitsTab() {
    *alive_ = false;
    categories_->close();
    units_->close();
}

void CategoriesUnitsTab::reload() {
    categories_->getCategories();
    units_->getUnits();
}

QWidget* CategoriesUnitsTab::buildColumn(Kind kind) {
    Column& c = column(kind);
    auto* card = new DecoratedBox([](const DecoratedBox& box) { return cardOf(&box); }, this);
    card->setObjectName(kind == Kind::category ? QStringLiteral("categoriesCard") : QStringLiteral("unitsCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 12, 12);
    header->setSpacing(10);
    header->addWidget(
        new MaterialIconView(kind == Kind::category ? QStringLiteral("category") : QStringLiteral("straighten"), 22,
                             &AppThemeColors::primary, card));
    auto* title = new AppLabel(trKey(keyOf(kind, "catalogueNames.categoriesTitle", "catalogueNames.unitsTitle")),
                               AppTextStyles::title(), card);
    title->setColor(&AppThemeColors::onSurface);
    header->addWidget(title, 1);
    c.add = new SecondaryButton(
        trKey(keyOf(kind, "categories.newCategoryLabel", "units.newUnitLabel")), [this, kind] { addEntry(kind); },
        QStringLiteral("add"), card);
    header->addWidget(c.add);
    layout->addLayout(header);
    layout->addWidget(themedDivider(card));

    QWidget* host = nullptr;
    QVBoxLayout* list = nullptr;
    QScrollArea* scroll = scrollingList(card, 0, &host, &list);
    list->setContentsMargins(0, 4, 0, 4);
    c.rowsHost = host;
    c.list = list;
    layout->addWidget(scroll, 1);
    return card;
}

void CategoriesUnitsTab::onCategoryState() {
    const auto& state = categories_->state();
    if (const auto* loaded = std::get_if<GetCategorySuccess>(&state)) {
        QList<Entry> entries;
        for (const auto& category : loaded->categories) entries.append(Entry{category.id, category.name, {}, {}});
        setEntries(Kind::category, std::move(entries));
    } else if (const auto* failure = std::get_if<CategoryFailure>(&state)) {
        showFailure(Kind::category, failure->message);
    }
}

void CategoriesUnitsTab::onUnitState() {
    const auto& state = units_->state();
    if (const auto* loaded = std::get_if<GetUnitSuccess>(&state)) {
        QList<Entry> entries;
        for (const auto& unit : loaded->units) entries.append(Entry{unit.id, unit.name, unit.symbol, {}});
        setEntries(Kind::unit, std::move(entries));
    } else if (const auto* failure = std::get_if<UnitFailure>(&state)) {
        showFailure(Kind::unit, failure->message);
    }
}

void CategoriesUnitsTab::showFailure(Kind kind, const QString& message) {
    Column& c = column(kind);
    if (c.loaded) {
        // A refused name from the dialogs, which leave their holder's failures to the list.
        AppSnackBar::showError(this, message, 3000);
        return;
    }
    c.failure = message;
    render(kind);
}

void CategoriesUnitsTab::setEntries(Kind kind, QList<Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = QString::localeAwareCompare(a.name, b.name);
        return order != 0 ? order < 0 : a.id < b.id;
    });
    Column& c = column(kind);
    c.entries = std::move(entries);
    c.loaded = true;
    c.failure.clear();
    render(kind);
    loadCounts(kind);
}

QCoro::Task<std::optional<QHash<qint64, qint64>>> CategoriesUnitsTab::readCounts(Kind kind) {
    auto alive = alive_;
    auto categories = categorySource_;
    auto units = unitSource_;
    auto reading = kind == Kind::category ? categories->productCounts() : units->productCounts();
    const auto result = co_await reading;
    if (!*alive) co_return std::nullopt;
    if (!result.isSuccess()) {
        AppSnackBar::showError(this, result.error().message);
        co_return std::nullopt;
    }
    co_return result.data();
}

QCoro::Task<> CategoriesUnitsTab::loadCounts(Kind kind) {
    auto alive = alive_;
    const int generation = ++column(kind).countsGeneration;
    auto reading = readCounts(kind);
    const auto counts = co_await reading;
    // A newer list started a newer read; its answer is the one to show.
    if (!*alive || !counts || generation != column(kind).countsGeneration) co_return;
    Column& c = column(kind);
    c.counts = *counts;
    c.countsRead = true;
    render(kind);
}

QList<CategoriesUnitsTab::Entry> CategoriesUnitsTab::entries(Kind kind) const {
    const Column& c = column(kind);
    QList<Entry> result = c.entries;
    if (c.countsRead)
        for (Entry& entry : result) entry.products = c.counts.value(entry.id, 0);
    return result;
}

const CategoriesUnitsTab::Entry* CategoriesUnitsTab::find(Kind kind, qint64 id) const {
    for (const Entry& entry : column(kind).entries)
        if (entry.id == id) return &entry;
    return nullptr;
}

QString CategoriesUnitsTab::countText(Kind kind, qint64 id) const {
    for (const auto& row : column(kind).rows)
        if (row.id == id) return row.count;
    return {};
}

QAbstractButton* CategoriesUnitsTab::renameButton(Kind kind, qint64 id) const {
    for (const auto& row : column(kind).rows)
        if (row.id == id) return row.rename;
    return nullptr;
}

QAbstractButton* CategoriesUnitsTab::deleteButton(Kind kind, qint64 id) const {
    for (const auto& row : column(kind).rows)
        if (row.id == id) return row.remove;
    return nullptr;
}

AppButton* CategoriesUnitsTab::addButton(Kind kind) const { return column(kind).add; }

QString CategoriesUnitsTab::noticeText(Kind kind) const { return column(kind).notice; }

void CategoriesUnitsTab::render(Kind kind) {
    Column& c = column(kind);
    c.rows.clear();
    c.notice.clear();
    while (QLayoutItem* item = c.list->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    QWidget* host = c.rowsHost;

    auto addNotice = [&](const QString& text, const ThemeColor& color) {
        c.notice = text;
        auto* box = new QWidget(host);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 16, 16, 16);
        auto* label = new AppLabel(text, AppTextStyles::body(), box);
        label->setMaxLines(0);
        label->setColor(color);
        boxLayout->addWidget(label);
        c.list->addWidget(box);
    };
    if (!c.loaded) {
        if (!c.failure.isEmpty())
            addNotice(trKey("catalogueNames.loadFailed", {{"error", c.failure}}), &AppThemeColors::error);
        else
            addNotice(trKey("catalogueNames.loading"), &AppThemeColors::onSurfaceMuted);
    } else if (c.entries.isEmpty()) {
        addNotice(trKey(keyOf(kind, "catalogueNames.noCategories", "catalogueNames.noUnits")),
                  &AppThemeColors::onSurfaceMuted);
    }

    for (const Entry& entry : c.entries) {
        auto* row = new QWidget(host);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 6, 8, 6);
        line->setSpacing(8);
        auto* name = new AppLabel(entry.name, AppTextStyles::body().withWeight(600), row);
        name->setColor(&AppThemeColors::onSurface);
        name->setToolTipMode(AppLabel::ToolTipMode::whenElided);
        line->addWidget(name, 1);
        if (kind == Kind::unit && !entry.symbol.isEmpty()) {
            auto* symbol = new AppLabel(entry.symbol, AppTextStyles::bodySmall(), row);
            symbol->setColor(&AppThemeColors::onSurfaceMuted);
            line->addWidget(symbol);
        }
        const QString count =
            c.countsRead ? trPlural("catalogueNames.productCount", c.counts.value(entry.id, 0)) : QStringLiteral("…");
        auto* countLabel = new AppLabel(count, AppTextStyles::bodySmall(), row);
        countLabel->setColor(&AppThemeColors::onSurfaceMuted);
        line->addWidget(countLabel);
        auto* rename = new AppIconButton(QStringLiteral("edit"), 18, &AppThemeColors::onSurfaceVariant, row);
        rename->setToolTip(trKey(keyOf(kind, "catalogueNames.renameCategory", "catalogueNames.editUnit")));
        rename->setAccessibleName(rename->toolTip());
        const qint64 id = entry.id;
        connect(rename, &QAbstractButton::clicked, this, [this, kind, id] { renameEntry(kind, id); });
        line->addWidget(rename);
        auto* remove = new AppIconButton(QStringLiteral("delete_outline"), 18, &AppThemeColors::error, row);
        remove->setToolTip(trKey("common.delete"));
        remove->setAccessibleName(remove->toolTip());
        connect(remove, &QAbstractButton::clicked, this, [this, kind, id] { deleteEntry(kind, id); });
        line->addWidget(remove);
        c.list->addWidget(row);
        c.rows.append(Column::Row{id, count, rename, remove});
    }
    c.list->addStretch(1);
}

QCoro::Task<> CategoriesUnitsTab::addEntry(Kind kind) {
    if (kind == Kind::category) {
        auto shown = AddCategoryDialog::show(this, categories_, std::nullopt);
        co_await shown;
    } else {
        auto shown = AddUnitDialog::show(this, units_, std::nullopt);
        co_await shown;
    }
}

QCoro::Task<> CategoriesUnitsTab::renameEntry(Kind kind, qint64 id) {
    const Entry* entry = find(kind, id);
    if (!entry) co_return;
    if (kind == Kind::category) {
        CategoryModel category;
        category.id = entry->id;
        category.name = entry->name;
        auto shown = AddCategoryDialog::show(this, categories_, category);
        co_await shown;
    } else {
        UnitModel unit;
        unit.id = entry->id;
        unit.name = entry->name;
        unit.symbol = entry->symbol;
        auto shown = AddUnitDialog::show(this, units_, unit);
        co_await shown;
    }
}

QCoro::Task<> CategoriesUnitsTab::deleteEntry(Kind kind, qint64 id) {
    auto alive = alive_;
    const Entry* found = find(kind, id);
    if (!found) co_return;
    const QString name = found->name;

    // Counted now, not when the list was drawn: another page may have added products since.
    auto reading = readCounts(kind);
    const auto counts = co_await reading;
    if (!*alive || !counts) co_return;
    if (const qint64 used = counts->value(id, 0); used > 0) {
        const QVariantMap args{{QStringLiteral("name"), name}};
        AppSnackBar::showError(this,
                               kind == Kind::category ? trPlural("catalogueNames.categoryInUse", used, args)
                                                      : trPlural("catalogueNames.unitInUse", used, args),
                               4000);
        loadCounts(kind);
        co_return;
    }

    auto confirmed = std::make_shared<bool>(false);
    auto asked = showDeleteConfirmation(
        this, name, [confirmed] { *confirmed = true; },
        trKey(keyOf(kind, "categories.deleteTitle", "units.deleteTitle")));
    co_await asked;
    if (!*alive || !*confirmed) co_return;
    auto verifying = showAdminPasswordDialogEveryTime(this);
    const bool allowed = co_await verifying;
    if (!*alive || !allowed) co_return;

    auto categories = categorySource_;
    auto units = unitSource_;
    auto deleting = kind == Kind::category ? categories->deleteCategory(id) : units->deleteUnit(id);
    const auto result = co_await deleting;
    if (!*alive) co_return;
    if (result.isSuccess())
        AppSnackBar::showSuccess(this, trKey("catalogueNames.deleted", {{"name", name}}), 2000);
    else
        AppSnackBar::showError(this, result.error().message, 4000);
    if (kind == Kind::category)
        categories_->getCategories();
    else
        units_->getUnits();
}

}  // namespace characteristics
