#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/presentation/cubit/backup_cubit.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/dashboard/data/datasources/dashboard_datasource.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"
#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/presentation/cubit/unit_cubit.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kClosed = QStringLiteral("DatabaseService: the database is closed.");

// What a page's state holder shows once its load has answered: the error text, or nothing
// while it still loads or when it loaded.
using ErrorOf = std::function<std::optional<QString>()>;

template <typename Variant, typename Failure>
std::optional<QString> failureText(const Variant& state) {
    if (const auto* failure = std::get_if<Failure>(&state)) return failure->message;
    return std::nullopt;
}

}  // namespace

// While a restore has the database closed, every page's load and the sale reach their error
// state with the closing's text instead of loading for ever.
TEST(ClosedDatabase, EveryPageAndTheSaleShowTheirErrorState) {
    TestDatabase db;
    auto database = db.shared();
    TestEnv::wait(database->close());

    struct Page {
        const char* name;
        std::shared_ptr<QObject> holder;
        std::function<void()> trigger;
        ErrorOf error;
    };
    std::vector<Page> pages;

    auto suppliers = std::make_shared<SuppliersCubit>(std::make_shared<SupplierLocalDatasource>(database));
    pages.push_back({"suppliers", suppliers, [suppliers] { suppliers->loadSuppliers(); },
                     [suppliers] {
                         return suppliers->state().status == SuppliersStatus::failure ? suppliers->state().errorMessage
                                                                                      : std::nullopt;
                     }});

    auto receipts = std::make_shared<StockEntryCubit>(std::make_shared<StockEntryDatasource>(database));
    pages.push_back({"receipts", receipts, [receipts] { receipts->loadEntries(); },
                     [receipts] {
                         return receipts->state().loadStatus == StockEntryLoadStatus::failure
                                    ? receipts->state().loadError
                                    : std::nullopt;
                     }});

    auto history = std::make_shared<sale_history::SalesHistoryCubit>(std::make_shared<SaleHistoryDatasource>(database));
    pages.push_back({"sales history", history, [history] { history->loadSales(); },
                     [history] {
                         return failureText<sale_history::SalesHistoryState, sale_history::SalesHistoryError>(
                             history->state());
                     }});

    auto products = std::make_shared<ProductCubit>(std::make_shared<ProductLocalDatasource>(database));
    pages.push_back({"products", products, [products] { products->getProducts(); },
                     [products] { return failureText<ProductState, ProductFailure>(products->state()); }});

    auto categories = std::make_shared<CategoryCubit>(std::make_shared<CategoryLocalDatasource>(database));
    pages.push_back({"categories", categories, [categories] { categories->getCategories(); },
                     [categories] { return failureText<CategoryState, CategoryFailure>(categories->state()); }});

    auto units = std::make_shared<UnitCubit>(std::make_shared<UnitLocalDatasource>(database));
    pages.push_back({"units", units, [units] { units->getUnits(); },
                     [units] { return failureText<UnitState, UnitFailure>(units->state()); }});

    auto dashboard = std::make_shared<dashboard::DashboardCubit>(
        std::make_shared<dashboard::DashboardRepository>(std::make_shared<dashboard::DashboardDatasource>(database)));
    pages.push_back(
        {"dashboard", dashboard, [dashboard] { dashboard->loadDashboard(); },
         [dashboard] { return dashboard->state().isLoading ? std::nullopt : dashboard->state().errorMessage; }});

    auto adjustments = std::make_shared<stock_adjustment_history::StockAdjustmentHistoryCubit>(
        std::make_shared<stock_adjustment_history::StockAdjustmentHistoryDatasource>(database));
    pages.push_back({"adjustment history", adjustments, [adjustments] { adjustments->loadAdjustments(); },
                     [adjustments] {
                         return adjustments->state().status ==
                                        stock_adjustment_history::StockAdjustmentHistoryStatus::error
                                    ? adjustments->state().error
                                    : std::nullopt;
                     }});

    auto backups = std::make_shared<BackupCubit>(
        std::make_shared<BackupRepository>(database, std::make_shared<BackupLocalDatasource>(database),
                                           std::make_shared<BackupFileService>()),
        [] { return BackupSettings{}; }, nullptr);
    pages.push_back(
        {"backup history", backups, [backups] { backups->loadHistory(); },
         [backups] { return backups->state().isLoadingHistory ? std::nullopt : backups->state().errorMessage; }});

    // The sale: a cart filled without the database (no tax settings to read), then completed.
    auto pos = std::make_shared<PosCubit>(std::make_shared<PosDatasource>(database), nullptr);
    PosProduct tea;
    tea.productId = QStringLiteral("tea");
    tea.name = QStringLiteral("Tea");
    tea.sellingPrice = 5;
    tea.currentStock = 10;
    TestEnv::wait(pos->addToCart(std::make_shared<const PosProduct>(tea)));
    ASSERT_TRUE(pos->state().cart);
    pages.push_back({"sale", pos, [pos] { pos->completeSale(PaymentMethod::cash); },
                     [pos] {
                         const PosState& s = pos->state();
                         return s.status == PosStatus::failure && s.actionStatus == ActionStatus::completeSale
                                    ? s.errorMessage
                                    : std::nullopt;
                     }});

    for (Page& page : pages) page.trigger();
    for (Page& page : pages) {
        SCOPED_TRACE(page.name);
        EXPECT_TRUE(TestEnv::waitUntil([&page] { return page.error().has_value(); }));
        EXPECT_EQ(page.error().value_or(QString()), kClosed);
    }
}
