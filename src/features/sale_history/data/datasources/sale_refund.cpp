#include "features/sale_history/data/datasources/sale_refund.h"

#include "core/database/schema.h"
#include "core/database/tax_journal.h"
#include "core/state/effective_settings.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "core/utils/money.h"
#include "core/utils/stored_time.h"
#include "core/utils/tax_invoice_code.h"
#include "core/utils/vat.h"
#include "features/shifts/data/datasources/shift_ledger.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <map>

namespace SaleRefund {

namespace {

const char* textOf(Refusal refusal) {
    switch (refusal) {
    case Refusal::notFound: return kNotFound;
    case Refusal::alreadyRefunded: return kAlreadyRefunded;
    case Refusal::notRefundable: return kNotRefundable;
    case Refusal::nothingChosen: return kNothingChosen;
    case Refusal::lineNotFound: return kLineNotFound;
    case Refusal::tooMany: return kTooMany;
    case Refusal::reasonRequired: return kReasonRequired;
    }
    return kNotRefundable;
}

QString nameOf(SQLite::Database& db, const std::string& productId) {
    SQLite::Statement read(db, "SELECT name FROM products WHERE id = ?");
    read.bind(1, productId);
    return read.executeStep() ? QString::fromStdString(read.getColumn(0).getString()) : QString();
}

std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// The sale's status, refusing a sale that is missing or not completed.
void requireCompleted(SQLite::Database& db, const std::string& saleId) {
    SQLite::Statement status(db, "SELECT lower(status) FROM sales WHERE id = ?");
    status.bind(1, saleId);
    if (!status.executeStep()) throw Refused(Refusal::notFound);
    const std::string current = status.getColumn(0).getString();
    if (current == "refunded") throw Refused(Refusal::alreadyRefunded);
    if (current != "completed") throw Refused(Refusal::notRefundable);
}

// Marks the sale refunded and puts what its lines still hold back on stock.
void refundWhole(SQLite::Database& db, const std::string& saleId, const std::function<void()>& afterStatus,
                 till_sync::TillWrite& till) {
    {
        // What the customer gets back: the sale as it stands after any part refunds.
        SQLite::Statement left(db, "SELECT total_amount FROM sales WHERE id = ?");
        left.bind(1, saleId);
        if (left.executeStep())
            shifts::ShiftLedger::recordRefund(
                db, QString::fromStdString(saleId),
                Money::rounded(left.getColumn(0).getDouble(), EffectiveSettings::moneyDecimals()),
                QDateTime::currentDateTime());
    }
    SQLite::Statement mark(db, "UPDATE sales SET status = 'refunded', refund_number = ? WHERE id = ?");
    mark.bind(1, till.number(till_sync::Series::Refund));
    mark.bind(2, saleId);
    mark.exec();
    if (afterStatus) afterStatus();

    SQLite::Statement restock(
        db, "UPDATE products SET current_stock = current_stock + "
            "(SELECT TOTAL(si.quantity) FROM sale_items si WHERE si.sale_id = ?1 AND si.product_id = products.id), "
            "updated_at = CURRENT_TIMESTAMP "
            "WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = ?1)");
    restock.bind(1, saleId);
    restock.exec();
    // A whole refund has no row of its own: the sale stands for it.
    till.append("refund", "upsert", saleId, till_sync::RowState::sale(db, saleId));
}

// The sale's tax as its lines were priced: the rate, and whether the prices held the tax
// (the total is then the subtotal).
struct SaleTax {
    double rate = 0;
    bool inclusive = false;
};

SaleTax saleTaxOf(SQLite::Database& db, const std::string& saleId, int decimals) {
    SQLite::Statement read(db, "SELECT tax_enabled, tax_percentage, subtotal, total_amount FROM sales WHERE id = ?");
    read.bind(1, saleId);
    if (!read.executeStep()) return {};
    const bool taxed = read.getColumn(0).getInt() == 1;
    return {taxed ? read.getColumn(1).getDouble() : 0.0, Vat::toUnits(read.getColumn(2).getDouble(), decimals) ==
                                                             Vat::toUnits(read.getColumn(3).getDouble(), decimals)};
}

// One line given back: its name, units and unit price.
struct GivenLine {
    QString name;
    double quantity = 0;
    double unitPrice = 0;
};

// A refund of a sale with an issued tax invoice issues a credit note: its own number, the
// invoice's number, the reason, the lines and amounts given back, and its own QR code over
// those amounts with the invoice's seller. Answers it; none (an empty uuid) when the sale has
// no invoice. The reason is required then.
TaxJournal::Issued issueCreditNote(SQLite::Database& db, const std::string& saleId, const std::vector<GivenLine>& given,
                                   double total, double tax, const QString& reason) {
    const TaxJournal::Issued invoice =
        TaxJournal::issuedFor(db, QString::fromStdString(saleId), TaxJournal::Kind::invoice);
    if (invoice.uuid.isEmpty()) return {};
    if (reason.trimmed().isEmpty()) throw Refused(Refusal::reasonRequired);
    const int decimals = EffectiveSettings::moneyDecimals();
    const qint64 including = Vat::toUnits(total, decimals);
    const qint64 vat = Vat::toUnits(tax, decimals);
    const auto amount = [decimals](qint64 units) { return TaxInvoiceCode::amountText(units, decimals); };
    // Each line's amount by the VAT rule, in its price's basis, as the invoice printed it.
    const SaleTax saleTax = saleTaxOf(db, saleId, decimals);
    std::vector<Vat::LineInput> inputs;
    for (const GivenLine& line : given) inputs.push_back({line.unitPrice, line.quantity});
    const Vat::Result rule = Vat::compute(inputs, saleTax.rate, saleTax.inclusive, decimals);
    QJsonArray lines;
    for (std::size_t i = 0; i < given.size(); ++i)
        lines.append(QJsonObject{
            {QStringLiteral("name"), given[i].name},
            {QStringLiteral("quantity"), given[i].quantity},
            {QStringLiteral("unitPrice"), given[i].unitPrice},
            {QStringLiteral("total"), amount(saleTax.inclusive ? rule.lines[i].including : rule.lines[i].excluding)}});
    const QDateTime issued = QDateTime::currentDateTime();
    const auto text = [&invoice](const char* key) { return invoice.content.value(QLatin1String(key)).toString(); };
    const QString seller = text("sellerName");
    const QString vatNumber = text("vatNumber");
    QJsonObject content{
        {QStringLiteral("originalInvoice"), invoice.number},
        {QStringLiteral("originalUuid"), invoice.uuid},
        {QStringLiteral("originalIssuedAt"), invoice.issuedAt},
        {QStringLiteral("reason"), reason.trimmed()},
        {QStringLiteral("sellerName"), seller},
        {QStringLiteral("sellerNameEnglish"), text("sellerNameEnglish")},
        {QStringLiteral("sellerAddress"), text("sellerAddress")},
        {QStringLiteral("vatNumber"), vatNumber},
        {QStringLiteral("vatRate"), invoice.content.value(QStringLiteral("vatRate")).toDouble()},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("excludingVat"), amount(including - vat)},
        {QStringLiteral("vat"), amount(vat)},
        {QStringLiteral("includingVat"), amount(including)},
        {QStringLiteral("code"), TaxInvoiceCode::encode({seller, vatNumber, TaxInvoiceCode::timeStampOf(issued),
                                                         amount(including), amount(vat)})
                                     .value_or(QString())},
    };
    return TaxJournal::issue(db, TaxJournal::Kind::creditNote, QString::fromStdString(saleId), invoice.number, content,
                             issued);
}

// Keeps why the refund was made, and the credit note it issued, beside the sale.
void keepReason(SQLite::Database& db, const std::string& saleId, const std::string& refundId, const QString& reason,
                const QString& creditNote, const std::string& now) {
    if (reason.trimmed().isEmpty() && creditNote.isEmpty()) return;
    for (const char* statement : Schema::refundReasons()) db.exec(statement);
    SQLite::Statement insert(
        db, "INSERT INTO refund_reasons (sale_id, refund_id, reason, credit_note, created_at) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, saleId);
    insert.bind(2, refundId);
    insert.bind(3, reason.trimmed().toStdString());
    insert.bind(4, creditNote.toStdString());
    insert.bind(5, now);
    insert.exec();
}

// The whole sale's lines and amounts as they stand, given back; answers the credit note, if
// one was issued.
TaxJournal::Issued creditWholeSale(SQLite::Database& db, const std::string& saleId, const QString& reason) {
    std::vector<GivenLine> lines;
    SQLite::Statement read(db, "SELECT p.name, si.quantity, si.selling_price FROM sale_items si "
                               "LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ? ORDER BY si.rowid");
    read.bind(1, saleId);
    while (read.executeStep())
        lines.push_back({QString::fromStdString(read.getColumn(0).getString()), read.getColumn(1).getDouble(),
                         read.getColumn(2).getDouble()});
    SQLite::Statement amounts(db,
                              "SELECT total_amount, tax_amount, tax_enabled, discount_amount FROM sales WHERE id = ?");
    amounts.bind(1, saleId);
    if (!amounts.executeStep()) return {};
    double total = amounts.getColumn(0).getDouble();
    double tax = amounts.getColumn(1).getDouble();
    if (amounts.getColumn(2).getInt() == 1 && amounts.getColumn(3).getDouble() == 0) {
        // A credit note is a document of its own: its VAT is the VAT rule's over its own lines,
        // each line's rounded (Vat::compute), as a note for some lines has it. So the note for
        // what a part refund left gives back what the same lines given back one by one would,
        // not the invoice's VAT less the earlier notes', which can differ by the lines'
        // rounding. A discounted sale's notes give back their share of its amounts.
        const int decimals = EffectiveSettings::moneyDecimals();
        const SaleTax saleTax = saleTaxOf(db, saleId, decimals);
        std::vector<Vat::LineInput> inputs;
        for (const GivenLine& line : lines) inputs.push_back({line.unitPrice, line.quantity});
        const Vat::Result rule = Vat::compute(inputs, saleTax.rate, saleTax.inclusive, decimals);
        total = rule.money(rule.total.including);
        tax = rule.money(rule.total.vat);
    }
    return issueCreditNote(db, saleId, lines, total, tax, reason);
}

std::string nowText() { return storedLocalTime(QDateTime::currentDateTime()).toStdString(); }

struct Line {
    std::string productId;
    double quantity = 0;
    double sellingPrice = 0;
    qint64 total = 0;  // smallest units of the money
    bool costKnown = false;
    double cost = 0;
};

}  // namespace

void refund(SQLite::Database& db, const std::string& saleId, const std::function<void()>& afterStatus,
            const QString& reason) {
    // Immediate: the status read and the writes see one state of the file, even with a
    // second program writing to it.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    till_sync::TillWrite till(db);
    requireCompleted(db, saleId);
    const TaxJournal::Issued note = creditWholeSale(db, saleId, reason);
    keepReason(db, saleId, {}, reason, note.number, nowText());
    refundWhole(db, saleId, afterStatus, till);
    till.appendIssued("tax_document", note.uuid.toStdString());
    till.commit(transaction);
}

bool refundLines(SQLite::Database& db, const std::string& saleId, const std::vector<LinePart>& parts,
                 const std::string& now, const QString& reason) {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    till_sync::TillWrite till(db);
    requireCompleted(db, saleId);

    std::map<std::string, Line> lines;
    {
        SQLite::Statement read(db, "SELECT id, product_id, quantity, selling_price, cost_price_at_sale, total "
                                   "FROM sale_items WHERE sale_id = ?");
        read.bind(1, saleId);
        const int decimals = EffectiveSettings::moneyDecimals();
        while (read.executeStep()) {
            Line line;
            line.productId = read.getColumn(1).getString();
            line.quantity = read.getColumn(2).getDouble();
            line.sellingPrice = read.getColumn(3).getDouble();
            line.costKnown = !read.getColumn(4).isNull();
            line.cost = read.getColumn(4).getDouble();
            line.total = Money::toUnits(read.getColumn(5).getDouble(), decimals);
            lines.emplace(read.getColumn(0).getString(), line);
        }
    }
    // Line ids in the order first named, with the units asked of each.
    std::vector<std::pair<std::string, double>> asked;
    for (const LinePart& part : parts) {
        if (part.quantity <= 0) throw Refused(Refusal::tooMany);
        if (!lines.count(part.saleItemId)) throw Refused(Refusal::lineNotFound);
        const auto same =
            std::find_if(asked.begin(), asked.end(), [&part](const auto& a) { return a.first == part.saleItemId; });
        if (same == asked.end())
            asked.emplace_back(part.saleItemId, double(part.quantity));
        else
            same->second += double(part.quantity);
    }
    if (asked.empty()) throw Refused(Refusal::nothingChosen);

    double held = 0, heldValue = 0, given = 0, givenValue = 0;
    for (const auto& [id, line] : lines) {
        held += line.quantity;
        heldValue += line.quantity * line.sellingPrice;
    }
    for (const auto& [id, units] : asked) {
        const Line& line = lines.at(id);
        if (units > line.quantity + 1e-9) throw Refused(Refusal::tooMany);
        given += units;
        givenValue += units * line.sellingPrice;
    }
    if (given >= held - 1e-9) {
        const TaxJournal::Issued note = creditWholeSale(db, saleId, reason);
        keepReason(db, saleId, {}, reason, note.number, now);
        refundWhole(db, saleId, {}, till);
        till.appendIssued("tax_document", note.uuid.toStdString());
        till.commit(transaction);
        return true;
    }

    // What stays of the sale's amounts, in smallest units of the money. The lines given
    // back follow the money rule (and the tax rule, for a taxed sale) as the sale did; a
    // discounted sale keeps the share of the value still sold (of the units, when nothing
    // sold had a price). The refund keeps the difference, so the two add up to the sale as
    // it was.
    const int decimals = EffectiveSettings::moneyDecimals();
    const auto unitsOf = [decimals](double amount) { return Money::toUnits(amount, decimals); };
    qint64 subtotal = 0, discount = 0, tax = 0, total = 0;
    double rate = 0;
    bool taxed = false;
    {
        SQLite::Statement amounts(db, "SELECT subtotal, discount_amount, tax_amount, total_amount, tax_enabled, "
                                      "tax_percentage FROM sales WHERE id = ?");
        amounts.bind(1, saleId);
        amounts.executeStep();
        subtotal = unitsOf(amounts.getColumn(0).getDouble());
        discount = unitsOf(amounts.getColumn(1).getDouble());
        tax = unitsOf(amounts.getColumn(2).getDouble());
        total = unitsOf(amounts.getColumn(3).getDouble());
        taxed = amounts.getColumn(4).getInt() == 1;
        rate = amounts.getColumn(5).getDouble();
    }
    // Each line given back, in its price's basis.
    std::map<std::string, qint64> givenLine;
    qint64 keptSubtotal = 0, keptDiscount = 0, keptTax = 0, keptTotal = 0;
    {
        // The prices held the tax when the total is the subtotal.
        const bool inclusive = total == subtotal;
        std::vector<Vat::LineInput> givenBack;
        for (const auto& [id, units] : asked) givenBack.push_back({lines.at(id).sellingPrice, units});
        const Vat::Result back = Vat::compute(givenBack, taxed ? rate : 0, inclusive, decimals);
        for (std::size_t i = 0; i < asked.size(); ++i)
            givenLine[asked[i].first] = inclusive ? back.lines[i].including : back.lines[i].excluding;
        if (discount == 0) {
            keptSubtotal = std::max<qint64>(0, subtotal - (inclusive ? back.total.including : back.total.excluding));
            keptTax = std::max<qint64>(0, tax - back.total.vat);
            keptTotal = std::max<qint64>(0, total - back.total.including);
        } else {
            const double kept = heldValue > 0 ? (heldValue - givenValue) / heldValue : (held - given) / held;
            const auto share = [kept, decimals](qint64 amount) {
                return std::max<qint64>(0, Money::toUnits(Money::fromUnits(amount, decimals) * kept, decimals));
            };
            keptSubtotal = share(subtotal);
            keptDiscount = std::min(share(discount), keptSubtotal);
            keptTax = share(tax);
            keptTotal = share(total);
        }
    }
    const auto money = [decimals](qint64 amount) { return Money::fromUnits(amount, decimals); };

    const std::string refundId = newId();
    TaxJournal::Issued note;
    {
        std::vector<GivenLine> given;
        for (const auto& [id, units] : asked)
            given.push_back({nameOf(db, lines.at(id).productId), units, lines.at(id).sellingPrice});
        note = issueCreditNote(db, saleId, given, money(std::max<qint64>(0, total - keptTotal)),
                               money(std::max<qint64>(0, tax - keptTax)), reason);
        keepReason(db, saleId, refundId, reason, note.number, now);
    }
    SQLite::Statement record(db, "INSERT INTO sale_refunds (id, sale_id, created_at, subtotal, discount_amount, "
                                 "tax_amount, total_amount, number, till_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    record.bind(1, refundId);
    record.bind(2, saleId);
    record.bind(3, now);
    record.bind(4, money(std::max<qint64>(0, subtotal - keptSubtotal)));
    record.bind(5, money(std::max<qint64>(0, discount - keptDiscount)));
    record.bind(6, money(std::max<qint64>(0, tax - keptTax)));
    record.bind(7, money(std::max<qint64>(0, total - keptTotal)));
    record.bind(8, till.number(till_sync::Series::Refund));
    record.bind(9, till.tillId());
    record.exec();
    shifts::ShiftLedger::recordRefund(
        db, QString::fromStdString(saleId), money(std::max<qint64>(0, total - keptTotal)),
        QDateTime::fromString(QString::fromStdString(now), QStringLiteral("yyyy-MM-dd HH:mm:ss")));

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
        item.bind(7, money(givenLine.at(id)));
        if (line.costKnown)
            item.bind(8, line.cost);
        else
            item.bind(8);
        item.exec();

        const double left = line.quantity - units;
        if (left > 1e-9) {
            lower.reset();
            lower.bind(1, left);
            // What the line still comes to: as sold less what was given back.
            lower.bind(2, money(std::max<qint64>(0, line.total - givenLine.at(id))));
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
    sale.bind(1, money(keptSubtotal));
    sale.bind(2, money(keptDiscount));
    sale.bind(3, money(keptTax));
    sale.bind(4, money(keptTotal));
    sale.bind(5, saleId);
    sale.bind(6, now);
    sale.exec();
    till.append("refund", "upsert", refundId, till_sync::RowState::sale(db, saleId));
    till.appendIssued("tax_document", note.uuid.toStdString());
    till.commit(transaction);
    return false;
}

Refused::Refused(Refusal refusal) : KindedError(refusal, textOf(refusal)) {}

}  // namespace SaleRefund
