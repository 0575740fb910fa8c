#pragma once

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>

// The data layer's last check before a write. SQLite stores NaN as NULL and infinity as a
// REAL that poisons every sum it enters, so neither may reach a row.
namespace StoredNumbers {

// Throws std::invalid_argument "<column> is not a finite number." for NaN or infinity.
void requireFinite(double value, const char* column);
// The same for every number of a row map, named by its key.
void requireFinite(const nlohmann::ordered_json& row);

// The limits a form puts on what is typed (NumberInput), for the columns named, so a write
// that skips the form stores no more than one through it: each number's magnitude below
// kTypedNumberLimit, and none below 0 in `nonNegative`. Throws std::invalid_argument
// "<column> is out of range." Missing columns are skipped.
void requireTyped(const nlohmann::ordered_json& row, std::initializer_list<const char*> columns,
                  std::initializer_list<const char*> nonNegative);

}  // namespace StoredNumbers
