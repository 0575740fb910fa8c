#include "features/stock_take/presentation/cubit/stock_take_cubit.h"

#include "core/format/negative_stock.h"
#include "core/state/settled.h"
#include "features/stock_take/domain/entities/scan_entry.h"

#include <QCoro/QCoroFuture>

namespace stock_take {

StockTakeCubit::StockTakeCubit(std::shared_ptr<StockTakeDatasource> datasource, QObject* parent)
    : Cubit(StockTakeState{}, parent), datasource_(std::move(datasource)) {}

QString StockTakeCubit::keyOf(const ApiErrorModel& error) {
    using Refusal = StockTakeDatasource::Refusal;
    const auto refusal = error.kind.as<Refusal>();
    if (!refusal) return {};
    switch (*refusal) {
    case Refusal::nothingToCount: return QStringLiteral("stockTake.errors.nothingToCount");
    case Refusal::alreadyPosted: return QStringLiteral("stockTake.errors.alreadyPosted");
    case Refusal::unknownCode: return QStringLiteral("stockTake.errors.unknownCode");
    case Refusal::notInCount: return QStringLiteral("stockTake.errors.notInCount");
    case Refusal::notWholeUnits: return QStringLiteral("stockTake.errors.notWholeUnits");
    case Refusal::badQuantity: return QStringLiteral("stockTake.errors.badQuantity");
    case Refusal::noSuchCount: return QStringLiteral("stockTake.errors.noSuchCount");
    }
    return {};
}

void StockTakeCubit::fail(const ApiErrorModel& error, StockTakeAction action) {
    StockTakeState next = state();
    next.status = StockTakeStatus::ready;
    next.action = action;
    ++next.serial;
    next.messageKey = keyOf(error);
    next.detail = next.messageKey.isEmpty() ? NegativeStock::userMessage(error) : QString();
    if (next.messageKey.isEmpty() && next.detail.isEmpty()) next.messageKey = QStringLiteral("stockTake.errors.failed");
    emit(std::move(next));
}

QCoro::Task<> StockTakeCubit::load() {
    auto alive = lifeGuard();
    StockTakeState loading = state();
    loading.status = StockTakeStatus::loading;
    loading.action = StockTakeAction::none;
    emit(std::move(loading));
    auto scopes = settled(datasource_->scopes());
    const auto scopeResult = co_await scopes;
    if (!*alive) co_return;
    auto takes = settled(datasource_->list());
    const auto takeResult = co_await takes;
    if (!*alive) co_return;
    StockTakeState next = state();
    if (scopeResult.isFailure() || takeResult.isFailure()) {
        next.status = StockTakeStatus::failure;
        next.messageKey = QStringLiteral("stockTake.errors.failed");
        next.detail = (scopeResult.isFailure() ? scopeResult.error() : takeResult.error()).message;
        emit(std::move(next));
        co_return;
    }
    next.status = StockTakeStatus::ready;
    next.scopes = scopeResult.data();
    next.takes = takeResult.data();
    emit(std::move(next));
}

QCoro::Task<bool> StockTakeCubit::reload(QString id) {
    auto alive = lifeGuard();
    auto loading = settled(datasource_->load(id));
    const auto result = co_await loading;
    if (!*alive) co_return false;
    if (result.isFailure()) {
        fail(result.error(), StockTakeAction::refused);
        co_return false;
    }
    StockTakeState next = state();
    next.status = StockTakeStatus::ready;
    next.current = std::make_shared<const StockTake>(result.data());
    if (next.current->posted) next.reviewing = true;
    emit(std::move(next));
    co_return true;
}

QCoro::Task<bool> StockTakeCubit::readAfterWrite(std::optional<ApiErrorModel> failure, QString id) {
    if (failure) {
        fail(*failure, StockTakeAction::refused);
        co_return false;
    }
    auto reading = reload(std::move(id));
    co_return co_await reading;
}

QCoro::Task<> StockTakeCubit::start(ScopeChoice scope, bool blind) {
    auto alive = lifeGuard();
    auto starting = settled(datasource_->start(scope, blind));
    const auto result = co_await starting;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error(), StockTakeAction::refused);
        co_return;
    }
    StockTakeState next = state();
    next.reviewing = false;
    next.lastCounted.clear();
    emit(std::move(next));
    auto opened = reload(result.data());
    const bool ok = co_await opened;
    if (!*alive || !ok) co_return;
    next = state();
    next.action = StockTakeAction::started;
    ++next.serial;
    emit(std::move(next));
}

QCoro::Task<> StockTakeCubit::open(QString id) {
    auto alive = lifeGuard();
    StockTakeState next = state();
    next.reviewing = false;
    next.lastCounted.clear();
    next.action = StockTakeAction::none;
    emit(std::move(next));
    auto opened = reload(id);
    co_await opened;
}

QCoro::Task<> StockTakeCubit::leave() {
    auto alive = lifeGuard();
    StockTakeState next = state();
    next.current.reset();
    next.reviewing = false;
    next.action = StockTakeAction::none;
    emit(std::move(next));
    auto loading = load();
    co_await loading;
}

QCoro::Task<> StockTakeCubit::scan(QString text) {
    auto alive = lifeGuard();
    if (!state().current) co_return;
    const QString id = state().current->id;
    const auto entry = ScanEntry::parse(text);
    if (!entry) {
        fail(ApiErrorModel(QString::fromLatin1(StockTakeDatasource::kBadQuantity)), StockTakeAction::refused);
        co_return;
    }
    auto adding = settled(datasource_->addByCode(id, entry->code, entry->quantity));
    const auto result = co_await adding;
    if (!*alive) co_return;
    auto reading = readAfterWrite(result.isFailure() ? std::optional(result.error()) : std::nullopt, id);
    const bool ok = co_await reading;
    if (!*alive || !ok) co_return;
    markCounted(result.data());
}

QCoro::Task<> StockTakeCubit::setCount(QString productId, std::optional<double> counted) {
    auto alive = lifeGuard();
    if (!state().current) co_return;
    const QString id = state().current->id;
    auto setting = settled(datasource_->setCount(id, productId, counted));
    const auto result = co_await setting;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error(), StockTakeAction::refused);
        auto reading = reload(id);
        co_await reading;
        co_return;
    }
    auto reading = reload(id);
    const bool ok = co_await reading;
    if (!*alive || !ok) co_return;
    markCounted(productId);
}

void StockTakeCubit::markCounted(QString productId) {
    StockTakeState next = state();
    next.action = StockTakeAction::counted;
    ++next.serial;
    next.lastCounted = std::move(productId);
    next.messageKey.clear();
    emit(std::move(next));
}

void StockTakeCubit::setReviewing(bool reviewing) {
    StockTakeState next = state();
    next.reviewing = reviewing || (next.current && next.current->posted);
    next.action = StockTakeAction::none;
    emit(std::move(next));
}

QCoro::Task<> StockTakeCubit::post(bool allowNegativeStock) {
    auto alive = lifeGuard();
    if (!state().current) co_return;
    const QString id = state().current->id;
    StockTakeState loading = state();
    loading.status = StockTakeStatus::loading;
    loading.action = StockTakeAction::none;
    emit(std::move(loading));
    auto posting = settled(datasource_->post(id, QStringLiteral("Admin"), allowNegativeStock));
    const auto result = co_await posting;
    if (!*alive) co_return;
    auto reading = readAfterWrite(result.isFailure() ? std::optional(result.error()) : std::nullopt, id);
    const bool ok = co_await reading;
    if (!*alive || !ok) co_return;
    StockTakeState next = state();
    next.action = StockTakeAction::posted;
    ++next.serial;
    next.reviewing = true;
    emit(std::move(next));
}

}  // namespace stock_take
