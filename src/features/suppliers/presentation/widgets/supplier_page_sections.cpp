#include "features/suppliers/presentation/widgets/supplier_page_sections.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/page_header.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SupplierPageHeader::SupplierPageHeader(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    add_ = new PrimaryButton(
        trKey("suppliers.add"), [cubit = cubit_] { cubit->openAddForm(); }, QStringLiteral("add"));
    header_ = new PageHeader(trKey("suppliers.pageTitle"), QString(), {add_}, nullptr, this);
    layout->addWidget(header_);
    auto render = [this] {
        const qsizetype count = cubit_->state().suppliers.size();
        if (count == count_) return;
        count_ = count;
        header_->setSubtitle(trPlural("suppliers.pageSubtitle", qint64(count)));
    };
    connect(cubit_.get(), &CubitBase::stateChanged, this, render);
    render();
}

SuppliersToolbarSection::SuppliersToolbarSection(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    field_ = new AppInputField(
        [this] { return AppDecorations::searchField(trKey("suppliers.searchHint"), this, QStringLiteral("search")); },
        1, this);
    clear_ = new AppIconButton(QStringLiteral("close"), 18, &AppThemeColors::onSurfaceVariant);
    clear_->setPadding(4);
    field_->setSuffixWidget(clear_);
    row->addWidget(field_, 1);
    connect(field_, &AppInputField::textChanged, this, [this](const QString& text) { cubit_->search(text); });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        field_->setText(QString());
        cubit_->clearSearch();
    });

    auto* chipBox = new DecoratedBox(
        [](const DecoratedBox&) {
            return AppDecorations::tagPill(ThemeColor(&AppThemeColors::primary, 0.10).resolve(AppTheme::colors()));
        },
        this);
    auto* chipLayout = new QHBoxLayout(chipBox);
    chipLayout->setContentsMargins(12, 6, 12, 6);
    chip_ = new AppLabel(QString(), AppTextStyles::bodySmall().withWeight(600), chipBox);
    chip_->setColor(&AppThemeColors::primary);
    chipLayout->addWidget(chip_);
    row->addWidget(chipBox, 0, Qt::AlignVCenter);
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void SuppliersToolbarSection::render() {
    const SuppliersState& s = cubit_->state();
    clear_->setVisible(!s.searchQuery.isEmpty());
    chip_->setText(trKey("suppliers.resultCount", {{QStringLiteral("shown"), int(s.filteredSuppliers.size())},
                                                   {QStringLiteral("total"), int(s.suppliers.size())}}));
}
