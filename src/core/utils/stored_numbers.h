#pragma once

#include <nlohmann/json_fwd.hpp>

// The data layer's last check before a write. SQLite stores NaN as NULL and infinity as a
// REAL that poisons every sum it enters, so neither may reach a row.
namespace StoredNumbers {

// Throws std::invalid_argument "<column> is not a finite number." for NaN or infinity.
void requireFinite(double value, const char* column);
// The same for every number of a row map, named by its key.
void requireFinite(const nlohmann::ordered_json& row);

}  // namespace StoredNumbers
