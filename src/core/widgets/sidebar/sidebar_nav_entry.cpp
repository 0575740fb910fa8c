#include "core/widgets/sidebar/sidebar_nav_entry.h"

#include "core/localization/localization.h"
#include "core/theme/app_assets.h"

QString SidebarNavEntry::label() const { return trKey(labelKey); }

const QList<SidebarNavEntry>& SidebarNavEntry::all() {
    static const QList<SidebarNavEntry> entries{
        {AppAssets::dashboardIcon, QStringLiteral("nav.dashboard")},
        {AppAssets::productIcon, QStringLiteral("nav.products")},
        {AppAssets::categoryIcon, QStringLiteral("pos.categoriesLabel")},
        {AppAssets::supplierIcon, QStringLiteral("nav.suppliers")},
        {AppAssets::stockReceiptsIcon, QStringLiteral("nav.stockReceipts")},
        {AppAssets::posIcon, QStringLiteral("nav.pos")},
        {AppAssets::saleHistoryIcon, QStringLiteral("nav.saleHistory")},
        {AppAssets::stockAdjustmentIcon, QStringLiteral("nav.stockAdjustments")},
        {AppAssets::saleHistoryIcon, QStringLiteral("nav.adjustmentHistory")},
        {AppAssets::reportIcon, QStringLiteral("nav.reports")},
        {AppAssets::settingsIcon, QStringLiteral("nav.settings")},
        {AppAssets::stockTakeIcon, QStringLiteral("nav.stockTakes")},
        {AppAssets::reorderIcon, QStringLiteral("nav.reorder")},
        {AppAssets::purchaseOrdersIcon, QStringLiteral("nav.purchaseOrders")},
    };
    return entries;
}
