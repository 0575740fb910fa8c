#include "features/shifts/data/models/shift_models.h"

#include <QJsonArray>

#include <cmath>

namespace shifts {

namespace {
double power10(int decimals) { return std::pow(10.0, decimals); }
qint64 units(const QJsonObject& json, const char* key) { return qint64(json.value(QLatin1String(key)).toDouble()); }
}  // namespace

double ShiftFigures::money(qint64 amount) const { return double(amount) / power10(decimals); }

QJsonObject ShiftFigures::toJson() const {
    QJsonArray others;
    for (const MethodTotals& method : otherMethods)
        others.append(QJsonObject{{QStringLiteral("method"), method.method},
                                  {QStringLiteral("sales"), double(method.sales)},
                                  {QStringLiteral("refunds"), double(method.refunds)}});
    return QJsonObject{
        {QStringLiteral("decimals"), decimals},
        {QStringLiteral("openingFloat"), double(openingFloat)},
        {QStringLiteral("cashSales"), double(cashSales)},
        {QStringLiteral("cashRefunds"), double(cashRefunds)},
        {QStringLiteral("paidIn"), double(paidIn)},
        {QStringLiteral("paidOut"), double(paidOut)},
        {QStringLiteral("expectedCash"), double(expectedCash())},
        {QStringLiteral("otherMethods"), others},
        {QStringLiteral("salesCount"), salesCount},
        {QStringLiteral("salesAmount"), double(salesAmount)},
        {QStringLiteral("vatAmount"), double(vatAmount)},
        {QStringLiteral("refundsCount"), refundsCount},
        {QStringLiteral("drawerOpenings"), drawerOpenings},
    };
}

ShiftFigures ShiftFigures::fromJson(const QJsonObject& json) {
    ShiftFigures figures;
    figures.decimals = json.value(QStringLiteral("decimals")).toInt(2);
    figures.openingFloat = units(json, "openingFloat");
    figures.cashSales = units(json, "cashSales");
    figures.cashRefunds = units(json, "cashRefunds");
    figures.paidIn = units(json, "paidIn");
    figures.paidOut = units(json, "paidOut");
    for (const QJsonValue& value : json.value(QStringLiteral("otherMethods")).toArray()) {
        const QJsonObject method = value.toObject();
        figures.otherMethods.push_back(
            {method.value(QStringLiteral("method")).toString(), units(method, "sales"), units(method, "refunds")});
    }
    figures.salesCount = json.value(QStringLiteral("salesCount")).toInt();
    figures.salesAmount = units(json, "salesAmount");
    figures.vatAmount = units(json, "vatAmount");
    figures.refundsCount = json.value(QStringLiteral("refundsCount")).toInt();
    figures.drawerOpenings = json.value(QStringLiteral("drawerOpenings")).toInt();
    return figures;
}

}  // namespace shifts
