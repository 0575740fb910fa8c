/*
 * Defines the asynchronous interface through which characteristics, their options and their
 * category links are read and written. Each operation returns a QCoro task, so results and
 * exceptions reach the caller when it awaits. Arguments are taken by value, which lets an
 * implementing coroutine keep its own copies across suspensions.
 */
#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/domain/entities/characteristic_option.h"
#include "features/characteristics/domain/entities/characteristics_sort.h"
#include "features/characteristics/domain/entities/characteristics_stats.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The store of characteristics. Unlike most repositories it answers plain values: a
// failure is logged and then rethrown to the caller unchanged.
class CharacteristicsRepository {
public:
    // Virtual so that deleting through an interface pointer also runs the implementation's
    // destructor.
    virtual ~CharacteristicsRepository() = default;

    // Callers in the cubit count pages from 1. A filter left at nullopt does not restrict the
    // result.
    virtual QCoro::Task<QList<Characteristic>> getLibraryCharacteristics(
        int page, int pageSize, QString search, std::optional<CharacteristicType> typeFilter = std::nullopt,
        std::optional<bool> activeFilter = std::nullopt, std::optional<qint64> categoryIdFilter = std::nullopt,
        CharacteristicsSort sort = CharacteristicsSort::manual) = 0;
    // Has to apply the same search and filters as getLibraryCharacteristics: loadForExport uses
    // this count as the page size to get all rows in one read.
    virtual QCoro::Task<int> getLibraryCharacteristicsCount(QString search,
                                                            std::optional<CharacteristicType> typeFilter = std::nullopt,
                                                            std::optional<bool> activeFilter = std::nullopt,
                                                            std::optional<qint64> categoryIdFilter = std::nullopt) = 0;
    // Takes no filters, so the figures are not tied to the current search.
    virtual QCoro::Task<CharacteristicsStats> getCharacteristicsStats() = 0;
    virtual QCoro::Task<> saveCharacteristic(Characteristic characteristic) = 0;
    virtual QCoro::Task<> deleteCharacteristic(QString id) = 0;
    virtual QCoro::Task<> archiveCharacteristics(QStringList ids) = 0;
    virtual QCoro::Task<QList<CharacteristicOption>> getCharacteristicOptions(QString characteristicId) = 0;
    virtual QCoro::Task<> saveCharacteristicOption(CharacteristicOption option) = 0;
    // Takes just the option's id, so a caller that wants to reload the list afterwards must still
    // know the characteristic it belongs to.
    virtual QCoro::Task<> archiveCharacteristicOption(QString id) = 0;
    // categoryId as decimal text; active characteristics in the link's display order.
    virtual QCoro::Task<QList<Characteristic>> getAssignedCharacteristics(QString categoryId) = 0;
    virtual QCoro::Task<> syncCharacteristicCategories(QString characteristicId, QList<qint64> categoryIds) = 0;
};
