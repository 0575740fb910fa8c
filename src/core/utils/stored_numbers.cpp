#include "core/utils/stored_numbers.h"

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

}  // namespace StoredNumbers
