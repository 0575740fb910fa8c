#pragma once

// Where the product forms stand with the characteristics of the chosen category. A save
// sends the characteristics and values it holds, and the data layer deletes stored
// values of characteristics missing from them, so a save needs them loaded.
enum class CharacteristicsLoad { none, loading, loaded, failed };
