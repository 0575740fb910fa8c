#include "features/update/data/repositories/update_repository.h"

#include "core/logger/debug_logger.h"
#include "core/utils/semantic_version.h"
#include "features/update/data/datasources/update_remote_datasource.h"

#include <QCoreApplication>

#include <stdexcept>

UpdateRepository::UpdateRepository(std::shared_ptr<UpdateRemoteDatasource> datasource,
                                   InstalledVersionSource installedVersion)
    : datasource_(std::move(datasource)),
      installedVersion_(installedVersion ? std::move(installedVersion) : InstalledVersionSource(&applicationVersion)) {}

QString UpdateRepository::applicationVersion() {
    const QString version = QCoreApplication::applicationVersion();
    if (version.trimmed().isEmpty()) throw std::runtime_error("the application has no version set");
    return version;
}

QCoro::Task<ApiResult<UpdateDecision>> UpdateRepository::checkForUpdate() {
    DebugLogger::log(QStringLiteral("[UpdateRepository] checkForUpdate() called"));
    QString installed;
    try {
        installed = installedVersion_();
    } catch (const std::exception& error) {
        DebugLogger::log(QStringLiteral("[UpdateRepository] could not read the installed version: ") +
                         QString::fromUtf8(error.what()));
        co_return Failure{
            ApiErrorModel(QStringLiteral("Unable to read the installed app version."), AppErrorCode::unknown)};
    }
    DebugLogger::log(QStringLiteral("[UpdateRepository] currentVersion = ") + installed);

    std::optional<UpdateVersionModel> row;
    if (fetched_) {
        DebugLogger::log(QStringLiteral("[UpdateRepository] using cached remote from this session"));
        row = lastKnown_;
    } else {
        DebugLogger::log(QStringLiteral("[UpdateRepository] fetching from Supabase..."));
        // The repository lives for the process; the data source is held here for the wait.
        auto datasource = datasource_;
        try {
            row = co_await datasource->fetchActiveVersion();
            DebugLogger::log(
                QStringLiteral("[UpdateRepository] fetched remote = ") +
                (row ? QStringLiteral("min=") + row->minimumVersion + QStringLiteral(" latest=") + row->latestVersion
                     : QStringLiteral("NULL (no matching row)")));
            lastKnown_ = row;
            fetched_ = true;
        } catch (const std::exception& error) {
            DebugLogger::log(QStringLiteral("[UpdateRepository] FAILED to fetch from Supabase: ") +
                             QString::fromUtf8(error.what()));
            lastKnown_.reset();
            fetched_ = true;
        }
    }

    UpdateDecision decision = _buildDecision(installed, row);
    DebugLogger::log(QStringLiteral("[UpdateRepository] decision = ") + UpdateDecisionTypes::toString(decision.type));
    co_return Success<UpdateDecision>{std::move(decision)};
}

UpdateDecision UpdateRepository::_buildDecision(const QString& installed,
                                                const std::optional<UpdateVersionModel>& row) {
    if (!row) return UpdateDecision{UpdateDecisionType::upToDate, installed, std::nullopt};
    const auto current = SemanticVersion::tryParse(installed);
    const auto minimum = SemanticVersion::tryParse(row->minimumVersion);
    const auto latest = SemanticVersion::tryParse(row->latestVersion);
    UpdateDecisionType type = UpdateDecisionType::upToDate;
    if (current && minimum && latest) {
        if (*current < *minimum)
            type = UpdateDecisionType::forceRequired;
        else if (*current < *latest)
            type = UpdateDecisionType::optionalUpdate;
    }
    return UpdateDecision{type, installed, row};
}
