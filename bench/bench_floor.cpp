#include "bench_floor.h"

#include "demo_data.h"

#include "core/database/database_service.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace BenchFloor {

QString historyDatabase(const char* variable, const QString& stem, int products) {
    QString path = qEnvironmentVariable(variable);
    if (path.isEmpty()) {
        // Written once a day: the history ends at the run date, so this month has sales.
        path = QDir::temp().filePath(QStringLiteral("%1_%2.db").arg(stem).arg(products));
        const QFileInfo info(path);
        if (!info.exists() || info.lastModified().date() != QDate::currentDate()) {
            std::fprintf(stderr, "writing the demo database %s ...\n", qPrintable(path));
            DemoDataOptions options;
            options.productCount = products;
            options.history = true;
            options.anchor = QDateTime::currentDateTime();
            QCoro::waitFor(writeDemoDatabase(path, options));
        }
    }
    // A file written by an older version gets the current schema first.
    DatabaseService upgrade;
    QCoro::waitFor(upgrade.openFile(path));
    QCoro::waitFor(upgrade.close());
    return path;
}

Connection::Connection(const QString& path) {
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the floor's connection");
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    run(QStringLiteral("PRAGMA temp_store = MEMORY"));
    run(QStringLiteral("PRAGMA cache_size = -") + QString::number(DatabaseService::kCacheKiB));
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::run(const QString& sql, const QVariantList& args, QStringList* firstColumn) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(args.size()));
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& value = args[i];
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong: sqlite3_bind_int64(stmt, i + 1, value.toLongLong()); break;
            case QMetaType::Double: sqlite3_bind_double(stmt, i + 1, value.toDouble()); break;
            default:
                texts.push_back(value.toString().toUtf8());
                sqlite3_bind_text(stmt, i + 1, texts.back().constData(), static_cast<int>(texts.back().size()),
                                  SQLITE_STATIC);
        }
    }
    double sink = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_TEXT:
                    if (c == 0 && firstColumn)
                        *firstColumn << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                          sqlite3_column_bytes(stmt, c));
                    sink += sqlite3_column_bytes(stmt, c);
                    break;
                case SQLITE_NULL: break;
                case SQLITE_INTEGER:
                    if (c == 0 && firstColumn) *firstColumn << QString::number(sqlite3_column_int64(stmt, c));
                    sink += sqlite3_column_double(stmt, c);
                    break;
                default: sink += sqlite3_column_double(stmt, c);
            }
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    benchmark::DoNotOptimize(sink);
}

double ownPeakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

}  // namespace BenchFloor
