/*
 * Shows a summary text followed by a previous button, page numbers and a next button. The
 * constructor and setOptions both end in rebuild, which recreates the whole button row from the
 * stored options; a locale change runs it too, so the texts are translated again. A click only
 * reports the wanted page through onPageChanged. The bar does not move its own current page, so
 * the owner has to call setOptions before the highlight changes.
 */
#include "features/reports/presentation/widgets/report_pagination_bar.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/reports/presentation/widgets/report_kit_button.h"

#include <QHBoxLayout>

#include <algorithm>
#include <set>

namespace reports {

ReportPaginationBar::ReportPaginationBar(Options options, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    summary_ = new AppLabel({}, AppTextStyles::bodySmall(), this);
    summary_->setColor(&AppThemeColors::onSurfaceVariant);
    row->addWidget(summary_, 1);
    buttons_ = new QHBoxLayout();
    buttons_->setSpacing(6);
    row->addLayout(buttons_);
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { rebuild(); });
    // Comes last because rebuild writes to summary_ and buttons_, which must exist by then.
    setOptions(std::move(options));
}

void ReportPaginationBar::setOptions(Options options) {
    options_ = std::move(options);
    rebuild();
}

std::vector<int> ReportPaginationBar::visiblePages(int currentPage, int totalPages) {
    std::vector<int> pages;
    if (totalPages <= 5) {
        for (int p = 1; p <= totalPages; ++p) pages.push_back(p);
        return pages;
    }
    // The set drops duplicates and sorts: of 10 pages, page 5 gives 1, 4, 5, 6, 10 and page 1
    // gives 1, 2, 10.
    std::set<int> chosen;
    for (int p : {1, totalPages, currentPage, currentPage - 1, currentPage + 1}) {
        if (p >= 1 && p <= totalPages) chosen.insert(p);
    }
    pages.assign(chosen.begin(), chosen.end());
    return pages;
}

std::array<int, 3> ReportPaginationBar::shownRange(int currentPage, int totalRows, int pageSize) {
    // Page 3 of 45 rows at 20 per page starts at 41, and its end of 60 is clamped to 45. Without
    // rows, page 1 gives 0 and 0.
    const int start = totalRows == 0 ? 0 : (currentPage - 1) * pageSize + 1;
    const int end = std::clamp(currentPage * pageSize, 0, qMax(0, totalRows));
    return {start, end, totalRows};
}

QString ReportPaginationBar::summaryText() const { return summary_->text(); }

void ReportPaginationBar::rebuild() {
    const auto [start, end, total] = shownRange(options_.currentPage, options_.totalRows, options_.pageSize);
    summary_->setText(
        trPlural("reports.workspace.showingEntries", total,
                 {{QStringLiteral("start"), QString::number(start)}, {QStringLiteral("end"), QString::number(end)}}));
    // A button may be rebuilding the bar from its own click: let it go later.
    while (QLayoutItem* item = buttons_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        // takeAt hands over only the layout item; the button is still a child of the bar, so the
        // two are disposed of separately.
        delete item;
    }
    pages_.clear();
    // The page is fixed when the button is made, but onPageChanged is looked up at click time; if
    // it is unset, the click does nothing.
    const auto go = [this](int page) {
        return [this, page] {
            if (options_.onPageChanged) options_.onPageChanged(page);
        };
    };
    const int current = options_.currentPage;
    prev_ = new ReportKitButton(trKey("reports.workspace.prev"), {}, &AppThemeColors::onSurfaceVariant, go(current - 1),
                                this);
    prev_->setBorderColor(&AppThemeColors::outlineVariant);
    // On page 1 the target would be page 0, so the button is disabled there; next_ is limited by
    // totalPages in the same way.
    prev_->setEnabled(current > 1);
    buttons_->addWidget(prev_);
    for (int page : visiblePages(current, options_.totalPages)) {
        auto* button =
            new ReportKitButton(QString::number(page), {}, &AppThemeColors::onSurfaceVariant, go(page), this);
        button->setBorderColor(&AppThemeColors::outlineVariant);
        button->setSelected(page == current);
        buttons_->addWidget(button);
        pages_.append(button);
    }
    next_ = new ReportKitButton(trKey("reports.workspace.next"), {}, &AppThemeColors::onSurfaceVariant, go(current + 1),
                                this);
    next_->setBorderColor(&AppThemeColors::outlineVariant);
    next_->setEnabled(current < options_.totalPages);
    buttons_->addWidget(next_);
}

}  // namespace reports
