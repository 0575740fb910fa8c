#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/domain/entities/characteristic_option.h"
#include "features/characteristics/domain/entities/characteristics_sort.h"
#include "features/characteristics/domain/entities/characteristics_stats.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace characteristics {

enum class CharacteristicsStatus { initial, loading, loaded, empty, error };

// The library shows this many characteristics per page.
inline constexpr int kLibraryPageSize = 12;

// 1 for an empty library, else the pages needed for `totalItems`.
inline int libraryTotalPages(int totalItems) {
    return totalItems <= 0 ? 1 : (totalItems + kLibraryPageSize - 1) / kLibraryPageSize;
}

// The library screen's state; compares by value.
struct CharacteristicsState {
    CharacteristicsStatus status = CharacteristicsStatus::initial;
    QList<Characteristic> library;
    QList<CharacteristicOption> currentOptions;
    CharacteristicsStats stats;
    QString searchQuery;
    std::optional<CharacteristicType> typeFilter;
    std::optional<bool> activeFilter;
    std::optional<qint64> categoryIdFilter;
    CharacteristicsSort sort = CharacteristicsSort::manual;
    QStringList selectedIds;  // insertion order kept, no duplicates
    std::optional<QString> errorMessage;
    int currentPage = 1;
    int totalItems = 0;
    QList<Characteristic> similarCharacteristics;
    bool isCheckingSimilar = false;

    bool hasSelection() const { return !selectedIds.isEmpty(); }
    bool hasActiveFilters() const { return !searchQuery.isEmpty() || typeFilter || activeFilter || categoryIdFilter; }
    int totalPages() const { return libraryTotalPages(totalItems); }

    // Fields to change; an absent one keeps its value, except errorMessage, which is
    // none unless given, so only an error state carries an error text.
    struct Changes {
        std::optional<CharacteristicsStatus> status = std::nullopt;
        std::optional<QList<Characteristic>> library = std::nullopt;
        std::optional<QList<CharacteristicOption>> currentOptions = std::nullopt;
        std::optional<CharacteristicsStats> stats = std::nullopt;
        std::optional<QString> searchQuery = std::nullopt;
        std::optional<CharacteristicType> typeFilter = std::nullopt;
        std::optional<bool> activeFilter = std::nullopt;
        std::optional<qint64> categoryIdFilter = std::nullopt;
        std::optional<QStringList> selectedIds = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt;
        std::optional<int> currentPage = std::nullopt;
        std::optional<int> totalItems = std::nullopt;
        std::optional<QList<Characteristic>> similarCharacteristics = std::nullopt;
        std::optional<bool> isCheckingSimilar = std::nullopt;
        bool clearTypeFilter = false;
        bool clearActiveFilter = false;
        bool clearCategoryFilter = false;
        bool clearSimilarCharacteristics = false;
    };
    CharacteristicsState copyWith(const Changes& changes) const;

    bool operator==(const CharacteristicsState&) const = default;
};

}  // namespace characteristics
