/*
 * Declares the repository implementation that puts a shared local datasource behind the
 * CharacteristicsRepository interface. Callers work through the interface and await the returned
 * tasks, while this class holds a single member, the datasource. Turning a statistics row into an
 * entity is split off as a static function, so it can be used without a datasource or an instance.
 */
#pragma once

#include "features/characteristics/domain/repositories/characteristics_repository.h"

#include <QVariantMap>

#include <memory>

// A forward declaration is enough here, since a shared_ptr member may point to an incomplete type;
// code that calls the datasource needs its full definition.
class CharacteristicsLocalDatasource;

class CharacteristicsRepositoryImpl : public CharacteristicsRepository {
public:
    explicit CharacteristicsRepositoryImpl(std::shared_ptr<CharacteristicsLocalDatasource> datasource);

    // The overrides repeat no default arguments. Defaults follow the static type of the call, so
    // calling through this class means passing each filter and the sort, while calling through the
    // interface allows leaving them out.
    QCoro::Task<QList<Characteristic>> getLibraryCharacteristics(int page, int pageSize, QString search,
                                                                 std::optional<CharacteristicType> typeFilter,
                                                                 std::optional<bool> activeFilter,
                                                                 std::optional<qint64> categoryIdFilter,
                                                                 CharacteristicsSort sort) override;
    QCoro::Task<int> getLibraryCharacteristicsCount(QString search, std::optional<CharacteristicType> typeFilter,
                                                    std::optional<bool> activeFilter,
                                                    std::optional<qint64> categoryIdFilter) override;
    QCoro::Task<CharacteristicsStats> getCharacteristicsStats() override;
    QCoro::Task<> saveCharacteristic(Characteristic characteristic) override;
    QCoro::Task<> deleteCharacteristic(QString id) override;
    QCoro::Task<> archiveCharacteristics(QStringList ids) override;
    QCoro::Task<QList<CharacteristicOption>> getCharacteristicOptions(QString characteristicId) override;
    QCoro::Task<> saveCharacteristicOption(CharacteristicOption option) override;
    QCoro::Task<> archiveCharacteristicOption(QString id) override;
    QCoro::Task<QList<Characteristic>> getAssignedCharacteristics(QString categoryId) override;
    QCoro::Task<> syncCharacteristicCategories(QString characteristicId, QList<qint64> categoryIds) override;

    // Reads the statistics map by name. Throws std::runtime_error for a value of the wrong kind.
    static CharacteristicsStats statsFromMap(const QVariantMap& map);

private:
    std::shared_ptr<CharacteristicsLocalDatasource> datasource_;
};
