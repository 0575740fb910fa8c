#include "features/sale_history/presentation/screens/sales_history_screen.h"

#include "core/dependency_injection/service_locator.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/sections/empty_sale_state.h"
#include "features/sale_history/presentation/sections/error_sale_state.h"
#include "features/sale_history/presentation/sections/loading_sale_state.h"
#include "features/sale_history/presentation/sections/sale_loaded_body.h"
#include "features/sale_history/presentation/widgets/sale_page_header.h"
#include "features/sale_history/presentation/widgets/sale_search_field.h"
#include "features/sale_history/presentation/widgets/sales_filters_bar.h"

#include <QVBoxLayout>

namespace sale_history {

namespace {

SalesFiltersBar* filtersBarOf(QWidget* body) {
    if (auto* loaded = qobject_cast<SaleLoadedBody*>(body)) return loaded->filtersBar();
    if (auto* empty = qobject_cast<SaleEmptyBody*>(body)) return empty->filtersBar();
    return nullptr;
}

}  // namespace

SalesHistoryScreen::SalesHistoryScreen(std::shared_ptr<HomeCubit> home, QWidget* parent)
    : QWidget(parent), home_(std::move(home)) {
    cubit_ = std::make_shared<SalesHistoryCubit>(serviceLocator().get<SaleHistoryDatasource>());
    cubit_->loadSales();

    setFocusPolicy(Qt::ClickFocus);  // holds the keyboard while the views under the header swap
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(16);
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { rebuild(); });
    CurrencyFormatter::onChange(this, [this] { rebuild(); });
    DateTimeFormat::onChange(this, [this] { rebuild(); });
    rebuild();
}

SalesHistoryScreen::~SalesHistoryScreen() { cubit_->close(); }

void SalesHistoryScreen::rebuild() {
    if (header_) {
        column_->removeWidget(header_);
        header_->deleteLater();
    }
    header_ = new SalePageHeader(cubit_, this);
    column_->insertWidget(0, header_);
    replaceBody(nullptr);
    render();
}

void SalesHistoryScreen::replaceBody(QWidget* next) {
    // The search field keeps the keyboard when the loaded and empty views swap while typing.
    const SalesFiltersBar* oldBar = filtersBarOf(body_);
    const bool typing = oldBar && oldBar->searchField()->hasEditorFocus();
    if (body_) {
        if (typing) setFocus();  // not left on a view that is going
        column_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = next;
    if (!body_) return;
    column_->addWidget(body_, 1);
    if (SalesFiltersBar* bar = filtersBarOf(body_); bar && typing) {
        body_->show();
        bar->searchField()->focusEditor();
    }
}

void SalesHistoryScreen::render() {
    const SalesHistoryState& state = cubit_->state();
    if (const auto* loaded = std::get_if<SalesHistoryLoaded>(&state)) {
        // Until a search's sales are counted, its first page says whether any pass.
        if (loaded->figuresPending ? !loaded->pageSales.isEmpty() : loaded->totalSales > 0) {
            if (auto* body = qobject_cast<SaleLoadedBody*>(body_)) {
                body->setState(*loaded);
            } else {
                replaceBody(new SaleLoadedBody(*loaded, cubit_, home_, this));
            }
            return;
        }
        auto* empty = qobject_cast<SaleEmptyBody*>(body_);
        // The message depends on whether filters are active; the bar follows in place.
        if (empty && (empty->clearFiltersButton() != nullptr) == loaded->filters.hasActiveFilters()) {
            empty->filtersBar()->setFilters(loaded->filters);
        } else {
            std::function<void()> openPointOfSale;
            if (home_) openPointOfSale = [home = home_] { home->openNewSale(); };
            replaceBody(new SaleEmptyBody(loaded->filters, cubit_, std::move(openPointOfSale), this));
        }
        return;
    }
    if (const auto* error = std::get_if<SalesHistoryError>(&state)) {
        replaceBody(new SaleErrorState(error->message, cubit_, this));
        return;
    }
    if (!qobject_cast<SalesLoadingState*>(body_)) replaceBody(new SalesLoadingState(this));
}

}  // namespace sale_history
