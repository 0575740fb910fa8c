#pragma once

#include "core/state/cubit.h"
#include "features/characteristics/presentation/cubit/characteristics_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CharacteristicsRepository;

namespace characteristics {

// A characteristic as the library's export writes it: with its active option values.
struct ExportedCharacteristic {
    Characteristic characteristic;
    QStringList options;
};

// Scores how alike two characteristic names are, from 0 to 1.
class CharacteristicSimilarity {
public:
    static constexpr double kThreshold = 0.72;
    static double score(const QString& query, const QString& candidate);
    static bool isSimilar(const QString& query, const QString& candidate) {
        return score(query, candidate) >= kThreshold;
    }
    // Levenshtein distance over UTF-16 code units.
    static int distance(const QString& a, const QString& b);
};

// The state holder of the characteristics library and of the dialogs opened from it.
// The saves that a dialog waits for answer none on success or the failure's text.
class CharacteristicsCubit : public Cubit<CharacteristicsState> {
public:
    explicit CharacteristicsCubit(std::shared_ptr<CharacteristicsRepository> repository, QObject* parent = nullptr);

    QCoro::Task<> loadLibrary();

    void goToPage(int page);
    void nextPage();
    void prevPage();
    void search(const QString& text);
    void filterByType(std::optional<CharacteristicType> type);
    void filterByActive(std::optional<bool> active);
    void filterByCategory(std::optional<qint64> categoryId);
    void resetFilters();

    void toggleSelection(const QString& id);
    void selectAll();
    void clearSelection();

    // Every characteristic the filters select, over all pages, or with selectedOnly the
    // selected ones whatever the filters; ordered by name. Throws the repository's failure.
    QCoro::Task<QList<ExportedCharacteristic>> loadForExport(bool selectedOnly);

    QCoro::Task<> bulkArchive();
    QCoro::Task<> deleteCharacteristic(QString id);
    QCoro::Task<std::optional<QString>> saveCharacteristic(Characteristic characteristic);
    QCoro::Task<> loadOptions(QString characteristicId);
    QCoro::Task<std::optional<QString>> saveOption(CharacteristicOption option);
    QCoro::Task<> archiveOption(CharacteristicOption option);
    QCoro::Task<std::optional<QString>> syncCharacteristicCategories(QString characteristicId,
                                                                     QList<qint64> categoryIds);

    QCoro::Task<> checkForSimilarCharacteristics(QString name, std::optional<QString> excludeId);
    void clearSimilarCharacteristics();

private:
    QCoro::Task<> _refreshLibrary();
    // One page of the library and its count; `withStats` asks for the figures too, all at
    // once. Without them the count follows the filters as they stand when the page is in.
    QCoro::Task<> fetchLibrary(bool withStats);
    QCoro::Task<> reloadOptionsAndLibrary(QString characteristicId);
    void publish(const CharacteristicsState::Changes& changes) { emitIfChanged(state().copyWith(changes)); }

    std::shared_ptr<CharacteristicsRepository> repository_;
};

}  // namespace characteristics
