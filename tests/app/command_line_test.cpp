#include "features/shop_server/data/server/server_schema.h"
#include "support/postgres_test_server.h"
#include "support/program_home.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// One run of the real program that is expected to answer and leave.
ProgramRun runProgram(const ProgramHome& home, const QStringList& arguments,
                      const QString& language = QStringLiteral("C"), const QByteArray& input = {}) {
    const auto process = home.process();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = process->processEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), language);
    environment.insert(QStringLiteral("LANG"), language);
    process->setProcessEnvironment(environment);
    process->start(ProgramHome::program(), arguments);
    process->write(input);
    process->closeWriteChannel();
    ProgramRun run;
    if (!process->waitForFinished(TestEnv::kHungTestMs)) {
        ProgramHome::stop(*process);
        return run;
    }
    run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    run.out = QString::fromUtf8(process->readAllStandardOutput());
    run.err = QString::fromUtf8(process->readAllStandardError());
    return run;
}

QByteArray sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A shop with one sale, so every kept total has a row; the file is closed afterwards.
void seedCheckedShop(TestDatabase& db, const std::string& damage) {
    db.exec(
        "INSERT INTO categories (id, name) VALUES (1, 'Food'); INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');"
        "INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES "
        "('tea', 'Tea', 1, 1, 2, 5);"
        "INSERT INTO sales (id, subtotal, total_amount, created_at, payment_method, status) VALUES "
        "('s1', 10, 10, '2026-03-01 10:00:00', 'cash', 'completed');"
        "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) VALUES "
        "('l1', 's1', 'tea', 2, 5, 10, 2)");
    if (!damage.empty()) db.exec(damage);
    TestEnv::wait(db.service().close());
}

}  // namespace

// The options answer on the terminal without a window, a data folder or a log, and anything
// the program does not know is refused with the help and status 2.
TEST(CommandLine, OptionsAnswerWithoutStartingAndUnknownOnesExitWithTheHelp) {
    if (!QFileInfo::exists(ProgramHome::program())) GTEST_SKIP() << "the ambrel program is not built";
    struct Case {
        const char* what;
        QStringList arguments;
        const char* language;
        int exitCode;
        const char* out;  // a pattern the standard output matches
        const char* err;  // a pattern the standard error matches
    };
    const Case cases[] = {
        {"version", {"--version"}, "C", 0, R"(^Ambrel \d+\.\d+\.\d+\n$)", "^$"},
        {"help", {"--help"}, "C", 0, R"(--version[\s\S]*--check-data <file>[\s\S]*link)", "^$"},
        {"help in Arabic", {"-h"}, "ar_EG.UTF-8", 0, "يعرض رقم الإصدار ثم يخرج", "^$"},
        {"unknown option", {"--bogus"}, "C", 2, "^$", R"(bogus[\s\S]*--help[\s\S]*--check-data <file>)"},
        {"unknown option beside a link", {"corvanedesk://auth?code=1", "-x"}, "C", 2, "^$", R"(--check-data)"},
        {"check without its file", {"--check-data"}, "C", 2, "^$", R"(check-data[\s\S]*--help)"},
    };
    for (const Case& c : cases) {
        ProgramHome home;
        const ProgramRun run = runProgram(home, c.arguments, QString::fromLatin1(c.language));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.out)).match(run.out).hasMatch())
            << c.what << ": " << run.out.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.err)).match(run.err).hasMatch())
            << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("data/Ambrel")))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("debug.txt")))) << c.what;
        EXPECT_TRUE(QDir(home.path(QStringLiteral("config"))).isEmpty()) << c.what;
    }
}

// --check-data reads a shop file without changing it: a sound one passes, a kept total that
// differs from its rows fails with the finding, a recorded restore passes with a note, and a
// file that is not a database (or is missing) fails with the reason, left as it was.
TEST(CommandLine, CheckDataReportsFindingsAndNeverChangesTheFile) {
    if (!QFileInfo::exists(ProgramHome::program())) GTEST_SKIP() << "the ambrel program is not built";
    struct Case {
        const char* what;
        const char* damage;  // SQL on a shop, or nullptr for a file of other bytes
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"a sound shop", "", 0, R"(nothing to report, the file is consistent\.\n$)", "^$"},
        {"a kept total that differs", "UPDATE sales_day_totals SET revenue = revenue + 1", 1,
         R"(sales_day_totals \[.*\]: revenue kept as \S+, the rows give \S+\n[\s\S]*: 1 findings\.\n$)", "^$"},
        {"a line of a missing sale", "PRAGMA foreign_keys = OFF; DELETE FROM sales", 1, R"(foreign key: sale_items)",
         "^$"},
        {"a sale number given twice",
         "UPDATE sales SET number = 'T1-000038'; INSERT INTO sales (id, subtotal, total_amount, created_at, "
         "payment_method, status, number) VALUES ('s2', 4, 4, '2026-03-02 10:00:00', 'cash', 'completed', 'T1-000038')",
         1, R"(^number used twice: sale number T1-000038 is held by sale s1, sale s2\n.*: 1 findings\.\n$)", "^$"},
        {"not a database", nullptr, 1, "^$", R"(cannot be checked: file is not a database)"},
    };
    for (const Case& c : cases) {
        ProgramHome home;
        TestDatabase db;
        if (c.damage) {
            seedCheckedShop(db, c.damage);
        } else {
            TestEnv::wait(db.service().close());
            QFile file(db.path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        const QStringList before = QDir(db.folder()).entryList(QDir::Files);
        const QByteArray contents = sha256Of(db.path());
        const ProgramRun run = runProgram(home, {QStringLiteral("--check-data"), db.path()});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.out)).match(run.out).hasMatch())
            << c.what << ": " << run.out.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.err)).match(run.err).hasMatch())
            << c.what << ": " << run.err.toStdString();
        EXPECT_EQ(sha256Of(db.path()), contents) << c.what;
        EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files), before) << c.what;
        EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("data/Ambrel")))) << c.what;
    }

    {
        // A restore the till recorded at its open is a note: the check passes and says so.
        ProgramHome home;
        TestDatabase db;
        QFile kept(QDir(db.folder()).filePath(QStringLiteral("tax_numbers.json")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(R"({"T1":{"invoice":3},"restored-from":{"backup":"inventory_backup_20260307_090503.db",)"
                   R"("on":"2026-03-08","mark":"5b1f0e9c-57d4-4a43-9d3c-4f3f5d0b8a11"}})");
        kept.close();
        TestEnv::wait(db.service().reopen());
        seedCheckedShop(db, "");
        const ProgramRun run = runProgram(home, {QStringLiteral("--check-data"), db.path()});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        // The note alone: the restore is the whole answer.
        EXPECT_EQ(run.out, QStringLiteral("restored on 2026-03-08 from inventory_backup_20260307_090503.db\n"));
    }

    ProgramHome home;
    QTemporaryDir empty;
    const QString missing = empty.filePath(QStringLiteral("inventory.db"));
    const ProgramRun run = runProgram(home, {QStringLiteral("--check-data"), missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(missing + QStringLiteral(" cannot be checked"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// --init-shop-server sets up a database once and again (an upgrade that finds it current), with
// the tills' role whose password came on standard input; without a password nothing changes.
TEST(CommandLine, InitShopServerSetsUpTheDatabaseAndTheTillsRole) {
    if (!QFileInfo::exists(ProgramHome::program())) GTEST_SKIP() << "the ambrel program is not built";
    PostgresTestServer server;
    server.psql(QStringLiteral("CREATE DATABASE shop"));
    const QString connection = QStringLiteral("host=%1 port=%2 dbname=shop user=%3 password=%4")
                                   .arg(server.socketFolder())
                                   .arg(server.port())
                                   .arg(PostgresTestServer::kAdminUser, PostgresTestServer::kAdminPassword);
    ProgramHome home;
    const QStringList arguments{QStringLiteral("--init-shop-server"), connection, QStringLiteral("--till-role"),
                                QStringLiteral("counter")};

    const ProgramRun refused = runProgram(home, arguments, QStringLiteral("C"), "");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("No password"))) << refused.err.toStdString();
    EXPECT_EQ(server.psql(QStringLiteral("SELECT to_regclass('ambrel.events') IS NULL"), QStringLiteral("shop")),
              QStringLiteral("t"));

    for (const char* expected : {"is set up", "is up to date"}) {
        const ProgramRun run = runProgram(home, arguments, QStringLiteral("C"), "till-secret\n");
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(expected))) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("till-secret")) ||
                     run.err.contains(QStringLiteral("till-secret")));
    }
    shop_server::ServerAddress till{server.socketFolder(), server.port(), QStringLiteral("shop"),
                                    QStringLiteral("counter"), QStringLiteral("till-secret")};
    auto connected = shop_server::PgConnection::open(till);
    EXPECT_NO_THROW(shop_server::ServerSchema::requireCurrent(*connected));

    const ProgramRun unreachable =
        runProgram(home, {QStringLiteral("--init-shop-server"), QStringLiteral("host=/nonexistent dbname=shop")},
                   QStringLiteral("C"), "x\n");
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_TRUE(unreachable.err.contains(QStringLiteral("could not be set up"))) << unreachable.err.toStdString();
}

// The same program in a build tree and in an installed tree (bin/ beside share/): each finds
// its assets, and only the one without an installed desktop entry writes its own.
TEST(CommandLine, AnInstalledTreeFindsItsAssetsAndLeavesTheLinksToItsDesktopEntry) {
    if (!QFileInfo::exists(ProgramHome::program())) GTEST_SKIP() << "the ambrel program is not built";
    // Inside the build folder, so that the program can be linked rather than copied.
    QTemporaryDir tree(QStringLiteral(AMBREL_BINARY_DIR "/installed-XXXXXX"));
    ASSERT_TRUE(tree.isValid());
    const QDir root(tree.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("usr/bin")) && root.mkpath(QStringLiteral("usr/share/applications")));
    const QString installed = root.filePath(QStringLiteral("usr/bin/ambrel"));
    if (::link(QFile::encodeName(ProgramHome::program()).constData(), QFile::encodeName(installed).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(ProgramHome::program(), installed));
    }
    ASSERT_TRUE(
        QFile::link(QStringLiteral(AMBREL_BINARY_DIR "/assets"), root.filePath(QStringLiteral("usr/share/ambrel"))));
    const QString entry = root.filePath(QStringLiteral("usr/share/applications/" AMBREL_APP_ID ".desktop"));
    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=Ambrel\nExec=ambrel %u\n");
    desktop.close();

    struct Case {
        const char* what;
        QString program;
        QString assets;
        bool writesItsOwnEntry;
    };
    const Case cases[] = {
        {"build tree", ProgramHome::program(), QStringLiteral(AMBREL_BINARY_DIR "/assets"), true},
        {"installed tree", installed, root.filePath(QStringLiteral("usr/share/ambrel")), false},
    };
    for (const Case& c : cases) {
        ProgramHome home;
        const auto process = home.process();
        process->start(c.program, {QStringLiteral("corvanedesk://auth?code=secret")});
        ASSERT_TRUE(process->waitForStarted(TestEnv::kHungTestMs)) << c.what;
        ASSERT_TRUE(TestEnv::waitUntil([&] { return home.log().contains(QStringLiteral("HomeScreen build")); }))
            << c.what << "\n"
            << home.log().toStdString();
        const QString log = home.log();
        EXPECT_TRUE(log.contains(QStringLiteral("StartupUri: corvanedesk://auth?code=***"))) << c.what;
        EXPECT_TRUE(log.contains(QStringLiteral("Assets: ") + c.assets + QLatin1Char('\n'))) << c.what << "\n"
                                                                                             << log.toStdString();
        const bool wrote = QFileInfo::exists(home.path(QStringLiteral("data/applications/corvanedesk.desktop")));
        EXPECT_EQ(wrote, c.writesItsOwnEntry) << c.what;
        if (!c.writesItsOwnEntry) {
            EXPECT_TRUE(log.contains(QStringLiteral("Protocol registered by ") + entry)) << c.what << "\n"
                                                                                         << log.toStdString();
        }
        ProgramHome::stop(*process);
    }
}
