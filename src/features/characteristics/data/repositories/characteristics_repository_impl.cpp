#include "features/characteristics/data/repositories/characteristics_repository_impl.h"

#include "core/logger/debug_logger.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource.h"

#include <stdexcept>

namespace {

// C++ exceptions carry no stack trace; the line break keeps the layout of the log entry.
void logFailure(const char* operation, const char* error) {
    DebugLogger::log(QStringLiteral("CharacteristicsRepositoryImpl.") + QLatin1String(operation) +
                     QStringLiteral(" failed: ") + QString::fromUtf8(error) + QLatin1Char('\n'));
}

#define AMBREL_LOG_AND_RETHROW(operation)       \
    catch (const std::exception& e) {           \
        logFailure(operation, e.what());        \
        throw;                                  \
    }                                           \
    catch (...) {                               \
        logFailure(operation, "unknown error"); \
        throw;                                  \
    }

std::optional<QString> typeValue(const std::optional<CharacteristicType>& type) {
    if (!type) return std::nullopt;
    return characteristicTypeValue(*type);
}

QList<Characteristic> toDomain(const QList<CharacteristicDto>& rows) {
    QList<Characteristic> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.append(row.toDomain());
    return result;
}

int countOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    if (!v.isValid() || v.isNull()) return 0;
    const int id = v.typeId();
    if (id != QMetaType::LongLong && id != QMetaType::Int)
        throw std::runtime_error(std::string("Statistic \"") + key + "\" is not an integer");
    return static_cast<int>(v.toLongLong());
}

}  // namespace

CharacteristicsRepositoryImpl::CharacteristicsRepositoryImpl(std::shared_ptr<CharacteristicsLocalDatasource> datasource)
    : datasource_(std::move(datasource)) {}

CharacteristicsStats CharacteristicsRepositoryImpl::statsFromMap(const QVariantMap& map) {
    CharacteristicsStats stats;
    stats.totalCharacteristics = countOf(map, "totalCharacteristics");
    stats.activeCharacteristics = countOf(map, "activeCharacteristics");
    stats.archivedCharacteristics = countOf(map, "archivedCharacteristics");
    stats.unusedFieldsCount = countOf(map, "unusedFieldsCount");
    const QVariant average = map.value(QStringLiteral("avgCategoriesPerCharacteristic"));
    if (average.isValid() && !average.isNull()) {
        const int id = average.typeId();
        if (id != QMetaType::Double && id != QMetaType::LongLong && id != QMetaType::Int)
            throw std::runtime_error("Statistic \"avgCategoriesPerCharacteristic\" is not a number");
        stats.avgCategoriesPerCharacteristic = average.toDouble();
    }
    stats.systemCharacteristics = countOf(map, "systemCharacteristics");
    stats.totalOptionsCount = countOf(map, "totalOptionsCount");
    stats.categoriesMissingCharacteristicsCount = countOf(map, "categoriesMissingCharacteristicsCount");
    const QVariant name = map.value(QStringLiteral("mostUsedCharacteristicName"));
    if (name.isValid() && !name.isNull()) {
        if (name.typeId() != QMetaType::QString)
            throw std::runtime_error("Statistic \"mostUsedCharacteristicName\" is not a text");
        stats.mostUsedCharacteristicName = name.toString();
    }
    stats.mostUsedCharacteristicUsageCount = countOf(map, "mostUsedCharacteristicUsageCount");
    stats.recentlyCreatedCount = countOf(map, "recentlyCreatedCount");
    return stats;
}

QCoro::Task<QList<Characteristic>> CharacteristicsRepositoryImpl::getLibraryCharacteristics(
    int page, int pageSize, QString search, std::optional<CharacteristicType> typeFilter,
    std::optional<bool> activeFilter, std::optional<qint64> categoryIdFilter, CharacteristicsSort sort) {
    auto datasource = datasource_;
    try {
        const auto rows =
            co_await datasource->getLibraryCharacteristics(page, pageSize, search, characteristicsSortName(sort),
                                                           typeValue(typeFilter), activeFilter, categoryIdFilter);
        co_return toDomain(rows);
    }
    AMBREL_LOG_AND_RETHROW("getLibraryCharacteristics")
}

QCoro::Task<int> CharacteristicsRepositoryImpl::getLibraryCharacteristicsCount(
    QString search, std::optional<CharacteristicType> typeFilter, std::optional<bool> activeFilter,
    std::optional<qint64> categoryIdFilter) {
    auto datasource = datasource_;
    try {
        co_return co_await datasource->getLibraryCharacteristicsCount(search, typeValue(typeFilter), activeFilter,
                                                                      categoryIdFilter);
    }
    AMBREL_LOG_AND_RETHROW("getLibraryCharacteristicsCount")
}

QCoro::Task<CharacteristicsStats> CharacteristicsRepositoryImpl::getCharacteristicsStats() {
    auto datasource = datasource_;
    try {
        const QVariantMap map = co_await datasource->getCharacteristicsStats();
        co_return statsFromMap(map);
    }
    AMBREL_LOG_AND_RETHROW("getCharacteristicsStats")
}

QCoro::Task<> CharacteristicsRepositoryImpl::saveCharacteristic(Characteristic characteristic) {
    auto datasource = datasource_;
    try {
        CharacteristicDto dto;
        dto.id = characteristic.id;
        dto.name = characteristic.name;
        dto.internalKey = characteristic.internalKey;
        dto.dataType = characteristicTypeValue(characteristic.type);
        dto.unitId = characteristic.unitId;
        dto.isSystem = 0;
        dto.isActive = characteristic.isActive ? 1 : 0;
        dto.description = std::nullopt;  // the record carries none, so a save clears it
        dto.createdAt = CharacteristicsSql::nowIso();
        dto.updatedAt = CharacteristicsSql::nowIso();
        co_await datasource->saveCharacteristic(dto);
    }
    AMBREL_LOG_AND_RETHROW("saveCharacteristic")
}

QCoro::Task<> CharacteristicsRepositoryImpl::deleteCharacteristic(QString id) {
    auto datasource = datasource_;
    try {
        co_await datasource->deleteCharacteristic(id);
    }
    AMBREL_LOG_AND_RETHROW("deleteCharacteristic")
}

QCoro::Task<> CharacteristicsRepositoryImpl::archiveCharacteristics(QStringList ids) {
    auto datasource = datasource_;
    try {
        co_await datasource->archiveCharacteristics(ids);
    }
    AMBREL_LOG_AND_RETHROW("archiveCharacteristics")
}

QCoro::Task<QList<CharacteristicOption>> CharacteristicsRepositoryImpl::getCharacteristicOptions(
    QString characteristicId) {
    auto datasource = datasource_;
    try {
        const auto rows = co_await datasource->getCharacteristicOptions(characteristicId);
        QList<CharacteristicOption> options;
        options.reserve(rows.size());
        for (const auto& row : rows) options.append(row.toDomain());
        co_return options;
    }
    AMBREL_LOG_AND_RETHROW("getCharacteristicOptions")
}

QCoro::Task<> CharacteristicsRepositoryImpl::saveCharacteristicOption(CharacteristicOption option) {
    auto datasource = datasource_;
    try {
        CharacteristicOptionDto dto{option.id,           option.characteristicId, option.value,
                                    option.displayOrder, option.colorHex,         option.isActive ? 1 : 0};
        co_await datasource->saveCharacteristicOption(dto);
    }
    AMBREL_LOG_AND_RETHROW("saveCharacteristicOption")
}

QCoro::Task<> CharacteristicsRepositoryImpl::archiveCharacteristicOption(QString id) {
    auto datasource = datasource_;
    try {
        co_await datasource->archiveCharacteristicOption(id);
    }
    AMBREL_LOG_AND_RETHROW("archiveCharacteristicOption")
}

QCoro::Task<QList<Characteristic>> CharacteristicsRepositoryImpl::getAssignedCharacteristics(QString categoryId) {
    auto datasource = datasource_;
    try {
        const auto rows = co_await datasource->getAssignedCharacteristics(categoryId);
        co_return toDomain(rows);
    }
    AMBREL_LOG_AND_RETHROW("getAssignedCharacteristics")
}

QCoro::Task<> CharacteristicsRepositoryImpl::syncCharacteristicCategories(QString characteristicId,
                                                                          QList<qint64> categoryIds) {
    auto datasource = datasource_;
    try {
        co_await datasource->syncCharacteristicCategories(characteristicId, categoryIds);
    }
    AMBREL_LOG_AND_RETHROW("syncCharacteristicCategories")
}
