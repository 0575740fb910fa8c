#include "features/pos/data/datasources/held_carts_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cmath>
#include <stdexcept>

namespace pos {

namespace {

// The lines go with their cart, also on a connection without foreign keys.
int dropCart(SQLite::Database& db, const std::string& id) {
    SQLite::Statement lines(db, "DELETE FROM held_cart_lines WHERE held_cart_id = ?");
    lines.bind(1, id);
    lines.exec();
    SQLite::Statement cart(db, "DELETE FROM held_carts WHERE id = ?");
    cart.bind(1, id);
    return cart.exec();
}

QDateTime timeOf(const std::string& stored) {
    return QDateTime::fromString(QString::fromStdString(stored), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::vector<HeldCartLine> linesOf(SQLite::Database& db, const std::string& id) {
    std::vector<HeldCartLine> lines;
    SQLite::Statement query(db, "SELECT product_id, name, quantity FROM held_cart_lines WHERE held_cart_id = ? "
                                "ORDER BY position");
    query.bind(1, id);
    while (query.executeStep())
        lines.push_back({QString::fromStdString(query.getColumn(0).getString()),
                         QString::fromStdString(query.getColumn(1).getString()), query.getColumn(2).getDouble()});
    return lines;
}

std::optional<HeldCart> cartOf(SQLite::Database& db, const std::string& id) {
    SQLite::Statement query(db, "SELECT id, held_at, held_by, total FROM held_carts WHERE id = ?");
    query.bind(1, id);
    if (!query.executeStep()) return std::nullopt;
    HeldCart cart{QString::fromStdString(query.getColumn(0).getString()), timeOf(query.getColumn(1).getString()),
                  QString::fromStdString(query.getColumn(2).getString()), query.getColumn(3).getDouble(),
                  linesOf(db, id)};
    return cart;
}

}  // namespace

HeldCartsDatasource::HeldCartsDatasource(std::shared_ptr<DatabaseService> database) : database_(std::move(database)) {}

QFuture<ApiResult<HeldCart>> HeldCartsDatasource::hold(HeldCart cart) {
    return database_->run([cart](SQLite::Database& db) {
        return resultOf<HeldCart>([&] {
            if (cart.lines.empty()) throw std::invalid_argument(kEmptyCart);
            for (const HeldCartLine& line : cart.lines)
                if (!std::isfinite(line.quantity) || line.quantity <= 0) throw std::invalid_argument(kEmptyCart);
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            const std::string id = cart.id.toStdString();
            SQLite::Statement insert(db, "INSERT INTO held_carts (id, held_at, held_by, total) VALUES (?, ?, ?, ?)");
            insert.bind(1, id);
            insert.bind(2, storedLocalTime(cart.heldAt).toStdString());
            insert.bind(3, cart.heldBy.toStdString());
            insert.bind(4, std::isfinite(cart.total) ? cart.total : 0.0);
            insert.exec();
            SQLite::Statement line(db, "INSERT INTO held_cart_lines (held_cart_id, position, product_id, name, "
                                       "quantity) VALUES (?, ?, ?, ?, ?)");
            int position = 0;
            for (const HeldCartLine& held : cart.lines) {
                line.bind(1, id);
                line.bind(2, position++);
                line.bind(3, held.productId.toStdString());
                line.bind(4, held.name.toStdString());
                line.bind(5, held.quantity);
                line.exec();
                line.reset();
            }
            transaction.commit();
            return *cartOf(db, id);
        });
    });
}

QFuture<ApiResult<std::vector<HeldCart>>> HeldCartsDatasource::list() {
    return database_->run([](SQLite::Database& db) {
        return resultOf<std::vector<HeldCart>>([&] {
            std::vector<std::string> ids;
            SQLite::Statement query(db, "SELECT id FROM held_carts ORDER BY held_at, rowid");
            while (query.executeStep()) ids.push_back(query.getColumn(0).getString());
            std::vector<HeldCart> carts;
            for (const std::string& id : ids)
                if (std::optional<HeldCart> cart = cartOf(db, id)) carts.push_back(std::move(*cart));
            return carts;
        });
    });
}

QFuture<ApiResult<std::optional<HeldCart>>> HeldCartsDatasource::take(QString id) {
    return database_->run([id](SQLite::Database& db) {
        return resultOf<std::optional<HeldCart>>([&] {
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            std::optional<HeldCart> cart = cartOf(db, id.toStdString());
            dropCart(db, id.toStdString());
            transaction.commit();
            return cart;
        });
    });
}

QFuture<ApiResult<bool>> HeldCartsDatasource::remove(QString id) {
    return database_->run([id](SQLite::Database& db) {
        return resultOf<bool>([&] {
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            const bool removed = dropCart(db, id.toStdString()) > 0;
            transaction.commit();
            return removed;
        });
    });
}

}  // namespace pos
