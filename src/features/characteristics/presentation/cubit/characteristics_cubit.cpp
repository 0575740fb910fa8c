/*
 * Drives the characteristics library: it reads from the repository, publishes the results as state
 * and ranks names that look alike. The page, search and filter setters first publish the new
 * criteria and then start fetchLibrary, which reads them back from the state, so that order has to
 * stay. Writes go through attempt, which turns an exception into text; a successful write is
 * followed by a reload that includes the statistics. Coroutines that publish after a wait take the
 * life guard and a repository pointer beforehand, because the cubit may be gone when they resume.
 */
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"

#include "core/logger/debug_logger.h"
#include "features/characteristics/domain/repositories/characteristics_repository.h"

#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <vector>

namespace characteristics {

namespace {

// C++ exceptions carry no stack trace; the line break keeps the layout of the log entry.
void logFailure(const char* operation, const QString& error) {
    DebugLogger::log(QStringLiteral("CharacteristicsCubit.") + QLatin1String(operation) + QStringLiteral(" failed: ") +
                     error + QLatin1Char('\n'));
}

// The pointer must not be null, since rethrowing a null exception_ptr is undefined; callers test
// it first. Rethrowing is how the stored exception's type is recovered.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Runs one repository write; answers the failure's text, logged under `operation`, or none.
template <typename Call>
QCoro::Task<std::optional<QString>> attempt(const char* operation, Call call) {
    std::exception_ptr failure;
    try {
        // The call is made inside the try, so an exception thrown before a task is even returned
        // is handled like one raised while waiting.
        auto writing = call();
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return std::nullopt;
    const QString error = errorText(failure);
    logFailure(operation, error);
    co_return error;
}

// Makes the comparison ignore case and outer blanks; blanks between words stay.
QString normalized(const QString& text) { return text.trimmed().toLower(); }

// Similarity from 0 to 1: the edit distance relative to the longer text. "color" and "colour"
// differ by one insertion over 6 characters, giving 1 - 1/6, about 0.83. Two empty texts count as
// equal, which also avoids dividing by zero.
double ratio(const QString& a, const QString& b) {
    const int longest = std::max(a.size(), b.size());
    if (longest == 0) return 1.0;
    return 1.0 - double(CharacteristicSimilarity::distance(a, b)) / double(longest);
}

}  // namespace

// Levenshtein distance with two rows instead of the full table, so memory grows with the length of
// b alone. Comparison is by UTF-16 code unit and case-sensitive; score lowers the case beforehand.
int CharacteristicSimilarity::distance(const QString& a, const QString& b) {
    if (a.isEmpty()) return int(b.size());
    if (b.isEmpty()) return int(a.size());
    std::vector<int> previous(b.size() + 1);
    std::vector<int> current(b.size() + 1);
    // Row zero: turning an empty prefix of a into the first j characters of b takes j insertions.
    for (qsizetype j = 0; j <= b.size(); ++j) previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Column zero: turning i characters into nothing takes i deletions.
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The cheapest of a deletion, an insertion, and a substitution that costs nothing when
            // the characters match.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
        }
        // The finished row becomes the previous one, which is why the result is read from previous
        // after the loop.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// Takes the best of several comparisons. For "colr" against "main color" the whole texts give 1 -
// 6/10 = 0.4, but the word "color" gives 1 - 1/5 = 0.8, so the score is 0.8.
double CharacteristicSimilarity::score(const QString& query, const QString& candidate) {
    const QString a = normalized(query);
    const QString b = normalized(candidate);
    // Must come before the containment test, because every string contains the empty one and a
    // blank name would score 0.9.
    if (a.isEmpty() || b.isEmpty()) return 0.0;
    if (a == b) return 1.0;
    if (b.contains(a) || a.contains(b)) return 0.9;
    double best = ratio(a, b);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Only the candidate is split; a query of several words is compared as a whole with each word.
    for (const QString& word : b.split(blanks, Qt::SkipEmptyParts)) best = std::max(best, ratio(a, word));
    return best;
}

CharacteristicsCubit::CharacteristicsCubit(std::shared_ptr<CharacteristicsRepository> repository, QObject* parent)
    : Cubit(CharacteristicsState{}, parent), repository_(std::move(repository)) {}

QCoro::Task<> CharacteristicsCubit::loadLibrary() {
    auto loading = fetchLibrary(true);
    co_await loading;
}

// Reads the rows to export without publishing any state. With selectedOnly the search and filters
// are dropped, so selected rows hidden by the current filter are still found.
QCoro::Task<QList<ExportedCharacteristic>> CharacteristicsCubit::loadForExport(bool selectedOnly) {
    // Only copies are used past the first wait, so a closed holder does not matter.
    auto repository = repository_;
    const CharacteristicsState query = state();
    const QString search = selectedOnly ? QString() : query.searchQuery;
    const auto type = selectedOnly ? std::nullopt : query.typeFilter;
    const auto active = selectedOnly ? std::nullopt : query.activeFilter;
    const auto category = selectedOnly ? std::nullopt : query.categoryIdFilter;
    // The count becomes the page size below: with 120 matches, page 1 of size 120 holds them all.
    auto counting = repository->getLibraryCharacteristicsCount(search, type, active, category);
    const int total = co_await counting;
    QList<ExportedCharacteristic> rows;
    if (total <= 0) co_return rows;
    auto loading = repository->getLibraryCharacteristics(1, total, search, type, active, category, query.sort);
    const QList<Characteristic> all = co_await loading;
    for (const Characteristic& c : all) {
        // The selection is applied here in memory, against the ids as they stood when the export
        // began.
        if (selectedOnly && !query.selectedIds.contains(c.id)) continue;
        ExportedCharacteristic row{c, {}};
        // Saves a query for types without option lists and for characteristics that have no
        // options.
        if (characteristicTypeHasOptions(c.type) && c.optionsCount > 0) {
            auto reading = repository->getCharacteristicOptions(c.id);
            const QList<CharacteristicOption> options = co_await reading;
            for (const CharacteristicOption& option : options) row.options << option.value;
        }
        rows.append(std::move(row));
    }
    co_return rows;
}

// Reloads the page and count but not the statistics, for changes that alter the view and not the
// data.
QCoro::Task<> CharacteristicsCubit::_refreshLibrary() {
    auto loading = fetchLibrary(false);
    co_await loading;
}

// Shared by loadLibrary and _refreshLibrary. It publishes loading, then exactly one of error,
// empty or loaded, unless the cubit has gone in the meantime.
QCoro::Task<> CharacteristicsCubit::fetchLibrary(bool withStats) {
    auto alive = lifeGuard();
    auto repository = repository_;
    publish({.status = CharacteristicsStatus::loading});
    // A copy, so the page request and the later error or result handling do not depend on state
    // that may change during the waits.
    const CharacteristicsState query = state();
    std::exception_ptr failure;
    QList<Characteristic> page;
    int total = 0;
    std::optional<CharacteristicsStats> stats;
    try {
        auto pageTask = repository->getLibraryCharacteristics(query.currentPage, kLibraryPageSize, query.searchQuery,
                                                              query.typeFilter, query.activeFilter,
                                                              query.categoryIdFilter, query.sort);
        if (withStats) {
            // all three start before the first wait
            auto countTask = repository->getLibraryCharacteristicsCount(query.searchQuery, query.typeFilter,
                                                                        query.activeFilter, query.categoryIdFilter);
            auto statsTask = repository->getCharacteristicsStats();
            page = co_await pageTask;
            total = co_await countTask;
            stats = co_await statsTask;
        } else {
            page = co_await pageTask;
            // state() belongs to the cubit and may be read only while it is alive. If it is gone,
            // the count is skipped and the check below ends the coroutine.
            if (*alive) {
                // the filters as they stand now, which a later change may have moved
                const CharacteristicsState now = state();
                auto countTask = repository->getLibraryCharacteristicsCount(now.searchQuery, now.typeFilter,
                                                                            now.activeFilter, now.categoryIdFilter);
                total = co_await countTask;
            }
        }
    } catch (...) {
        // The exception is carried out of the handler, since co_await is not allowed inside a
        // catch block and the outcome is handled in one place below.
        failure = std::current_exception();
    }
    if (failure) {
        const QString error = errorText(failure);
        logFailure(withStats ? "loadLibrary" : "_refreshLibrary", error);
        // The failure is logged even when the cubit is gone; just the publishing is skipped.
        if (!*alive) co_return;
        publish({.status = CharacteristicsStatus::error, .errorMessage = error});
        co_return;
    }
    if (!*alive) co_return;
    // Empty or loaded is decided by the rows of this page, not by the total. After a refresh stats
    // is unset, as it was not requested.
    publish({.status = page.isEmpty() ? CharacteristicsStatus::empty : CharacteristicsStatus::loaded,
             .library = page,
             .stats = stats,
             .totalItems = total});
}

// The page is passed on as given; nextPage and prevPage do the range checks. The returned task is
// dropped on purpose to the extent that a QCoro task starts at once and runs on without its
// handle, and fetchLibrary reports repository failures through the state.
void CharacteristicsCubit::goToPage(int page) {
    publish({.currentPage = page});
    _refreshLibrary();
}

void CharacteristicsCubit::nextPage() {
    if (state().currentPage < state().totalPages()) goToPage(state().currentPage + 1);
}

void CharacteristicsCubit::prevPage() {
    if (state().currentPage > 1) goToPage(state().currentPage - 1);
}

// Returns to page 1, because the new result may have fewer pages than the one on show. The filters
// do the same.
void CharacteristicsCubit::search(const QString& text) {
    publish({.searchQuery = text, .currentPage = 1});
    _refreshLibrary();
}

void CharacteristicsCubit::filterByType(std::optional<CharacteristicType> type) {
    // An unset optional in the change set cannot by itself say "remove the filter", so the clear
    // flag is raised exactly when no type is given.
    publish({.typeFilter = type, .currentPage = 1, .clearTypeFilter = !type.has_value()});
    _refreshLibrary();
}

void CharacteristicsCubit::filterByActive(std::optional<bool> active) {
    publish({.activeFilter = active, .currentPage = 1, .clearActiveFilter = !active.has_value()});
    _refreshLibrary();
}

void CharacteristicsCubit::filterByCategory(std::optional<qint64> categoryId) {
    publish({.categoryIdFilter = categoryId, .currentPage = 1, .clearCategoryFilter = !categoryId.has_value()});
    _refreshLibrary();
}

void CharacteristicsCubit::resetFilters() {
    // The filters are dropped through their clear flags, while the search text is replaced by an
    // empty string.
    publish({.searchQuery = QString(),
             .currentPage = 1,
             .clearTypeFilter = true,
             .clearActiveFilter = true,
             .clearCategoryFilter = true});
    _refreshLibrary();
}

void CharacteristicsCubit::toggleSelection(const QString& id) {
    QStringList ids = state().selectedIds;
    if (ids.contains(id))
        ids.removeAll(id);
    else
        ids.append(id);
    publish({.selectedIds = ids});
}

// Covers the loaded page only and replaces the earlier selection, including ids picked on other
// pages.
void CharacteristicsCubit::selectAll() {
    QStringList ids;
    for (const auto& c : state().library)
        if (!ids.contains(c.id)) ids.append(c.id);
    publish({.selectedIds = ids});
}

void CharacteristicsCubit::clearSelection() { publish({.selectedIds = QStringList()}); }

QCoro::Task<> CharacteristicsCubit::bulkArchive() {
    auto alive = lifeGuard();
    auto repository = repository_;
    // The selected ids are copied into the call before the first wait, so toggling rows meanwhile
    // does not change what is archived.
    auto archiving = attempt(
        "bulkArchive", [repository, ids = state().selectedIds] { return repository->archiveCharacteristics(ids); });
    const auto failure = co_await archiving;
    // On failure the selection is kept, so the same rows can be archived again. The error is
    // logged but not published.
    if (failure || !*alive) co_return;
    clearSelection();
    auto reload = loadLibrary();
    co_await reload;
}

// A failure is logged and leaves the list as it is; the caller is not told.
QCoro::Task<> CharacteristicsCubit::deleteCharacteristic(QString id) {
    auto alive = lifeGuard();
    auto repository = repository_;
    auto deleting = attempt("deleteCharacteristic", [repository, id] { return repository->deleteCharacteristic(id); });
    const auto failure = co_await deleting;
    if (failure || !*alive) co_return;
    auto reload = loadLibrary();
    co_await reload;
}

// Answers the error text, or nullopt on success. A reload that fails afterwards shows up in the
// state and does not turn the save into a failure.
QCoro::Task<std::optional<QString>> CharacteristicsCubit::saveCharacteristic(Characteristic characteristic) {
    auto alive = lifeGuard();
    auto repository = repository_;
    auto saving = attempt("saveCharacteristic",
                          [repository, characteristic] { return repository->saveCharacteristic(characteristic); });
    const auto failure = co_await saving;
    if (failure) co_return failure;
    // The write has succeeded even if the cubit is gone, so nullopt is still returned and just the
    // reload is skipped.
    if (*alive) {
        auto reload = loadLibrary();
        co_await reload;
    }
    co_return std::nullopt;
}

QCoro::Task<> CharacteristicsCubit::loadOptions(QString characteristicId) {
    auto alive = lifeGuard();
    auto repository = repository_;
    std::exception_ptr failure;
    QList<CharacteristicOption> options;
    try {
        auto loaded = repository->getCharacteristicOptions(characteristicId);
        options = co_await loaded;
    } catch (...) {
        failure = std::current_exception();
    }
    // The options already shown stay in place on failure, and the exception goes no further than
    // the log.
    if (failure) {
        logFailure("loadOptions", errorText(failure));
        co_return;
    }
    if (!*alive) co_return;
    publish({.currentOptions = options});
}

QCoro::Task<std::optional<QString>> CharacteristicsCubit::saveOption(CharacteristicOption option) {
    auto alive = lifeGuard();
    auto repository = repository_;
    auto saving = attempt("saveOption", [repository, option] { return repository->saveCharacteristicOption(option); });
    const auto failure = co_await saving;
    if (failure) co_return failure;
    if (*alive) {
        // The library is reloaded too, because its rows carry an options count and the statistics
        // a total.
        auto reload = reloadOptionsAndLibrary(option.characteristicId);
        co_await reload;
    }
    co_return std::nullopt;
}

QCoro::Task<> CharacteristicsCubit::archiveOption(CharacteristicOption option) {
    auto alive = lifeGuard();
    auto repository = repository_;
    auto archiving =
        attempt("archiveOption", [repository, id = option.id] { return repository->archiveCharacteristicOption(id); });
    const auto failure = co_await archiving;
    if (failure || !*alive) co_return;
    auto reload = reloadOptionsAndLibrary(option.characteristicId);
    co_await reload;
}

// Runs the two loads one after the other. loadOptions swallows repository failures, so the library
// is reloaded even when the options could not be read.
QCoro::Task<> CharacteristicsCubit::reloadOptionsAndLibrary(QString characteristicId) {
    auto alive = lifeGuard();
    auto options = loadOptions(characteristicId);
    co_await options;
    // loadLibrary is a member call, so the guard has to be checked again after the wait.
    if (!*alive) co_return;
    auto reload = loadLibrary();
    co_await reload;
}

QCoro::Task<std::optional<QString>> CharacteristicsCubit::syncCharacteristicCategories(QString characteristicId,
                                                                                       QList<qint64> categoryIds) {
    auto alive = lifeGuard();
    auto repository = repository_;
    auto syncing = attempt("syncCharacteristicCategories", [repository, characteristicId, categoryIds] {
        return repository->syncCharacteristicCategories(characteristicId, categoryIds);
    });
    const auto failure = co_await syncing;
    if (failure) co_return failure;
    if (*alive) {
        auto reload = loadLibrary();
        co_await reload;
    }
    co_return std::nullopt;
}

// Looks for existing characteristics whose names resemble the one typed: it fetches candidates by
// full text and by prefix, scores them, and publishes the best five at most.
QCoro::Task<> CharacteristicsCubit::checkForSimilarCharacteristics(QString name, std::optional<QString> excludeId) {
    auto alive = lifeGuard();
    auto repository = repository_;
    const QString q = name.trimmed();
    // One character or none is too little to compare; earlier suggestions are removed instead of
    // being left on show.
    if (q.size() < 2) {
        clearSimilarCharacteristics();
        co_return;
    }
    publish({.isCheckingSimilar = true});
    // The shorter search can bring in names that differ after the start. "Colour" is also searched
    // as "Colo"; a text of up to four characters equals its prefix and is searched once.
    const QString prefix = q.left(4);
    std::exception_ptr failure;
    QList<Characteristic> merged;
    try {
        auto fullTask = repository->getLibraryCharacteristics(1, 15, q);
        std::optional<QCoro::Task<QList<Characteristic>>> prefixTask;
        if (prefix != q) prefixTask.emplace(repository->getLibraryCharacteristics(1, 15, prefix));
        QList<Characteristic> found = co_await fullTask;
        if (prefixTask) found += co_await *prefixTask;
        QStringList seen;
        for (const auto& c : found) {
            // Both searches can return the same row; the first occurrence wins, so hits of the
            // full text stay ahead.
            if (seen.contains(c.id)) continue;
            seen.append(c.id);
            // Leaves out the characteristic given by the caller, which would otherwise match its
            // own name.
            if (excludeId && c.id == *excludeId) continue;
            merged.append(c);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure("checkForSimilarCharacteristics", errorText(failure));
        // Lowers the flag again, or the check would appear to run forever.
        if (*alive) publish({.isCheckingSimilar = false});
        co_return;
    }
    if (!*alive) co_return;
    struct Scored {
        Characteristic characteristic;
        double score;
    };
    std::vector<Scored> scored;
    for (const auto& c : merged) {
        const double s = CharacteristicSimilarity::score(q, c.name);
        if (s >= CharacteristicSimilarity::kThreshold) scored.push_back({c, s});
    }
    // The stable sort keeps the fetch order among equal scores, which are common because every
    // containment match scores 0.9.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    QList<Characteristic> best;
    for (std::size_t i = 0; i < scored.size() && i < 5; ++i) best.append(scored[i].characteristic);
    publish({.similarCharacteristics = best, .isCheckingSimilar = false});
}

void CharacteristicsCubit::clearSimilarCharacteristics() {
    // Avoids publishing a state change when there is nothing to clear and no check is marked as
    // running.
    if (state().similarCharacteristics.isEmpty() && !state().isCheckingSimilar) return;
    publish({.isCheckingSimilar = false, .clearSimilarCharacteristics = true});
}

}  // namespace characteristics
