#include "features/suppliers/presentation/cubit/suppliers_cubit.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/state/settled.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"

#include <QCoro/QCoroFuture>

namespace {

bool sameList(const QList<SupplierModel>& a, const QList<SupplierModel>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i].sameValues(b[i])) return false;
    return true;
}

}  // namespace

bool SuppliersState::operator==(const SuppliersState& other) const {
    const bool sameSelection = selectedSupplier.has_value() == other.selectedSupplier.has_value() &&
                               (!selectedSupplier || selectedSupplier->sameValues(*other.selectedSupplier));
    return status == other.status && sameList(suppliers, other.suppliers) &&
           sameList(filteredSuppliers, other.filteredSuppliers) && searchQuery == other.searchQuery &&
           errorMessage == other.errorMessage && sameSelection && isFormOpen == other.isFormOpen &&
           isEditMode == other.isEditMode;
}

SuppliersCubit::SuppliersCubit(std::shared_ptr<SupplierLocalDatasource> datasource)
    : Cubit(SuppliersState{}), datasource_(std::move(datasource)) {}

std::shared_ptr<SuppliersCubit> SuppliersCubit::create() {
    auto cubit = std::make_shared<SuppliersCubit>(serviceLocator().get<SupplierLocalDatasource>());
    cubit->loadSuppliers();
    return cubit;
}

bool SuppliersCubit::matches(const SupplierModel& supplier, const QString& query) {
    const QString needle = query.toLower().trimmed();
    if (needle.isEmpty()) return true;
    return supplier.companyName.toLower().contains(needle) || supplier.email.toLower().contains(needle) ||
           supplier.phone.contains(needle) || supplier.address.toLower().contains(needle);
}

QList<SupplierModel> SuppliersCubit::filtered(const QList<SupplierModel>& list, const QString& query) const {
    if (query.toLower().trimmed().isEmpty()) return list;
    QList<SupplierModel> out;
    for (const SupplierModel& supplier : list)
        if (matches(supplier, query)) out.append(supplier);
    return out;
}

SuppliersState SuppliersCubit::updated(const QList<SupplierModel>& list) const {
    return state().copyWith(SuppliersStatus::success, list, filtered(list, state().searchQuery));
}

bool SuppliersCubit::isDuplicate(const SupplierModel& supplier, const std::optional<QString>& excludeId) const {
    const QString email = supplier.email.trimmed().toLower();
    const QString phone = supplier.phone.trimmed();
    for (const SupplierModel& other : state().suppliers) {
        if (excludeId && other.id == *excludeId) continue;
        if ((!email.isEmpty() && other.email.trimmed().toLower() == email) ||
            (!phone.isEmpty() && other.phone.trimmed() == phone))
            return true;
    }
    return false;
}

QString SuppliersCubit::duplicateMessage(const SupplierModel& supplier, const std::optional<QString>& excludeId) const {
    const QString email = supplier.email.trimmed().toLower();
    for (const SupplierModel& other : state().suppliers) {
        if (excludeId && other.id == *excludeId) continue;
        if (!email.isEmpty() && other.email.trimmed().toLower() == email) return trKey("suppliers.duplicateEmail");
    }
    return trKey("suppliers.duplicatePhone");
}

QCoro::Task<> SuppliersCubit::loadSuppliers() {
    auto alive = lifeGuard();
    emitIfChanged(state().copyWith(SuppliersStatus::loading, {}, {}, {}, {}, {}, {}, {}, true));
    auto pending = settled(datasource_->getSuppliers());
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emitIfChanged(state().copyWith(SuppliersStatus::success, result.data(), result.data()));
    } else {
        emitIfChanged(state().copyWith(SuppliersStatus::failure, {}, {}, {}, result.error().message));
    }
}

QCoro::Task<bool> SuppliersCubit::addSupplier(SupplierModel supplier) {
    auto alive = lifeGuard();
    if (isDuplicate(supplier, std::nullopt)) {
        emitIfChanged(state().copyWith({}, {}, {}, {}, duplicateMessage(supplier, std::nullopt)));
        co_return false;
    }
    auto pending = settled(datasource_->addSupplier(supplier));
    const auto result = co_await pending;
    if (!*alive) co_return result.isSuccess();
    if (!result.isSuccess()) {
        emitIfChanged(state().copyWith({}, {}, {}, {}, result.error().message));
        co_return false;
    }
    QList<SupplierModel> list{supplier};
    list.append(state().suppliers);
    emitIfChanged(updated(list));
    closeForm();
    co_return true;
}

QCoro::Task<bool> SuppliersCubit::updateSupplier(SupplierModel supplier) {
    auto alive = lifeGuard();
    if (isDuplicate(supplier, supplier.id)) {
        emitIfChanged(state().copyWith({}, {}, {}, {}, duplicateMessage(supplier, supplier.id)));
        co_return false;
    }
    auto pending = settled(datasource_->updateSupplier(supplier));
    const auto result = co_await pending;
    if (!*alive) co_return result.isSuccess();
    if (!result.isSuccess()) {
        emitIfChanged(state().copyWith({}, {}, {}, {}, result.error().message));
        co_return false;
    }
    QList<SupplierModel> list = state().suppliers;
    for (SupplierModel& existing : list)
        if (existing.id == supplier.id) existing = supplier;
    SuppliersState next = updated(list);
    if (next.selectedSupplier && next.selectedSupplier->id == supplier.id) next.selectedSupplier = supplier;
    emitIfChanged(std::move(next));
    closeForm();
    co_return true;
}

QCoro::Task<bool> SuppliersCubit::deleteSupplier(QString id) {
    auto alive = lifeGuard();
    auto pending = settled(datasource_->deleteSupplier(id));
    const auto result = co_await pending;
    if (!*alive) co_return result.isSuccess();
    if (!result.isSuccess()) {
        emitIfChanged(state().copyWith({}, {}, {}, {}, result.error().message));
        co_return false;
    }
    QList<SupplierModel> list;
    for (const SupplierModel& supplier : state().suppliers)
        if (supplier.id != id) list.append(supplier);
    emitIfChanged(updated(list));
    if (state().selectedSupplier && state().selectedSupplier->id == id) clearSelection();
    co_return true;
}

void SuppliersCubit::search(const QString& text) {
    emitIfChanged(state().copyWith({}, {}, filtered(state().suppliers, text), text));
}

void SuppliersCubit::clearSearch() { emitIfChanged(state().copyWith({}, {}, state().suppliers, QString())); }

void SuppliersCubit::openAddForm() {
    emitIfChanged(state().copyWith({}, {}, {}, {}, {}, {}, true, false, false, true));
}

void SuppliersCubit::openEditForm(const SupplierModel& supplier) {
    emitIfChanged(state().copyWith({}, {}, {}, {}, {}, supplier, true, true));
}

void SuppliersCubit::closeForm() { emitIfChanged(state().copyWith({}, {}, {}, {}, {}, {}, false, false)); }

void SuppliersCubit::selectSupplier(const SupplierModel& supplier) {
    emitIfChanged(state().copyWith({}, {}, {}, {}, {}, supplier));
}

void SuppliersCubit::clearSelection() { emitIfChanged(state().copyWith({}, {}, {}, {}, {}, {}, {}, {}, false, true)); }
