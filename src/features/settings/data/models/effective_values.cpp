#include "features/settings/data/models/effective_values.h"

#include "core/utils/scale_code.h"

EffectiveSettingsValues effectiveValuesOf(const SettingsModel& saved) {
    EffectiveSettingsValues v;
    const AppearanceSettings& appearance = saved.appearance;
    v.currencyCode = saved.currencyTax.currency;
    v.currencySymbol = saved.currencyTax.currencySymbol;
    v.decimalPlaces = saved.currencyTax.decimalPrecision;
    v.taxEnabled = saved.currencyTax.taxEnabled;
    v.taxPercent = saved.currencyTax.taxPercent;
    v.pricesIncludeTax = saved.currencyTax.pricesIncludeTax;
    v.dateFormat = saved.general.dateFormat;
    v.timeFormat = saved.general.timeFormat;
    v.timeZone = saved.general.timezone;
    const InventorySettings& inventory = saved.inventory;
    v.lowStockThreshold = inventory.lowStockThreshold;
    v.criticalStockThreshold = inventory.criticalStockThreshold;
    v.allowNegativeStock = inventory.allowNegativeStock;
    v.autoSku = inventory.autoSku;
    v.requireBarcode = inventory.requireBarcode;
    v.defaultUnitId = inventory.defaultUnitId;
    v.enableStockAlerts = inventory.enableStockAlerts;
    v.scalePatterns = ScaleCode::fromText(inventory.scalePatterns);
    v.rememberLogin = saved.security.rememberLogin;
    v.sessionTimeoutMinutes = saved.security.sessionTimeoutMinutes;
    v.saleNeedsOpenShift = saved.security.saleNeedsOpenShift;
    v.blindCount = saved.security.blindCount;
    const NotificationSettings& notifications = saved.notifications;
    v.desktopNotifications = notifications.desktopNotifications;
    v.lowStockAlerts = notifications.lowStockAlerts;
    v.backupReminder = notifications.backupReminder;
    v.soundEnabled = notifications.soundEnabled;
    v.compactDensity = appearance.compactDensity;
    v.animationsEnabled = appearance.animationsEnabled;
    v.largeText = appearance.largeText;
    v.storeName = saved.general.storeName;
    v.storeAddress = saved.storeInfo.address;
    v.storePhone = saved.storeInfo.phone;
    v.storeTaxNumber = saved.storeInfo.taxNumber;
    v.logoPath = saved.storeInfo.logoPath;
    v.issueTaxInvoices = saved.currencyTax.issueTaxInvoices;
    v.sellerNameArabic = saved.currencyTax.sellerNameArabic;
    v.sellerNameEnglish = saved.currencyTax.sellerNameEnglish;
    v.vatNumber = saved.currencyTax.vatNumber;
    v.sellerAddress = saved.currencyTax.sellerAddress;
    v.etaRin = saved.currencyTax.etaRin;
    v.etaBranchCode = saved.currencyTax.etaBranchCode;
    const ReceiptSettings& receipt = saved.receipt;
    v.receiptPrinter = receipt.printer;
    v.printerHost = receipt.printerHost;
    v.printerPort = receipt.printerPort;
    v.printerDevice = receipt.printerDevice;
    v.printerWidthDots = receipt.printerWidthDots;
    v.cashDrawer = receipt.cashDrawer;
    v.receiptHeader = receipt.header;
    v.receiptFooter = receipt.footer;
    v.receiptShowLogo = receipt.showLogo;
    v.receiptShowTax = receipt.showTax;
    v.receiptShowCashier = receipt.showCashier;
    v.receiptWidthMm = receipt.widthMm;
    v.printAutomatically = receipt.printAutomatically;
    return v;
}

EffectiveSettingsValues withShopRow(EffectiveSettingsValues v, const SettingsBusinessData& row) {
    v.storeName = row.storeName;
    v.currencyCode = row.currency;
    v.currencySymbol = row.currencySymbol;
    v.decimalPlaces = row.decimalPrecision;
    v.taxEnabled = row.taxEnabled;
    v.taxPercent = row.taxPercentage;
    v.pricesIncludeTax = row.pricesIncludeTax;
    v.issueTaxInvoices = row.issueTaxInvoices;
    v.sellerNameArabic = row.sellerNameArabic;
    v.sellerNameEnglish = row.sellerNameEnglish;
    v.vatNumber = row.vatNumber;
    v.sellerAddress = row.sellerAddress;
    v.etaRin = row.etaRin;
    v.etaBranchCode = row.etaBranchCode;
    v.storePhone = row.phone;
    v.storeAddress = row.address;
    v.storeTaxNumber = row.taxNumber;
    v.receiptHeader = row.receiptHeader;
    v.receiptFooter = row.receiptFooter;
    return v;
}
