#include "features/stock_adjustment_history/presentation/sections/adjustment_products_table.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_product_row.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace stock_adjustment_history {

namespace {

class Line : public QWidget {
public:
    explicit Line(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::colors().outlineVariant); }
};

// The full-width bar under the lines.
class ToggleBar : public QAbstractButton {
public:
    explicit ToggleBar(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(
            rect(), underMouse() ? AppTheme::colors().surfaceContainer : AppTheme::colors().surfaceContainerLow);
    }
};

AppLabel* heading(const char* key, QWidget* parent, Qt::Alignment align) {
    auto* label = new AppLabel(trKey(key), AppTextStyles::caption(), parent);
    label->setColor(&AppThemeColors::onSurfaceMuted);
    label->setAlignment(align);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

AdjustmentProductsTable::AdjustmentProductsTable(std::vector<ProductAdjustmentModel> products, int collapsedCount,
                                                 QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox&) {
              BoxDecoration d;
              d.border = AppTheme::colors().outlineVariant;
              d.radii = CornerRadii::all(10);
              return d;
          },
          parent),
      products_(std::move(products)),
      collapsedCount_(collapsedCount) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    caption_ = new AppLabel(trKey("stockAdjustments.adjustedProducts",
                                  {{QStringLiteral("count"), formatWhole(static_cast<qint64>(products_.size()))}}),
                            AppTextStyles::caption().withLetterSpacing(0.8), this);
    column->addWidget(caption_);

    auto* box = makeOutlinedBox(8, this);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(1, 1, 1, 1);
    boxColumn->setSpacing(0);
    auto* head = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().surfaceContainerLow;
            d.radii = CornerRadii::top(7);
            return d;
        },
        box);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(12, 8, 12, 8);
    headRow->setSpacing(12);
    headRow->addWidget(heading("stockAdjustments.colProduct", head, Qt::AlignLeading), 4);
    headRow->addWidget(heading("stockAdjustments.colAdjustment", head, Qt::AlignTrailing), 2);
    headRow->addWidget(heading("stockAdjustments.colNewStock", head, Qt::AlignTrailing), 2);
    boxColumn->addWidget(head);

    rows_ = new QWidget(box);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    boxColumn->addWidget(rows_);

    if (static_cast<int>(products_.size()) > collapsedCount_) {
        auto* bar = new ToggleBar(box);
        auto* barLayout = new QHBoxLayout(bar);
        toggleLabel_ = new AppLabel(QString(), AppTextStyles::bodySmall().withWeight(700), bar);
        toggleLabel_->setColor(&AppThemeColors::primary);
        toggleLabel_->setAlignment(Qt::AlignHCenter);
        toggleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        barLayout->addWidget(toggleLabel_);
        connect(bar, &QAbstractButton::clicked, this, &AdjustmentProductsTable::toggle);
        toggle_ = bar;
        boxColumn->addWidget(bar);
    }
    column->addWidget(box);
    rebuildRows();
}

void AdjustmentProductsTable::toggle() {
    expanded_ = !expanded_;
    rebuildRows();
}

int AdjustmentProductsTable::shownRowCount() const { return static_cast<int>(shownRows().size()); }

QList<AdjustmentProductRow*> AdjustmentProductsTable::shownRows() const {
    return rows_->findChildren<AdjustmentProductRow*>(QString(), Qt::FindDirectChildrenOnly);
}

QString AdjustmentProductsTable::toggleText() const { return toggleLabel_ ? toggleLabel_->text() : QString(); }

void AdjustmentProductsTable::rebuildRows() {
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    const int n = static_cast<int>(products_.size());
    const int shown = (!expanded_ && n > collapsedCount_) ? collapsedCount_ : n;
    for (int i = 0; i < shown; ++i) {
        rowsLayout_->addWidget(new AdjustmentProductRow(products_[static_cast<std::size_t>(i)], rows_));
        if (i + 1 < shown) rowsLayout_->addWidget(new Line(rows_));
    }
    if (toggleLabel_) {
        toggleLabel_->setText(expanded_ ? trKey("stockAdjustments.viewLess")
                                        : trPlural("stockAdjustments.viewMoreProducts", n - collapsedCount_));
    }
}

}  // namespace stock_adjustment_history
