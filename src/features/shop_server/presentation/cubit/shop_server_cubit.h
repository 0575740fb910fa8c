#pragma once

#include "core/state/cubit.h"
#include "features/shop_server/data/services/shop_server_link.h"
#include "features/shop_server/data/sync/sync_service.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DatabaseService;

namespace shop_server {

struct ShopServerState {
    // Why the last join did not happen.
    enum class JoinProblem {
        none,
        missingField,
        invalidPort,
        invalidTillCode,
        server,
        notSaved,
        certificateUnreadable
    };

    std::optional<ShopServerLink> link;  // the server this till joined
    SyncStatus sync;
    bool joining = false;
    JoinProblem joinProblem = JoinProblem::none;
    std::optional<ServerErrorKind> serverProblem;  // with JoinProblem::server

    bool operator==(const ShopServerState&) const = default;
};

// Joins the till to a shop server, leaves it, and follows the sync's status.
class ShopServerCubit : public Cubit<ShopServerState> {
public:
    ShopServerCubit(std::shared_ptr<ShopServerLinkStore> store, std::shared_ptr<SyncService> sync,
                    std::shared_ptr<DatabaseService> database);

    // Checks the server first, then keeps the link and starts syncing.
    QCoro::Task<> join(ShopServerLink link);
    // Stops syncing and forgets the link; the till's events stay on the server.
    QCoro::Task<> leave();
    // Where the link and the certificate a join pins are kept.
    std::shared_ptr<ShopServerLinkStore> store() const { return store_; }

private:
    void follow();

    std::shared_ptr<ShopServerLinkStore> store_;
    std::shared_ptr<SyncService> sync_;
    std::shared_ptr<DatabaseService> database_;
};

// Starts the sync of a till that joined a shop server. A link kept before tills had
// credentials of their own registers the till first (the server gives its till id to the
// first registration), so a shop upgraded in place goes on syncing without a new join.
QCoro::Task<> resumeSync(std::shared_ptr<ShopServerLinkStore> store, std::shared_ptr<SyncService> sync,
                         std::shared_ptr<DatabaseService> database);

}  // namespace shop_server
