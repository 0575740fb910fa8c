#pragma once

#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/data/models/stock_movement_model.h"

#include <QFuture>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class DatabaseService;

namespace reports {

// Sale, receipt and adjustment lines as one signed ledger. The filtered ledger is built once
// per fetch into a temporary table inside one transaction and dropped again, also on failure;
// a page whose figures follow leaves only its search's matching products for them.
// Without a search, or with one that many products match, the ledger holds only the first
// movements of each kind up to the page, and the figures come from the totals kept per day
// and the movements kept per product and day.
class StockMovementLocalDatasource {
public:
    explicit StockMovementLocalDatasource(std::shared_ptr<DatabaseService> database);
    ~StockMovementLocalDatasource();
    StockMovementLocalDatasource(const StockMovementLocalDatasource&) = delete;
    StockMovementLocalDatasource& operator=(const StockMovementLocalDatasource&) = delete;

    // How a search over a range with whole days is read: the movements of the products it
    // matches, or (when many products match) the page by time and the figures after it from
    // the movements kept per product and day (product_day_movements) of the products it
    // matches, or the totals kept per day less those of the products it leaves out.
    // shareStatement's "plan" tells which.
    enum class SearchPlan { matchingProducts = 0, keptMatching = 1, keptLeftOut = 2 };

    // What a fetch answers. pageFirst: when a search that many products match reads its
    // figures after its page (seconds on a long history), the answer holds the page alone
    // and says its figures are pending; fetchFigures reads them.
    enum class Reading { everything, pageFirst };

    // search: how to read a search, instead of asking the file (shareStatement).
    QFuture<StockMovementData> fetch(ReportFilterState filters, int page,
                                     std::optional<SearchPlan> search = std::nullopt,
                                     Reading reading = Reading::everything);
    // The summary, trend and total alone (no rows). Once `stop` is set the statement running
    // ends early and the future throws: the figures of a search that was replaced.
    QFuture<StockMovementData> fetchFigures(ReportFilterState filters,
                                            std::shared_ptr<const std::atomic<bool>> stop = nullptr);

    // Every movement the filters keep, newest first as the pages list them, each handed to
    // onRow on the worker; the whole ledger is built for it and dropped again.
    QFuture<void> forEachRow(ReportFilterState filters, std::function<void(const StockMovementRow&)> onRow);

    // What a fetch runs: it fills the temporary table, then reads the figures per day when
    // `days` is set, else the summary, trend and count statements, then the rows.
    struct Plan {
        SqlFragment materialize;
        std::optional<SqlFragment> days;  // day, inbound, outbound, adjustments, lines
    };
    // fromKeptDays false: the whole ledger, as when the kept totals cannot be read.
    static Plan plan(const ReportFilterState& filters, int page, bool fromKeptDays = true,
                     SearchPlan search = SearchPlan::matchingProducts);
    // With a search and a usable kept set, a fetch first fills a temporary table with the
    // products the search matches (these statements, in order; none without a search); the
    // plans over kept days and shareStatement read it.
    static QList<SqlFragment> matchesStatements(const ReportFilterState& filters);
    static QString dropMatchesStatement();
    static std::optional<SqlFragment> shareStatement(const ReportFilterState& filters);

    // indexed: the search goes through the substring index (the file's kept set is usable).
    // byTime: read the movements newest first rather than through the products' lines.
    // fromMatches: the matching products from the table matchesStatements fills.
    static SqlFragment whereClause(const ReportFilterState& filters, bool indexed = true, bool byTime = false,
                                   bool fromMatches = false);
    // The whole filtered ledger.
    static SqlFragment materializeStatement(const SqlFragment& where);
    static QString dropStatement();
    static QString summaryStatement();
    static QString trendStatement();
    static QString countStatement();
    static SqlFragment rowsStatement(int page);

    // The statements of one fetch, chosen once from whether the kept totals can be read: over
    // the kept days, the search index and the table of the search's matching products, or
    // the whole ledger from the rows.
    class Statements {
    public:
        Statements(const ReportFilterState& filters, int page, bool keptTotals);
        bool searching() const { return searching_; }
        // Fill the table of the search's matching products; none over the rows.
        const QList<SqlFragment>& matches() const { return matches_; }
        // How to read the search (a SearchPlan); none over the rows.
        const std::optional<SqlFragment>& share() const { return share_; }
        // Over the rows always the whole ledger.
        const Plan& plan(SearchPlan search) const;
        // The whole filtered ledger, read whole for an export.
        SqlFragment ledger() const;

    private:
        ReportFilterState filters_;
        bool kept_;
        bool searching_;
        QList<Plan> plans_;  // by SearchPlan; over the rows the one ledger
        QList<SqlFragment> matches_;
        std::optional<SqlFragment> share_;
    };

    // The search whose matching products a page left in their table for its figures, and
    // where the connection stood then (its serial, total changes, data version). Read on the
    // worker only.
    struct MatchCache {
        using Standing = std::tuple<std::uint64_t, std::int64_t, int>;
        QString query;
        Standing standing{0, -1, -1};
    };

private:
    std::shared_ptr<DatabaseService> database_;
    std::shared_ptr<MatchCache> matchCache_;
};

}  // namespace reports
