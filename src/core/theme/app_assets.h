#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

// Files of the assets folder, beside the executable or installed ("assets/icons/...").
namespace AppAssets {
// The assets folder: the parent of the translations folder that Localization reads, so
// the application and the tests find the same copy.
QString root();
// "assets/icons/productIcon.svg" -> absolute path of that file.
QString path(const QString& assetPath);
bool exists(const QString& assetPath);

// An SVG or bitmap asset drawn into rect (aspect kept, centred). A valid tint replaces
// every colour of the drawing, keeping its alpha.
void paint(QPainter& painter, const QRectF& rect, const QString& assetPath, const QColor& tint = {});
QPixmap pixmap(const QString& assetPath, const QSize& size, const QColor& tint = {}, qreal devicePixelRatio = 1.0);
QImage image(const QString& assetPath, const QSize& size, const QColor& tint = {}, qreal devicePixelRatio = 1.0);

// Asset paths named by the application.
inline constexpr const char* logo = "assets/images/logoPng.png";
inline constexpr const char* dashboardIcon = "assets/icons/dashboardIcon.svg";
inline constexpr const char* productIcon = "assets/icons/productIcon.svg";
inline constexpr const char* categoryIcon = "assets/icons/category_icon.svg";
inline constexpr const char* supplierIcon = "assets/icons/supplierIcon.svg";
inline constexpr const char* stockReceiptsIcon = "assets/icons/stock_receipts.svg";
inline constexpr const char* posIcon = "assets/icons/posIcon.svg";
inline constexpr const char* saleHistoryIcon = "assets/icons/sale_history.svg";
inline constexpr const char* stockAdjustmentIcon = "assets/icons/stock_adjustment.svg";
inline constexpr const char* stockTakeIcon = "assets/icons/stock_take.svg";
inline constexpr const char* reorderIcon = "assets/icons/reorder.svg";
inline constexpr const char* purchaseOrdersIcon = "assets/icons/purchase_orders.svg";
inline constexpr const char* reportIcon = "assets/icons/reportIcon.svg";
inline constexpr const char* settingsIcon = "assets/icons/settings.svg";
}  // namespace AppAssets
