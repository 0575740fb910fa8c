#include "features/labels/presentation/cubit/label_cubit.h"

#include "core/state/settled.h"
#include "features/labels/data/datasources/label_datasource.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace labels {

int LabelState::withoutCode() const {
    return int(std::count_if(lines.cbegin(), lines.cend(), [](const LabelLine& l) { return l.item.code.isEmpty(); }));
}

int LabelState::labelCount() const {
    int total = 0;
    for (const LabelLine& line : lines) total += line.count;
    return total;
}

std::vector<LabelItem> LabelState::labels() const {
    std::vector<LabelItem> out;
    out.reserve(std::size_t(labelCount()));
    for (const LabelLine& line : lines)
        for (int i = 0; i < line.count; ++i) out.push_back(line.item);
    return out;
}

LabelCubit::LabelCubit(std::shared_ptr<LabelDatasource> datasource)
    : Cubit<LabelState>(LabelState{}), datasource_(std::move(datasource)) {}

QCoro::Task<> LabelCubit::load(QList<LabelRequest> requests) {
    auto alive = lifeGuard();
    LabelState loading = state();
    loading.status = LabelState::Status::loading;
    loading.error.clear();
    loading.failed = LabelState::Failed::none;
    emit(loading);
    QStringList ids;
    for (const LabelRequest& request : requests)
        if (!ids.contains(request.productId)) ids << request.productId;
    auto reading = settled(datasource_->items(ids));
    const ApiResult<std::vector<LabelItem>> result = co_await reading;
    if (!*alive) co_return;
    LabelState next = state();
    if (result.isFailure()) {
        next.status = LabelState::Status::failure;
        next.failed = LabelState::Failed::reading;
        next.error = result.error().message;
        emit(next);
        co_return;
    }
    next.lines.clear();
    for (const LabelItem& item : result.data()) {
        int count = 0;
        for (const LabelRequest& request : requests)
            if (request.productId == item.productId) count += request.count;
        next.lines.push_back({item, std::clamp(count, 0, kMostPerProduct)});
    }
    next.status = LabelState::Status::ready;
    emit(next);
}

QCoro::Task<> LabelCubit::add(QString productId) {
    for (std::size_t i = 0; i < state().lines.size(); ++i) {
        if (state().lines[i].item.productId != productId) continue;
        setCount(int(i), state().lines[i].count + 1);
        co_return;
    }
    // Another add of the product may list it while this one reads it: then one more label.
    QList<LabelRequest> one;
    one.append(LabelRequest{productId, 1});
    co_await addAll(std::move(one));
}

QCoro::Task<> LabelCubit::addAll(QList<LabelRequest> requests) {
    auto alive = lifeGuard();
    // A category may hold thousands of products: counted by id, not by a search per product.
    QStringList ids;
    QHash<QString, int> counts;
    for (const LabelRequest& request : requests) {
        const auto known = counts.constFind(request.productId);
        if (known == counts.constEnd()) ids << request.productId;
        counts[request.productId] += request.count;
    }
    if (ids.isEmpty()) co_return;
    auto reading = settled(datasource_->items(ids));
    const ApiResult<std::vector<LabelItem>> result = co_await reading;
    if (!*alive) co_return;
    LabelState next = state();
    if (result.isFailure()) {
        next.failed = LabelState::Failed::reading;
        next.error = result.error().message;
        emit(next);
        co_return;
    }
    next.error.clear();
    next.failed = LabelState::Failed::none;
    QHash<QString, std::size_t> listed;
    for (std::size_t i = 0; i < next.lines.size(); ++i) listed.insert(next.lines[i].item.productId, i);
    for (const LabelItem& item : result.data()) {
        const int count = counts.value(item.productId);
        const auto at = listed.constFind(item.productId);
        if (at == listed.constEnd()) {
            listed.insert(item.productId, next.lines.size());
            next.lines.push_back({item, std::clamp(count, 0, kMostPerProduct)});
        } else {
            LabelLine& line = next.lines[*at];
            line.count = std::clamp(line.count + count, 0, kMostPerProduct);
        }
    }
    next.status = LabelState::Status::ready;
    emit(next);
}

void LabelCubit::setCount(int line, int count) {
    if (line < 0 || line >= int(state().lines.size())) return;
    LabelState next = state();
    next.lines[std::size_t(line)].count = std::clamp(count, 0, kMostPerProduct);
    if (next.lines[std::size_t(line)].count == state().lines[std::size_t(line)].count) return;
    emit(next);
}

void LabelCubit::setAllCounts(int count) {
    LabelState next = state();
    for (LabelLine& line : next.lines) line.count = std::clamp(count, 0, kMostPerProduct);
    emit(next);
}

void LabelCubit::remove(int line) {
    if (line < 0 || line >= int(state().lines.size())) return;
    LabelState next = state();
    next.lines.erase(next.lines.begin() + line);
    emit(next);
}

QCoro::Task<> LabelCubit::giveInStoreCodes() {
    auto alive = lifeGuard();
    if (state().givingCodes || state().withoutCode() == 0) co_return;
    QStringList ids;
    for (const LabelLine& line : state().lines)
        if (line.item.code.isEmpty()) ids << line.item.productId;
    LabelState giving = state();
    giving.givingCodes = true;
    giving.error.clear();
    giving.failed = LabelState::Failed::none;
    giving.codesGiven = 0;
    emit(giving);
    auto writing = settled(datasource_->giveInStoreCodes(ids));
    const ApiResult<QHash<QString, QString>> result = co_await writing;
    if (!*alive) co_return;
    LabelState next = state();
    next.givingCodes = false;
    if (result.isFailure()) {
        next.failed = LabelState::Failed::givingCodes;
        next.error = result.error().message;
        emit(next);
        co_return;
    }
    for (LabelLine& line : next.lines) {
        const auto it = result.data().constFind(line.item.productId);
        if (it != result.data().constEnd()) line.item.code = *it;
    }
    next.codesGiven = int(result.data().size());
    emit(next);
}

}  // namespace labels
