#include "core/utils/stored_numbers.h"

#include "core/utils/typed_number_limit.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace StoredNumbers {

void requireFinite(double value, const char* column) {
    if (!std::isfinite(value)) throw std::invalid_argument(std::string(column) + " is not a finite number.");
}

void requireFinite(const nlohmann::ordered_json& row) {
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it->is_number_float()) requireFinite(it->get<double>(), it.key().c_str());
}

void requireTyped(const nlohmann::ordered_json& row, std::initializer_list<const char*> columns,
                  std::initializer_list<const char*> nonNegative) {
    const auto check = [&row](const char* column, bool allowNegative) {
        const auto it = row.find(column);
        if (it == row.end() || !it->is_number()) return;
        const double value = it->get<double>();
        requireFinite(value, column);
        if (std::abs(value) >= kTypedNumberLimit || (!allowNegative && value < 0))
            throw std::invalid_argument(std::string(column) + " is out of range.");
    };
    for (const char* column : columns) check(column, true);
    for (const char* column : nonNegative) check(column, false);
}

}  // namespace StoredNumbers
