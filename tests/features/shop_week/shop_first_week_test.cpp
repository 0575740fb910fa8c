// A shop's first week with three tills and a shop server, as its owner lives it through the
// program's windows: the first till set up and used alone, then joined; a second started with
// the welcome skipped, a third set up as another shop; each then sells, refunds and receives,
// and is started again. Every till must end holding the one shop: its settings, its products
// and sales, equal stock and day figures, and tax invoices in the shop's name.
#include "features/shop_server/data/server/pg_connection.h"
#include "features/shop_server/data/server/server_schema.h"
#include "support/postgres_test_server.h"
#include "support/test_env.h"
#include "support/x_display.h"
#include "till_at_work.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace {

// The shop's own details, as its owner typed them on the first till.
const QString kShopName = QStringLiteral("Corner Shop");
const QString kCurrency = QStringLiteral("SAR");
const QString kCurrencySymbol = QStringLiteral("ر.س");
const double kTaxPercent = 15;  // typed on the settings page as "15"
const QString kSellerArabic = QStringLiteral("مؤسسة الركن التجارية");
const QString kSellerEnglish = QStringLiteral("Corner Trading");
const QString kVatNumber = QStringLiteral("300000000000003");
const QString kTeaCode = QStringLiteral("6281000000011");
const QString kCoffeeCode = QStringLiteral("6281000000028");

// A till's process runs one step of the week on the till's folder and ends.
const char* const kStepVariable = "AMBREL_WEEK_STEP";
const char* const kHomeVariable = "AMBREL_WEEK_HOME";
const char* const kCodeVariable = "AMBREL_WEEK_TILL";
// A whole step under the sanitizers on a busy machine stays well inside this; only a hung
// till reaches it.
constexpr int kStepLimitMs = 240000;

QString adminPasswordOf(const QString& tillCode) { return QStringLiteral("admin-of-") + tillCode.toLower(); }

struct Step {
    QString tillCode;
    QString name;
};

class ShopWeek {
public:
    ShopWeek() {
        server.psql(QStringLiteral("CREATE DATABASE shop"));
        shop_server::ServerAddress admin;
        admin.host = server.socketFolder();
        admin.port = server.port();
        admin.database = QStringLiteral("shop");
        admin.user = PostgresTestServer::kAdminUser;
        admin.password = PostgresTestServer::kAdminPassword;
        auto connection = shop_server::PgConnection::open(admin);
        shop_server::ServerSchema::upgrade(*connection);
        shop_server::ServerSchema::grantTillRole(*connection, "till", "till-secret");
    }

    QString homeOf(const QString& tillCode) const { return week.filePath(tillCode); }

    // Runs the steps at once, each till a process of this program on its own display (the
    // program keeps process-wide singletons: its services, preferences and settings), and
    // waits for all of them; a step that failed is named (its output says why). `waitsForGo`:
    // once every step that still runs holds it, the file "go" beside the tills' folders tells
    // them to go on.
    void run(const std::vector<Step>& steps, const std::function<bool(const Step&)>& waitsForGo = {}) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const Step& step : steps) {
            QDir().mkpath(homeOf(step.tillCode));
            auto process = std::make_unique<QProcess>();
            auto environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kStepVariable), step.name);
            environment.insert(QString::fromLatin1(kHomeVariable), homeOf(step.tillCode));
            environment.insert(QString::fromLatin1(kCodeVariable), step.tillCode);
            environment.insert(QStringLiteral("AMBREL_WEEK_SHOP_HOST"), server.socketFolder());
            environment.insert(QStringLiteral("AMBREL_WEEK_SHOP_PORT"), QString::number(server.port()));
            process->setProcessEnvironment(displayOf(step.tillCode).onThisDisplay(environment));
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_filter=ShopFirstWeekTill.Step")});
            processes.push_back(std::move(process));
        }
        if (waitsForGo) {
            TestEnv::waitUntil(
                [&] {
                    for (std::size_t i = 0; i < steps.size(); ++i)
                        if (processes[i]->state() != QProcess::NotRunning && !waitsForGo(steps[i])) return false;
                    return true;
                },
                kStepLimitMs);
            QFile go(week.filePath(QStringLiteral("go")));
            EXPECT_TRUE(go.open(QIODevice::WriteOnly));
        }
        for (std::size_t i = 0; i < steps.size(); ++i) {
            QProcess& process = *processes[i];
            const bool ended = process.waitForFinished(kStepLimitMs);
            if (!ended) {
                process.kill();
                process.waitForFinished();
            }
            EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
                << "till " << steps[i].tillCode.toStdString() << ", step \"" << steps[i].name.toStdString()
                << "\" failed (its output is above)";
        }
    }

    QJsonObject read(const QString& tillCode, const char* file) const {
        QFile json(QDir(homeOf(tillCode)).filePath(QString::fromLatin1(file)));
        if (!json.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(json.readAll()).object();
    }

    PostgresTestServer server;
    QTemporaryDir week;
    // Each till's screen: its windows on a desktop of its own, whose window manager activates
    // them as they show, as on the till's own computer.
    const XDisplay& displayOf(const QString& tillCode) {
        std::unique_ptr<XDisplay>& display = displays[tillCode];
        if (!display) display = std::make_unique<XDisplay>(1920, 1080);
        return *display;
    }
    std::map<QString, std::unique_ptr<XDisplay>> displays;
};

// Values as text, so that a failure prints them readably.
std::string text(const QJsonValue& value) {
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson().toStdString();
    if (value.isBool()) return value.toBool() ? "true" : "false";
    return value.toVariant().toString().toStdString();
}
std::string text(const QString& value) { return value.toStdString(); }

void write(const QString& path, const QJsonObject& object) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson());
}

}  // namespace

TEST(ShopFirstWeek, ThreeTillsEndHoldingOneShop) {
    if (!qEnvironmentVariableIsEmpty(kStepVariable)) GTEST_SKIP() << "a till's process of this test";
    ShopWeek shop;
    const QStringList tills{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")};
    for (const QString& till : tills)
        ASSERT_TRUE(shop.displayOf(till).error().isEmpty()) << shop.displayOf(till).error().toStdString();

    // One after the other, as the shop's owner set the tills up.
    shop.run({{QStringLiteral("T1"), QStringLiteral("first-days-alone-then-join")}});
    shop.run({{QStringLiteral("T2"), QStringLiteral("skip-welcome-then-join")}});
    shop.run({{QStringLiteral("T3"), QStringLiteral("own-setup-then-join")}});
    // Then a day's work on all three at once; then each started again, to be checked and
    // to make one more sale whose tax invoice is read.
    std::vector<Step> day, check;
    for (const QString& till : tills) {
        day.push_back({till, QStringLiteral("a-day-at-the-counter")});
        check.push_back({till, QStringLiteral("restart-report-then-sell")});
    }
    shop.run(day);
    // The sales of the check wait until every till wrote its report.
    shop.run(check, [&](const Step& step) {
        return QFile::exists(QDir(shop.homeOf(step.tillCode)).filePath(QStringLiteral("report.json")));
    });

    const QJsonObject first = shop.read(QStringLiteral("T1"), "report.json");
    for (const QString& till : tills) {
        const QJsonObject report = shop.read(till, "report.json");
        std::cout << "Till " << till.toStdString() << " showed:\n"
                  << QJsonDocument(report).toJson().toStdString() << std::endl;
        SCOPED_TRACE("till " + till.toStdString());
        if (report.isEmpty()) {
            ADD_FAILURE() << "the till wrote no report";
            continue;
        }
        // The shop's settings, on the settings page of every till.
        const QJsonObject settings = report[QStringLiteral("settings")].toObject();
        const std::pair<const char*, std::string> shopSettings[] = {
            {"storeName", text(kShopName)},
            {"currency", text(kCurrency)},
            {"taxEnabled", "true"},
            {"taxRate", "15"},
            {"issueTaxInvoices", "true"},
            {"sellerNameArabic", text(kSellerArabic)},
            {"sellerNameEnglish", text(kSellerEnglish)},
            {"vatNumber", text(kVatNumber)},
        };
        for (const auto& [field, expected] : shopSettings)
            EXPECT_EQ(text(settings[QString::fromLatin1(field)]), expected) << field;
        // Every product at the counter, every product and sale in the file, equal stock and
        // the same day's figures as the first till.
        EXPECT_EQ(text(report[QStringLiteral("counterProducts")]),
                  text(QJsonArray{QStringLiteral("Coffee"), QStringLiteral("Tea")}));
        for (const char* part : {"products", "sales", "today", "receipts"})
            EXPECT_EQ(text(report[QString::fromLatin1(part)]), text(first[QString::fromLatin1(part)])) << part;
        EXPECT_EQ(text(report[QStringLiteral("counterToday")]), text(first[QStringLiteral("counterToday")]));
        // Two sales and a refund alone, then a sale and a refund on each of the three tills.
        EXPECT_EQ(report[QStringLiteral("sales")].toArray().size(), 5);
    }

    // Each till's next tax invoice: the shop's seller, VAT number and rate, its amounts shown
    // in the shop's currency.
    for (const QString& till : tills) {
        SCOPED_TRACE("till " + till.toStdString());
        const QJsonObject written = shop.read(till, "invoice.json");
        const QString invoiceText = written[QStringLiteral("invoice")].toString();
        const QString confirmation = written[QStringLiteral("confirmation")].toString();
        std::cout << "Till " << till.toStdString() << "'s next tax invoice: " << invoiceText.toStdString()
                  << "\nits sale's confirmation showed:\n"
                  << confirmation.toStdString() << std::endl;
        if (invoiceText.isEmpty()) {
            ADD_FAILURE() << "the till's sale issued no tax invoice";
            continue;
        }
        const QJsonObject invoice = QJsonDocument::fromJson(invoiceText.toUtf8()).object();
        EXPECT_EQ(text(invoice[QStringLiteral("sellerName")]), text(kSellerArabic));
        EXPECT_EQ(text(invoice[QStringLiteral("sellerNameEnglish")]), text(kSellerEnglish));
        EXPECT_EQ(text(invoice[QStringLiteral("vatNumber")]), text(kVatNumber));
        EXPECT_EQ(text(invoice[QStringLiteral("vatRate")]), "15");
        // Tea at 10 with 15 % VAT.
        EXPECT_EQ(text(invoice[QStringLiteral("includingVat")]), "11.50");
        EXPECT_TRUE(confirmation.contains(kCurrencySymbol)) << confirmation.toStdString();
    }
}

// One step of the week on one till: the program started on the till's folder, driven through
// its windows, and closed.
TEST(ShopFirstWeekTill, Step) {
    const QString step = qEnvironmentVariable(kStepVariable);
    if (step.isEmpty()) GTEST_SKIP() << "runs as a till's process of ShopFirstWeek.ThreeTillsEndHoldingOneShop";
    const QString home = qEnvironmentVariable(kHomeVariable);
    const QString code = qEnvironmentVariable(kCodeVariable);
    const QString host = qEnvironmentVariable("AMBREL_WEEK_SHOP_HOST");
    const int port = qEnvironmentVariableIntValue("AMBREL_WEEK_SHOP_PORT");
    const auto join = [&](shop_week::TillAtWork& till) {
        till.joinShopServer(host, port, QStringLiteral("shop"), QStringLiteral("till"), QStringLiteral("till-secret"),
                            code);
        till.waitForSync(code);
    };

    shop_week::TillAtWork till(home, code, adminPasswordOf(code));
    // The owner stops at the first thing that went wrong: what follows would only fail with it.
    const auto didAll = [&](std::initializer_list<std::function<void()>> actions) {
        for (const auto& action : actions) {
            action();
            if (::testing::Test::HasFailure()) return;
        }
    };
    till.start();
    ASSERT_NE(till.window(), nullptr);

    if (step == QLatin1String("first-days-alone-then-join")) {
        QString second;
        didAll({[&] { till.finishWelcome(kShopName, kCurrency); },
                [&] { till.setTaxAndInvoices(kTaxPercent, kSellerArabic, kSellerEnglish, kVatNumber); },
                [&] {
                    till.addProduct(QStringLiteral("Tea"), kTeaCode, QStringLiteral("Drinks"), QStringLiteral("10"),
                                    QStringLiteral("6"), QStringLiteral("50"));
                },
                [&] {
                    till.addProduct(QStringLiteral("Coffee"), kCoffeeCode, QStringLiteral("Drinks"),
                                    QStringLiteral("25"), QStringLiteral("15"), QStringLiteral("30"));
                },
                [&] { till.ensureSupplier(QStringLiteral("Riyadh Wholesale"), QStringLiteral("0500000000")); },
                [&] { till.sell({QStringLiteral("Tea")}); },
                [&] {
                    second = till.sell({QStringLiteral("Coffee"), QStringLiteral("Tea")});
                },
                [&] { till.refund(second, QStringLiteral("Wrong item")); }, [&] { till.receiveStock(kTeaCode, 12); },
                [&] { till.backupAndRestore(); }, [&] { join(till); }});
    } else if (step == QLatin1String("skip-welcome-then-join")) {
        didAll({[&] { till.skipWelcome(); }, [&] { join(till); }});
    } else if (step == QLatin1String("own-setup-then-join")) {
        didAll({[&] { till.finishWelcome(QStringLiteral("Third Street Store"), QStringLiteral("USD")); },
                [&] { join(till); }});
    } else if (step == QLatin1String("a-day-at-the-counter")) {
        QString sale;
        didAll({[&] { till.waitForSync(code); }, [&] { sale = till.sell({QStringLiteral("Coffee")}); },
                [&] { till.refund(sale, QStringLiteral("Changed mind")); }, [&] { till.receiveStock(kCoffeeCode, 5); },
                [&] { till.waitForSync(code); }});
    } else if (step == QLatin1String("restart-report-then-sell")) {
        // What the till shows is written whether or not it caught up: the test compares it.
        till.waitForSync(code);
        const QJsonObject report = till.report();
        write(QDir(home).filePath(QStringLiteral("report.json")), report);
        // The sale whose tax invoice is read waits until every till wrote its report, so that
        // no report holds another till's sale of this step.
        const QString go = QDir(home).filePath(QStringLiteral("../go"));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QFile::exists(go); }, kStepLimitMs));
        // A till the shop's products never reached has nothing to sell.
        QString invoice;
        if (report[QStringLiteral("counterProducts")].toArray().contains(QStringLiteral("Tea")))
            invoice = till.taxInvoiceOf(till.sell({QStringLiteral("Tea")}));
        write(QDir(home).filePath(QStringLiteral("invoice.json")),
              QJsonObject{{QStringLiteral("invoice"), invoice},
                          {QStringLiteral("confirmation"), till.lastConfirmation().join(QLatin1Char('\n'))}});
    } else {
        FAIL() << "no step " << step.toStdString();
    }
}
