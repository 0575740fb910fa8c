#pragma once

#include "features/characteristics/data/models/characteristic_dto.h"
#include "features/characteristics/data/models/characteristic_option_dto.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// SQL access of the characteristics library. Errors are not caught here: a database or
// row-conversion error fails the returned task with the original exception.
class CharacteristicsLocalDatasource {
public:
    virtual ~CharacteristicsLocalDatasource() = default;

    // page counts from 1; typeFilter is a stored type name.
    virtual QCoro::Task<QList<CharacteristicDto>> getLibraryCharacteristics(int page, int pageSize, QString search,
                                                                            QString sort,
                                                                            std::optional<QString> typeFilter,
                                                                            std::optional<bool> activeFilter,
                                                                            std::optional<qint64> categoryIdFilter) = 0;
    virtual QCoro::Task<int> getLibraryCharacteristicsCount(QString search, std::optional<QString> typeFilter,
                                                            std::optional<bool> activeFilter,
                                                            std::optional<qint64> categoryIdFilter) = 0;
    // Statistic name to value.
    virtual QCoro::Task<QVariantMap> getCharacteristicsStats() = 0;
    // Archives; no row is ever removed.
    virtual QCoro::Task<> deleteCharacteristic(QString id) = 0;
    virtual QCoro::Task<> archiveCharacteristics(QStringList ids) = 0;
    virtual QCoro::Task<> saveCharacteristic(CharacteristicDto characteristic) = 0;
    virtual QCoro::Task<QList<CharacteristicOptionDto>> getCharacteristicOptions(QString characteristicId) = 0;
    virtual QCoro::Task<> saveCharacteristicOption(CharacteristicOptionDto option) = 0;
    virtual QCoro::Task<> archiveCharacteristicOption(QString id) = 0;
    // categoryId as decimal text.
    virtual QCoro::Task<QList<CharacteristicDto>> getAssignedCharacteristics(QString categoryId) = 0;
    // Makes the linked categories equal to desiredCategoryIds (an ordered set).
    virtual QCoro::Task<> syncCharacteristicCategories(QString characteristicId, QList<qint64> desiredCategoryIds) = 0;
};
