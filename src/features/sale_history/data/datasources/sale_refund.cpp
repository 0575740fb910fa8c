#include "features/sale_history/data/datasources/sale_refund.h"

#include "core/database/tax_journal.h"
#include "core/state/effective_settings.h"
#include "core/utils/tax_invoice_code.h"
#include "core/utils/vat.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <map>

namespace SaleRefund {

namespace {

std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// The sale's status, refusing a sale that is missing or not completed.
void requireCompleted(SQLite::Database& db, const std::string& saleId) {
    SQLite::Statement status(db, "SELECT lower(status) FROM sales WHERE id = ?");
    status.bind(1, saleId);
    if (!status.executeStep()) throw Refused(kNotFound);
    const std::string current = status.getColumn(0).getString();
    if (current == "refunded") throw Refused(kAlreadyRefunded);
    if (current != "completed") throw Refused(kNotRefundable);
}

// Marks the sale refunded and puts what its lines still hold back on stock.
void refundWhole(SQLite::Database& db, const std::string& saleId, const std::function<void()>& afterStatus) {
    SQLite::Statement mark(db, "UPDATE sales SET status = 'refunded' WHERE id = ?");
    mark.bind(1, saleId);
    mark.exec();
    if (afterStatus) afterStatus();

    SQLite::Statement restock(
        db, "UPDATE products SET current_stock = current_stock + "
            "(SELECT TOTAL(si.quantity) FROM sale_items si WHERE si.sale_id = ?1 AND si.product_id = products.id), "
            "updated_at = CURRENT_TIMESTAMP "
            "WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = ?1)");
    restock.bind(1, saleId);
    restock.exec();
}

// A refund of a sale with an issued tax invoice issues a credit note: its own number, the
// invoice's number, the reason, the lines and amounts given back, and its own QR code over
// those amounts with the invoice's seller.
void issueCreditNote(SQLite::Database& db, const std::string& saleId, const QJsonArray& lines, double total, double tax,
                     const char* reason) {
    const TaxJournal::Issued invoice =
        TaxJournal::issuedFor(db, QString::fromStdString(saleId), TaxJournal::Kind::invoice);
    if (invoice.uuid.isEmpty()) return;
    const int decimals = EffectiveSettings::moneyDecimals();
    const qint64 including = Vat::toUnits(total, decimals);
    const qint64 vat = Vat::toUnits(tax, decimals);
    const auto amount = [decimals](qint64 units) { return TaxInvoiceCode::amountText(units, decimals); };
    const QDateTime issued = QDateTime::currentDateTime();
    const QString seller = invoice.content.value(QStringLiteral("sellerName")).toString();
    const QString vatNumber = invoice.content.value(QStringLiteral("vatNumber")).toString();
    QJsonObject content{
        {QStringLiteral("originalInvoice"), invoice.number},
        {QStringLiteral("originalUuid"), invoice.uuid},
        {QStringLiteral("reason"), QString::fromLatin1(reason)},
        {QStringLiteral("sellerName"), seller},
        {QStringLiteral("vatNumber"), vatNumber},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("excludingVat"), amount(including - vat)},
        {QStringLiteral("vat"), amount(vat)},
        {QStringLiteral("includingVat"), amount(including)},
        {QStringLiteral("code"), TaxInvoiceCode::encode({seller, vatNumber, TaxInvoiceCode::timeStampOf(issued),
                                                         amount(including), amount(vat)})
                                     .value_or(QString())},
    };
    TaxJournal::issue(db, TaxJournal::Kind::creditNote, QString::fromStdString(saleId), invoice.number, content,
                      issued);
}

// The whole sale's lines and amounts as they stand, given back.
void creditWholeSale(SQLite::Database& db, const std::string& saleId) {
    QJsonArray lines;
    SQLite::Statement read(db, "SELECT p.name, si.quantity, si.selling_price FROM sale_items si "
                               "LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ? ORDER BY si.rowid");
    read.bind(1, saleId);
    while (read.executeStep())
        lines.append(QJsonObject{{QStringLiteral("name"), QString::fromStdString(read.getColumn(0).getString())},
                                 {QStringLiteral("quantity"), read.getColumn(1).getDouble()},
                                 {QStringLiteral("unitPrice"), read.getColumn(2).getDouble()}});
    SQLite::Statement amounts(db, "SELECT total_amount, tax_amount FROM sales WHERE id = ?");
    amounts.bind(1, saleId);
    if (!amounts.executeStep()) return;
    issueCreditNote(db, saleId, lines, amounts.getColumn(0).getDouble(), amounts.getColumn(1).getDouble(), "refund");
}

struct Line {
    std::string productId;
    double quantity = 0;
    double sellingPrice = 0;
    bool costKnown = false;
    double cost = 0;
};

}  // namespace

void refund(SQLite::Database& db, const std::string& saleId, const std::function<void()>& afterStatus) {
    // Immediate: the status read and the writes see one state of the file, even with a
    // second program writing to it.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    requireCompleted(db, saleId);
    creditWholeSale(db, saleId);
    refundWhole(db, saleId, afterStatus);
    transaction.commit();
}

bool refundLines(SQLite::Database& db, const std::string& saleId, const std::vector<LinePart>& parts,
                 const std::string& now) {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    requireCompleted(db, saleId);

    std::map<std::string, Line> lines;
    {
        SQLite::Statement read(db, "SELECT id, product_id, quantity, selling_price, cost_price_at_sale FROM sale_items "
                                   "WHERE sale_id = ?");
        read.bind(1, saleId);
        while (read.executeStep()) {
            Line line;
            line.productId = read.getColumn(1).getString();
            line.quantity = read.getColumn(2).getDouble();
            line.sellingPrice = read.getColumn(3).getDouble();
            line.costKnown = !read.getColumn(4).isNull();
            line.cost = read.getColumn(4).getDouble();
            lines.emplace(read.getColumn(0).getString(), line);
        }
    }
    // Line ids in the order first named, with the units asked of each.
    std::vector<std::pair<std::string, double>> asked;
    for (const LinePart& part : parts) {
        if (part.quantity <= 0) throw Refused(kTooMany);
        if (!lines.count(part.saleItemId)) throw Refused(kLineNotFound);
        const auto same =
            std::find_if(asked.begin(), asked.end(), [&part](const auto& a) { return a.first == part.saleItemId; });
        if (same == asked.end())
            asked.emplace_back(part.saleItemId, double(part.quantity));
        else
            same->second += double(part.quantity);
    }
    if (asked.empty()) throw Refused(kNothingChosen);

    double held = 0, heldValue = 0, given = 0, givenValue = 0;
    for (const auto& [id, line] : lines) {
        held += line.quantity;
        heldValue += line.quantity * line.sellingPrice;
    }
    for (const auto& [id, units] : asked) {
        const Line& line = lines.at(id);
        if (units > line.quantity + 1e-9) throw Refused(kTooMany);
        given += units;
        givenValue += units * line.sellingPrice;
    }
    if (given >= held - 1e-9) {
        creditWholeSale(db, saleId);
        refundWhole(db, saleId, {});
        transaction.commit();
        return true;
    }

    // What stays of the sale's amounts: the share of the value still sold (of the units,
    // when nothing sold had a price). The refund keeps the difference, so the two add up to
    // the sale as it was.
    const double kept = heldValue > 0 ? (heldValue - givenValue) / heldValue : (held - given) / held;
    double subtotal = 0, discount = 0, tax = 0, total = 0, rate = 0;
    bool taxed = false;
    {
        SQLite::Statement amounts(db, "SELECT subtotal, discount_amount, tax_amount, total_amount, tax_enabled, "
                                      "tax_percentage FROM sales WHERE id = ?");
        amounts.bind(1, saleId);
        amounts.executeStep();
        subtotal = amounts.getColumn(0).getDouble();
        discount = amounts.getColumn(1).getDouble();
        tax = amounts.getColumn(2).getDouble();
        total = amounts.getColumn(3).getDouble();
        taxed = amounts.getColumn(4).getInt() == 1;
        rate = amounts.getColumn(5).getDouble();
    }
    double keptSubtotal = std::max(0.0, subtotal * kept);
    double keptDiscount = std::min(std::max(0.0, discount * kept), keptSubtotal);
    double keptTax = std::max(0.0, tax * kept);
    double keptTotal = std::max(0.0, total * kept);
    if (taxed && discount == 0) {
        // A taxed sale's refund follows the tax rule over the lines given back, as its
        // sale did; the prices held the tax when the total is the subtotal.
        const int decimals = EffectiveSettings::moneyDecimals();
        const bool inclusive = Vat::toUnits(total, decimals) == Vat::toUnits(subtotal, decimals);
        std::vector<Vat::LineInput> given;
        for (const auto& [id, units] : asked) given.push_back({lines.at(id).sellingPrice, units});
        const Vat::Result back = Vat::compute(given, rate, inclusive, decimals);
        const double backBase = back.money(inclusive ? back.total.including : back.total.excluding);
        keptSubtotal = std::max(0.0, subtotal - backBase);
        keptTax = std::max(0.0, tax - back.money(back.total.vat));
        keptTotal = std::max(0.0, total - back.money(back.total.including));
    }

    {
        QJsonArray given;
        for (const auto& [id, units] : asked)
            given.append(QJsonObject{{QStringLiteral("sale_item"), QString::fromStdString(id)},
                                     {QStringLiteral("quantity"), units},
                                     {QStringLiteral("unitPrice"), lines.at(id).sellingPrice}});
        issueCreditNote(db, saleId, given, std::max(0.0, total - keptTotal), std::max(0.0, tax - keptTax),
                        "part refund");
    }
    const std::string refundId = newId();
    SQLite::Statement record(db, "INSERT INTO sale_refunds (id, sale_id, created_at, subtotal, discount_amount, "
                                 "tax_amount, total_amount) VALUES (?, ?, ?, ?, ?, ?, ?)");
    record.bind(1, refundId);
    record.bind(2, saleId);
    record.bind(3, now);
    record.bind(4, std::max(0.0, subtotal - keptSubtotal));
    record.bind(5, std::max(0.0, discount - keptDiscount));
    record.bind(6, std::max(0.0, tax - keptTax));
    record.bind(7, std::max(0.0, total - keptTotal));
    record.exec();

    SQLite::Statement item(db, "INSERT INTO sale_refund_items (id, refund_id, sale_item_id, product_id, quantity, "
                               "selling_price, total, cost_price_at_sale) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement lower(db, "UPDATE sale_items SET quantity = ?, total = ? WHERE id = ?");
    SQLite::Statement remove(db, "DELETE FROM sale_items WHERE id = ?");
    SQLite::Statement restock(db, "UPDATE products SET current_stock = current_stock + ?, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?");
    for (const auto& [id, units] : asked) {
        const Line& line = lines.at(id);
        item.reset();
        item.bind(1, newId());
        item.bind(2, refundId);
        item.bind(3, id);
        item.bind(4, line.productId);
        item.bind(5, units);
        item.bind(6, line.sellingPrice);
        item.bind(7, units * line.sellingPrice);
        if (line.costKnown)
            item.bind(8, line.cost);
        else
            item.bind(8);
        item.exec();

        const double left = line.quantity - units;
        if (left > 1e-9) {
            lower.reset();
            lower.bind(1, left);
            lower.bind(2, left * line.sellingPrice);
            lower.bind(3, id);
            lower.exec();
        } else {
            remove.reset();
            remove.bind(1, id);
            remove.exec();
        }
        restock.reset();
        restock.bind(1, units);
        restock.bind(2, line.productId);
        restock.exec();
    }

    SQLite::Statement sale(db, "UPDATE sales SET subtotal = ?1, discount_amount = ?2, tax_amount = ?3, "
                               "total_amount = ?4, total_items = (SELECT COUNT(*) FROM sale_items WHERE sale_id = ?5), "
                               "total_quantity = (SELECT TOTAL(quantity) FROM sale_items WHERE sale_id = ?5), "
                               "updated_at = ?6 WHERE id = ?5");
    sale.bind(1, keptSubtotal);
    sale.bind(2, keptDiscount);
    sale.bind(3, keptTax);
    sale.bind(4, keptTotal);
    sale.bind(5, saleId);
    sale.bind(6, now);
    sale.exec();
    transaction.commit();
    return false;
}

}  // namespace SaleRefund
