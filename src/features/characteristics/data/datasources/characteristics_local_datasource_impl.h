#pragma once

#include "features/characteristics/data/datasources/characteristics_local_datasource.h"

#include <memory>

class DatabaseService;

class CharacteristicsLocalDatasourceImpl : public CharacteristicsLocalDatasource {
public:
    explicit CharacteristicsLocalDatasourceImpl(std::shared_ptr<DatabaseService> database);

    QCoro::Task<QList<CharacteristicDto>> getLibraryCharacteristics(int page, int pageSize, QString search,
                                                                    QString sort, std::optional<QString> typeFilter,
                                                                    std::optional<bool> activeFilter,
                                                                    std::optional<qint64> categoryIdFilter) override;
    QCoro::Task<int> getLibraryCharacteristicsCount(QString search, std::optional<QString> typeFilter,
                                                    std::optional<bool> activeFilter,
                                                    std::optional<qint64> categoryIdFilter) override;
    QCoro::Task<QVariantMap> getCharacteristicsStats() override;
    QCoro::Task<> deleteCharacteristic(QString id) override;
    QCoro::Task<> archiveCharacteristics(QStringList ids) override;
    QCoro::Task<> saveCharacteristic(CharacteristicDto characteristic) override;
    QCoro::Task<QList<CharacteristicOptionDto>> getCharacteristicOptions(QString characteristicId) override;
    QCoro::Task<> saveCharacteristicOption(CharacteristicOptionDto option) override;
    QCoro::Task<> archiveCharacteristicOption(QString id) override;
    QCoro::Task<QList<CharacteristicDto>> getAssignedCharacteristics(QString categoryId) override;
    QCoro::Task<> syncCharacteristicCategories(QString characteristicId, QList<qint64> desiredCategoryIds) override;

private:
    std::shared_ptr<DatabaseService> database_;
};
