#pragma once

#include "features/suppliers/data/models/supplier_model.h"

#include <QList>
#include <QString>

#include <optional>

// The supplier directory of one view. Compares by value, suppliers on all their fields.
struct SuppliersState {
    SuppliersStatus status = SuppliersStatus::initial;
    QList<SupplierModel> suppliers{};
    QList<SupplierModel> filteredSuppliers{};
    QString searchQuery{};
    std::optional<QString> errorMessage{};
    std::optional<SupplierModel> selectedSupplier{};
    bool isFormOpen = false;
    bool isEditMode = false;

    // A clear flag empties its field and wins over a value given for it.
    SuppliersState copyWith(std::optional<SuppliersStatus> status = std::nullopt,
                            std::optional<QList<SupplierModel>> suppliers = std::nullopt,
                            std::optional<QList<SupplierModel>> filteredSuppliers = std::nullopt,
                            std::optional<QString> searchQuery = std::nullopt,
                            std::optional<QString> errorMessage = std::nullopt,
                            std::optional<SupplierModel> selectedSupplier = std::nullopt,
                            std::optional<bool> isFormOpen = std::nullopt,
                            std::optional<bool> isEditMode = std::nullopt, bool clearError = false,
                            bool clearSelectedSupplier = false) const {
        SuppliersState next = *this;
        if (status) next.status = *status;
        if (suppliers) next.suppliers = std::move(*suppliers);
        if (filteredSuppliers) next.filteredSuppliers = std::move(*filteredSuppliers);
        if (searchQuery) next.searchQuery = std::move(*searchQuery);
        if (clearError)
            next.errorMessage.reset();
        else if (errorMessage)
            next.errorMessage = std::move(errorMessage);
        if (clearSelectedSupplier)
            next.selectedSupplier.reset();
        else if (selectedSupplier)
            next.selectedSupplier = std::move(selectedSupplier);
        if (isFormOpen) next.isFormOpen = *isFormOpen;
        if (isEditMode) next.isEditMode = *isEditMode;
        return next;
    }

    bool operator==(const SuppliersState& other) const;
};
