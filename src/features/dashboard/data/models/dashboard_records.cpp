#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"

#include "core/utils/strict_row.h"

#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>
#include <utility>

// The row readers convert strictly: a missing required key or a value of the wrong kind
// throws, and the reading query falls back to an empty list.
using namespace StrictRow;

LowStockProductRef LowStockProductRef::fromMap(const QVariantMap& row) {
    return LowStockProductRef{requiredText(row, QStringLiteral("id")), requiredText(row, QStringLiteral("name")),
                              static_cast<qint64>(requiredNumber(row, QStringLiteral("current_stock"))),
                              static_cast<qint64>(requiredNumber(row, QStringLiteral("min_stock")))};
}

struct LowStockList::Builder::Added {
    qint64 order;
    Row row;
};

LowStockList::Builder::Builder(qsizetype expected) {
    added_.reserve(std::size_t(std::max<qsizetype>(expected, 0)));
    texts_.reserve(expected * 64);
}

// The text's UTF-16, never longer than its UTF-8, decoded in place at the end; stateless,
// so a broken sequence at a text's end is replaced (as QString::fromUtf8 does), never joined
// to the next text. Answers its length.
qsizetype LowStockList::Builder::append(std::string_view utf8) {
    const qsizetype at = texts_.size();
    const qsizetype most = at + qsizetype(utf8.size());
    if (texts_.capacity() < most) texts_.reserve(2 * most);
    texts_.resize(most);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(texts_.data() + at, QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    texts_.resize(end - texts_.constData());
    return texts_.size() - at;
}

void LowStockList::Builder::add(qint64 order, std::string_view id, std::string_view name, qint64 currentStock,
                                qint64 minStock) {
    Added& added = added_.emplace_back();
    added.order = order;
    added.row.at = texts_.size();
    added.row.idSize = append(id);
    added.row.nameSize = append(name);
    added.row.currentStock = currentStock;
    added.row.minStock = minStock;
}

LowStockList LowStockList::Builder::finish() {
    // Sorting the order alone moves a sixth of the bytes sorting the rows would.
    std::vector<std::pair<qint64, std::size_t>> order;
    order.reserve(added_.size());
    for (std::size_t i = 0; i < added_.size(); ++i) order.emplace_back(added_[i].order, i);
    std::sort(order.begin(), order.end());
    auto data = std::make_shared<Data>();
    data->texts = std::move(texts_);
    data->rows.reserve(added_.size());
    for (const auto& [key, i] : order) data->rows.push_back(added_[i].row);
    added_.clear();
    LowStockList list;
    list.data_ = std::move(data);
    return list;
}

LowStockList::LowStockList(std::initializer_list<LowStockProductRef> products) {
    Builder builder(qsizetype(products.size()));
    qint64 order = 0;
    for (const LowStockProductRef& p : products) {
        const QByteArray id = p.id.toUtf8();
        const QByteArray name = p.name.toUtf8();
        builder.add(order++, {id.constData(), std::size_t(id.size())}, {name.constData(), std::size_t(name.size())},
                    p.currentStock, p.minStock);
    }
    *this = builder.finish();
}

LowStockProductRef LowStockList::operator[](qsizetype i) const {
    const Row& row = data_->rows.at(std::size_t(i));
    const QStringView texts(data_->texts);
    return {texts.mid(row.at, row.idSize).toString(), texts.mid(row.at + row.idSize, row.nameSize).toString(),
            row.currentStock, row.minStock};
}

bool operator==(const LowStockList& a, const LowStockList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const LowStockProductRef x = a[i];
        const LowStockProductRef y = b[i];
        if (x.id != y.id || x.name != y.name || x.currentStock != y.currentStock || x.minStock != y.minStock)
            return false;
    }
    return true;
}

RecentSaleItemRef RecentSaleItemRef::fromMap(const QVariantMap& row) {
    PosProduct product;
    product.productId = requiredText(row, QStringLiteral("product_id"));
    product.name = requiredText(row, QStringLiteral("name"));
    product.sellingPrice = requiredNumber(row, QStringLiteral("product_price"));
    product.costPrice = optionalNumber(row, QStringLiteral("cost_price_at_sale"))
                            .value_or(optionalNumber(row, QStringLiteral("product_cost_price")).value_or(0));
    product.imageUrl = optionalText(row, QStringLiteral("image_url"));
    product.sku = optionalText(row, QStringLiteral("sku"));
    product.barcode = optionalText(row, QStringLiteral("barcode"));
    product.isOutOfStock = false;
    product.categoryName = QStringLiteral("General");
    RecentSaleItemRef item;
    item.product = std::move(product);
    item.quantity = requiredNumber(row, QStringLiteral("quantity"));
    item.saleItemId = requiredText(row, QStringLiteral("sale_item_id"));
    item.sellingPrice = requiredNumber(row, QStringLiteral("selling_price"));
    return item;
}

RecentSaleRef RecentSaleRef::fromMap(const QVariantMap& row) {
    RecentSaleRef sale;
    sale.saleId = requiredText(row, QStringLiteral("sale_id"));
    sale.number = optionalText(row, QStringLiteral("number")).value_or(QString());
    sale.createdAt = requiredTime(row, QStringLiteral("created_at"));
    sale.cashierName = optionalText(row, QStringLiteral("cashier_name")).value_or(QStringLiteral("Admin"));
    sale.totalAmount = requiredNumber(row, QStringLiteral("total_amount"));
    sale.status = SaleEnums::saleStatusFrom(row.value(QStringLiteral("status")));
    sale.paymentMethod = PaymentMethods::fromValue(row.value(QStringLiteral("payment_method")));
    sale.subtotal = optionalNumber(row, QStringLiteral("subtotal")).value_or(0);
    sale.discountAmount = optionalNumber(row, QStringLiteral("discount_amount")).value_or(0);
    const QVariant tax = row.value(QStringLiteral("tax_enabled"));
    if (!isAbsent(tax) && !isInteger(tax)) fail(QStringLiteral("tax_enabled"), "is not an integer");
    sale.taxEnabled = !isAbsent(tax) && tax.toLongLong() == 1;
    sale.taxPercentage = optionalNumber(row, QStringLiteral("tax_percentage")).value_or(0);
    sale.taxAmount = optionalNumber(row, QStringLiteral("tax_amount")).value_or(0);
    return sale;
}

RecentStockEntryLineRef RecentStockEntryLineRef::fromMap(const QVariantMap& row) {
    RecentStockEntryLineRef line;
    line.product = ProductRef::fromMap(row);
    line.lineId = requiredText(row, QStringLiteral("line_id"));
    line.quantity = static_cast<qint64>(requiredNumber(row, QStringLiteral("quantity")));
    line.costPrice = requiredNumber(row, QStringLiteral("cost_price"));
    return line;
}

RecentStockEntryRef RecentStockEntryRef::fromMap(const QVariantMap& row) {
    RecentStockEntryRef entry;
    entry.stockEntryId = requiredText(row, QStringLiteral("stock_entry_id"));
    entry.number = optionalText(row, QStringLiteral("number")).value_or(QString());
    entry.supplier = SupplierRef{optionalText(row, QStringLiteral("supplier_id")),
                                 requiredText(row, QStringLiteral("company_name"))};
    entry.totalCost = requiredNumber(row, QStringLiteral("total_cost"));
    const QString status = optionalText(row, QStringLiteral("status")).value_or(QStringLiteral("received")).toLower();
    entry.status = status == QLatin1String("intransit")   ? dashboard::StockEntryStatus::inTransit
                   : status == QLatin1String("pending")   ? dashboard::StockEntryStatus::pending
                   : status == QLatin1String("cancelled") ? dashboard::StockEntryStatus::cancelled
                                                          : dashboard::StockEntryStatus::received;
    entry.receiptDate = requiredTime(row, QStringLiteral("receipt_date"));
    return entry;
}
