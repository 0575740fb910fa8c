#include "features/characteristics/presentation/dialogs/characteristics_details_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/themed_divider.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using TypeFilter = CharacteristicsDetailsDialog::TypeFilter;
using ValueFilter = CharacteristicsDetailsDialog::ValueFilter;

QString valueFilterLabel(ValueFilter f) {
    switch (f) {
    case ValueFilter::all: return trKey("common.allLabel", {{"label", QString()}}).trimmed();
    case ValueFilter::required: return trKey("characteristics.required");
    case ValueFilter::optional: return trKey("characteristics.optional");
    case ValueFilter::filled: return trKey("characteristics.filled");
    case ValueFilter::empty: return trKey("characteristics.empty");
    }
    return {};
}

QString typeFilterLabel(TypeFilter f) {
    switch (f) {
    case TypeFilter::all: return trKey("common.allLabel", {{"label", QString()}}).trimmed();
    case TypeFilter::text: return trKey("characteristics.text");
    case TypeFilter::number: return trKey("characteristics.number");
    case TypeFilter::boolean: return trKey("characteristics.boolean");
    case TypeFilter::selection: return trKey("characteristics.selection");
    case TypeFilter::date: return trKey("characteristics.date");
    }
    return {};
}

QWidget* iconTile(const QString& icon, int size, QWidget* parent) {
    auto* tile = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = ThemeColor(&AppThemeColors::primary, 0.10).resolve();
            d.radii = CornerRadii::all(8);
            return d;
        },
        parent);
    tile->setFixedSize(size, size);
    auto* l = new QHBoxLayout(tile);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new MaterialIconView(icon, size / 2 + 2, &AppThemeColors::primary, tile), 0, Qt::AlignCenter);
    return tile;
}

QWidget* detailRow(const CharacteristicDisplayValue& value, const CharacteristicOptionsMap& options, QWidget* parent) {
    auto* row = new DecoratedBox(
        [](const DecoratedBox& box) {
            BoxDecoration d;
            d.fill = box.underMouse() ? AppTheme::colors().surfaceContainerLow : QColor(Qt::transparent);
            d.border = box.underMouse() ? AppTheme::colors().outlineVariant : QColor(Qt::transparent);
            d.radii = CornerRadii::all(10);
            return d;
        },
        parent);
    row->setHoverTracking(true);
    const auto& c = value.characteristic;
    row->setToolTip(QStringList{characteristicTypeLongLabel(c.type),
                                trKey(c.isRequired ? "characteristics.required" : "characteristics.optional"),
                                trKey("characteristics.id", {{"id", c.internalKey}})}
                        .join(QStringLiteral(" · ")));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);
    auto* left = new QWidget(row);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(10);
    leftRow->addWidget(iconTile(characteristicTypeIcon(c.type), 30, left), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* name = new AppLabel(c.name, AppTextStyles::body().withWeight(600), left);
    name->setMaxLines(2);
    text->addWidget(name);
    auto* marks = new QHBoxLayout;
    marks->setSpacing(6);
    marks->addWidget(new CharacteristicTypeChip(c.type, left));
    marks->addWidget(new CharacteristicRequirementBadge(c.isRequired, left));
    marks->addStretch(1);
    text->addLayout(marks);
    leftRow->addLayout(text, 1);
    layout->addWidget(left, 4);
    layout->addWidget(value.buildValueWidget(options, 3, 13.5, row), 5);
    return row;
}

template <typename E>
QToolButton* filterButton(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(MaterialIcons::icon(icon, AppTheme::colors().onSurfaceVariant, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    return button;
}

}  // namespace

CharacteristicsDetailsDialog::CharacteristicsDetailsDialog(CharacteristicsSummaryCard::Inputs inputs, QWidget* parent)
    : AppDialog(parent), inputs_(std::move(inputs)) {
    setInsets(QMargins(24, 24, 24, 24));
    setAccessibleName(trKey("characteristics.characteristicsFor", {{"name", inputs_.productName}}));
    for (const auto& c : inputs_.characteristics)
        resolved_ << CharacteristicDisplayValue::resolve(c, inputs_.optionsByCharacteristic, inputs_.productValues);

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // header
    auto* header = new QWidget(card());
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 12, 12);
    headerRow->setSpacing(12);
    headerRow->addWidget(iconTile(QStringLiteral("tune"), 40, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new AppLabel(inputs_.productName, AppTextStyles::headline(), header));
    const int total = int(inputs_.characteristics.size());
    const QString countText = total == 1 ? trKey("characteristics.oneCharacteristic")
                                         : trPlural("characteristics.countCharacteristics", total);
    auto* sub = new QHBoxLayout;
    sub->setSpacing(6);
    if (inputs_.categoryName && !inputs_.categoryName->isEmpty()) {
        sub->addWidget(new MaterialIconView(QStringLiteral("category"), 14, &AppThemeColors::onSurfaceMuted, header));
        auto* cat = new AppLabel(*inputs_.categoryName + QStringLiteral("  ·"), AppTextStyles::bodySmall(), header);
        cat->setColor(&AppThemeColors::onSurfaceMuted);
        sub->addWidget(cat);
    }
    auto* count = new AppLabel(countText, AppTextStyles::bodySmall(), header);
    count->setColor(&AppThemeColors::onSurfaceMuted);
    sub->addWidget(count);
    sub->addStretch(1);
    titles->addLayout(sub);
    headerRow->addLayout(titles, 1);
    auto* close = new AppIconButton(QStringLiteral("close"), 20, &AppThemeColors::onSurfaceVariant, header);
    close->setToolTip(trKey("characteristics.closeEsc"));
    connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
    headerRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);

    // search and filters
    auto* bar = new QWidget(card());
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 20, 12);
    barRow->setSpacing(10);
    search_ = new AppInputField(
        [this] {
            return AppDecorations::searchField(trKey("characteristics.searchCharacteristicNameOrValue"), this,
                                               QStringLiteral("search"));
        },
        1, bar);
    search_->setAccessibleName(trKey("characteristics.searchCharacteristics"));
    auto* clear = new AppIconButton(QStringLiteral("close"), 16, &AppThemeColors::onSurfaceMuted, search_);
    clear->setPadding(4);
    clear->hide();
    search_->setSuffixWidget(clear);
    connect(clear, &QAbstractButton::clicked, this, [this] {
        search_->setText(QString());
        setQuery(QString());
    });
    debounce_.setSingleShot(true);
    debounce_.setInterval(150);
    connect(&debounce_, &QTimer::timeout, this, [this] { setQuery(search_->text()); });
    connect(search_, &AppInputField::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        debounce_.start();
    });
    barRow->addWidget(search_, 1);

    valueButton_ = filterButton<ValueFilter>(QStringLiteral("filter_list"),
                                             QStringLiteral("Filter by requirement or fill state"), bar);
    auto* valueMenu = new QMenu(valueButton_);
    for (ValueFilter f :
         {ValueFilter::all, ValueFilter::required, ValueFilter::optional, ValueFilter::filled, ValueFilter::empty})
        valueMenu->addAction(valueFilterLabel(f), this, [this, f] { setValueFilter(f); });
    valueButton_->setMenu(valueMenu);
    barRow->addWidget(valueButton_);
    typeButton_ =
        filterButton<TypeFilter>(QStringLiteral("category"), QStringLiteral("Filter by characteristic type"), bar);
    auto* typeMenu = new QMenu(typeButton_);
    for (TypeFilter f : {TypeFilter::all, TypeFilter::text, TypeFilter::number, TypeFilter::boolean,
                         TypeFilter::selection, TypeFilter::date})
        typeMenu->addAction(typeFilterLabel(f), this, [this, f] { setTypeFilter(f); });
    typeButton_->setMenu(typeMenu);
    barRow->addWidget(typeButton_);
    column->addWidget(bar);
    column->addWidget(themedDivider(card()));

    body_ = new QScrollArea(card());
    body_->setWidgetResizable(true);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(body_, 1);
    column->addWidget(themedDivider(card()));

    auto* footer = new QWidget(card());
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 10, 20, 12);
    footerRow->setSpacing(16);
    footer_ = new AppLabel(QString(), AppTextStyles::bodySmall().withWeight(600), footer);
    footerRow->addWidget(footer_);
    footerStats_ = new AppLabel(QString(), AppTextStyles::bodySmall(), footer);
    footerStats_->setColor(&AppThemeColors::onSurfaceMuted);
    footerRow->addWidget(footerStats_);
    footerRow->addStretch(1);
    QStringList meta;
    if (inputs_.categoryName && !inputs_.categoryName->isEmpty())
        meta << trKey("characteristics.library.metaCategory", {{QStringLiteral("name"), *inputs_.categoryName}});
    if (inputs_.updatedLabel && !inputs_.updatedLabel->isEmpty())
        meta << trKey("characteristics.library.metaUpdated", {{QStringLiteral("when"), *inputs_.updatedLabel}});
    if (!meta.isEmpty()) {
        auto* right = new AppLabel(meta.join(QStringLiteral("   ")), AppTextStyles::bodySmall(), footer);
        right->setColor(&AppThemeColors::onSurfaceMuted);
        footerRow->addWidget(right);
    }
    column->addWidget(footer);

    rebuild();
    search_->setFocus();
}

QSize CharacteristicsDetailsDialog::sizeFor(const QSize& window) {
    const int w = std::clamp(int(window.width() * 0.92), 700, 1000);
    const int h = std::clamp(int(window.height() * 0.88), 480, 700);
    return {w, h};
}

QSize CharacteristicsDetailsDialog::cardSizeFor(const QSize& windowSize) const { return sizeFor(windowSize); }

QCoro::Task<> CharacteristicsDetailsDialog::show(QWidget* context, CharacteristicsSummaryCard::Inputs inputs) {
    auto* dialog = new CharacteristicsDetailsDialog(std::move(inputs), context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

QList<CharacteristicDisplayValue> CharacteristicsDetailsDialog::filtered() const {
    QList<CharacteristicDisplayValue> out;
    for (const auto& v : resolved_) {
        const auto& c = v.characteristic;
        if (!query_.isEmpty() && !c.name.toLower().contains(query_) && !v.searchText.contains(query_)) continue;
        bool pass = true;
        switch (valueFilter_) {
        case ValueFilter::all: break;
        case ValueFilter::required: pass = c.isRequired; break;
        case ValueFilter::optional: pass = !c.isRequired; break;
        case ValueFilter::filled: pass = !v.isEmpty; break;
        case ValueFilter::empty: pass = v.isEmpty; break;
        }
        if (!pass) continue;
        switch (typeFilter_) {
        case TypeFilter::all: break;
        case TypeFilter::text: pass = c.type == CharacteristicType::text; break;
        case TypeFilter::number: pass = c.type == CharacteristicType::number; break;
        case TypeFilter::boolean: pass = c.type == CharacteristicType::boolean; break;
        case TypeFilter::date: pass = c.type == CharacteristicType::date; break;
        case TypeFilter::selection: pass = characteristicTypeHasOptions(c.type); break;
        }
        if (pass) out << v;
    }
    return out;
}

void CharacteristicsDetailsDialog::setQuery(const QString& text) {
    debounce_.stop();
    query_ = text.trimmed().toLower();
    rebuild();
}

void CharacteristicsDetailsDialog::setValueFilter(ValueFilter filter) {
    valueFilter_ = filter;
    rebuild();
}

void CharacteristicsDetailsDialog::setTypeFilter(TypeFilter filter) {
    typeFilter_ = filter;
    rebuild();
}

void CharacteristicsDetailsDialog::resetFilters() {
    search_->setText(QString());
    query_.clear();
    debounce_.stop();
    valueFilter_ = ValueFilter::all;
    typeFilter_ = TypeFilter::all;
    rebuild();
}

QString CharacteristicsDetailsDialog::footerText() const { return footer_->text(); }

void CharacteristicsDetailsDialog::rebuild() {
    const auto shown = filtered();
    shownRows_ = int(shown.size());
    const int total = int(resolved_.size());
    clearButton_ = nullptr;

    auto tint = [](QToolButton* b, bool active, const QString& label) {
        b->setText(label + QStringLiteral("  ▾"));
        b->setStyleSheet(
            active ? QStringLiteral(
                         "QToolButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 4px 10px; }")
                         .arg(AppTheme::colors().primary.name())
                   : QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; }")
                         .arg(AppTheme::colors().outlineVariant.name()));
    };
    tint(valueButton_, valueFilter_ != ValueFilter::all, valueFilterLabel(valueFilter_));
    tint(typeButton_, typeFilter_ != TypeFilter::all, typeFilterLabel(typeFilter_));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(4);
    if (!shown.isEmpty()) {
        auto* section = new QHBoxLayout;
        section->setSpacing(10);
        auto* title =
            new AppLabel(trKey("characteristics.allCharacteristics").toUpper(), AppTextStyles::caption(), content);
        title->setColor(&AppThemeColors::onSurfaceMuted);
        section->addWidget(title);
        section->addWidget(themedDivider(content), 1, Qt::AlignVCenter);
        auto* n = new AppLabel(QString::number(shown.size()), AppTextStyles::caption(), content);
        n->setColor(&AppThemeColors::onSurfaceMuted);
        section->addWidget(n);
        column->addLayout(section);
        for (const auto& v : shown) column->addWidget(detailRow(v, inputs_.optionsByCharacteristic, content));
        column->addStretch(1);
    } else {
        column->addStretch(1);
        column->addWidget(
            new MaterialIconView(QStringLiteral("search_off"), 40, &AppThemeColors::onSurfaceMuted, content), 0,
            Qt::AlignHCenter);
        auto* text = new AppLabel(trKey("characteristics.emptyFilteredTitle"), AppTextStyles::body(), content);
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        if (!query_.isEmpty() || valueFilter_ != ValueFilter::all || typeFilter_ != TypeFilter::all) {
            auto* button = new SecondaryButton(
                trKey("characteristics.clearFilters"),
                [this] {
                    QMetaObject::invokeMethod(
                        this, [this] { resetFilters(); }, Qt::QueuedConnection);
                },
                QStringLiteral("filter_alt_off"), content);
            column->addWidget(button, 0, Qt::AlignHCenter);
            clearButton_ = button;
        }
        column->addStretch(1);
    }
    body_->setWidget(content);
    makeScrollAreaTransparent(body_);

    footer_->setText(shownRows_ == total ? trPlural("characteristics.library.count", total)
                                         : trKey("characteristics.library.showingOf",
                                                 {{QStringLiteral("shown"), QString::number(shownRows_)},
                                                  {QStringLiteral("total"), QString::number(total)}}));
    int filled = 0;
    for (const auto& v : resolved_) filled += v.isEmpty ? 0 : 1;
    footerStats_->setText(
        trKey("characteristics.library.footerStats", {{QStringLiteral("filled"), QString::number(filled)},
                                                      {QStringLiteral("empty"), QString::number(total - filled)}}));
}
