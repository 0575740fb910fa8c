#pragma once

#include "core/state/cubit.h"
#include "features/suppliers/presentation/cubit/suppliers_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class SupplierLocalDatasource;

// The supplier directory of one view: the list, the search, the selection and the form
// requests. Writes answer whether the database took them; refusals land in errorMessage.
class SuppliersCubit : public Cubit<SuppliersState> {
public:
    explicit SuppliersCubit(std::shared_ptr<SupplierLocalDatasource> datasource);

    // The one way views get a holder: over the registry's data source, already loading.
    static std::shared_ptr<SuppliersCubit> create();

    QCoro::Task<> loadSuppliers();
    QCoro::Task<bool> addSupplier(SupplierModel supplier);
    QCoro::Task<bool> updateSupplier(SupplierModel supplier);
    QCoro::Task<bool> deleteSupplier(QString id);
    void search(const QString& text);
    void clearSearch();
    void openAddForm();
    void openEditForm(const SupplierModel& supplier);
    void closeForm();
    void selectSupplier(const SupplierModel& supplier);
    void clearSelection();

    // The search text, lower-cased and trimmed, is in the name, e-mail, phone or address.
    static bool matches(const SupplierModel& supplier, const QString& query);

private:
    bool isDuplicate(const SupplierModel& supplier, const std::optional<QString>& excludeId) const;
    QString duplicateMessage(const SupplierModel& supplier, const std::optional<QString>& excludeId) const;
    SuppliersState updated(const QList<SupplierModel>& list) const;
    QList<SupplierModel> filtered(const QList<SupplierModel>& list, const QString& query) const;

    std::shared_ptr<SupplierLocalDatasource> datasource_;
};
