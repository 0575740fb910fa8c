#pragma once

#include "core/widgets/search_select_dropdown.h"
#include "features/product/domain/entities/product_ref.h"

#include <memory>

// References are compared by identity, so the picker holds them by shared pointer: a
// reference built anew for the same product is another reference.
using ProductRefHandle = std::shared_ptr<const ProductRef>;

// A search-select field over product references: found by any part of the name or the
// SKU, in any letter case.
class ProductDropdown : public SearchSelectDropdown<ProductRefHandle> {
    Q_OBJECT
public:
    ProductDropdown(std::optional<ProductRefHandle> value, std::vector<ProductRefHandle> products,
                    std::function<void(const std::optional<ProductRefHandle>&)> onChanged, QWidget* parent = nullptr);

    static Options optionsFor(std::optional<ProductRefHandle> value, std::vector<ProductRefHandle> products,
                              std::function<void(const std::optional<ProductRefHandle>&)> onChanged);
};
