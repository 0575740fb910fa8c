// From "Complete sale" to the last byte at a network receipt printer, for an 80 mm Arabic
// receipt of ten lines: the counter's state holder writes the sale, the receipt is put
// together as the counter does it (its settings and tax invoice read, its content chosen),
// drawn as a one-bit picture 576 dots wide and made into ESC/POS bytes, then sent over raw
// TCP to a listener on 127.0.0.1 that stands for the printer and notes when each last byte
// came. Each part is timed apart:
//   sale_ms      completeSale until the holder's answer is in
//   render_ms    the receipt's settings and content read, drawn and encoded
//   send_ms      connecting, sending and closing until the listener has the last byte
//   total_ms     the three together; the counter's target is under 1,000 ms
//   first_total_ms  the first round, which also loads the fonts; later_max_ms the slowest after it
// beside the floor of the sending: the same bytes through a plain socket (connect, one
// write, close) to the same listener, the two taking turns, which goes first alternating.
// The sale is written to a small shop of its own (pos_bench times a checkout on the demo
// shop's long history). The run pins itself to one processor (AMBREL_BENCH_CPU).
#include "bench_floor.h"

#include "core/database/database_service.h"
#include "core/documents/escpos.h"
#include "core/documents/receipt_document.h"
#include "core/localization/localization.h"
#include "core/networking/raw_printer.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/data/services/saved_settings.h"
#include "support/print_listener.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 10;
constexpr int kRounds = 30;
constexpr int kDots = 576;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

const char* const kNames[kLines] = {"مياه معدنية ١٫٥ لتر", "شاي أخضر", "خبز بلدي",  "جبنة بيضاء", "زيت زيتون ٥٠٠ مل",
                                    "أرز مصري ١ كجم",      "سكر ناعم", "قهوة تركي", "عصير مانجو", "بسكويت بالتمر"};

// The bytes through a plain socket, as little as sending them can cost.
Clock::time_point sendPlain(quint16 port, const QByteArray& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("the floor could not connect");
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent));
        if (n <= 0) throw std::runtime_error("the floor could not write");
        sent += n;
    }
    ::close(fd);
    return Clock::now();
}

Clock::time_point lastByteOf(const PrintListener& printer, int job) {
    if (!printer.waitForJobs(job + 1, std::chrono::seconds(30))) throw std::runtime_error("the printer got nothing");
    return printer.jobs()[std::size_t(job)].lastByte;
}

void BM_ReceiptToPrinter(benchmark::State& state) {
    QTemporaryDir dir;
    auto database = std::make_shared<DatabaseService>();
    QCoro::waitFor(database->openFile(dir.filePath(QStringLiteral("shop.db"))));
    std::vector<PosProductPtr> products;
    database
        ->run([](SQLite::Database& db) {
            db.exec("INSERT INTO categories (id, name) VALUES (1, 'بقالة')");
            db.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'قطعة', 'ق')");
            SQLite::Statement insert(db, "INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, "
                                         "selling_price, current_stock) VALUES (?, ?, ?, 1, 1, 5, ?, 1000000)");
            for (int i = 0; i < kLines; ++i) {
                insert.bind(1, "p" + std::to_string(i));
                insert.bind(2, kNames[i]);
                insert.bind(3, "SKU-" + std::to_string(i));
                insert.bind(4, 7.5 + i);
                insert.exec();
                insert.reset();
            }
            db.exec("INSERT OR REPLACE INTO settings (id, store_name) VALUES (1, 'متجر الزاوية')");
        })
        .waitForFinished();
    for (int i = 0; i < kLines; ++i) {
        PosProduct p;
        p.productId = QStringLiteral("p%1").arg(i);
        p.name = QString::fromUtf8(kNames[i]);
        p.sellingPrice = 7.5 + i;
        p.costPrice = 5;
        p.currentStock = 1000000;
        products.push_back(std::make_shared<const PosProduct>(std::move(p)));
    }
    auto settings =
        std::make_shared<SettingsRepository>(std::make_shared<SettingsLocalDatasource>(database), nullptr, nullptr);
    // The shop's row published as the settings' load publishes it at start.
    QCoro::waitFor(settings::changedShopRow(SettingsModel{}, settings));
    PosCubit cubit(std::make_shared<PosDatasource>(database), settings);
    cubit.setCashierSource([] { return QStringLiteral("منى"); });
    PrintListener printer;
    const RawPrinter::Target target{RawPrinter::Target::Kind::network, QStringLiteral("127.0.0.1"), printer.port(), {}};

    std::vector<double> sale, render, send, floor, total;
    qsizetype bytes = 0;
    int height = 0;
    int job = 0;
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) QCoro::waitFor(cubit.addUnits(products[std::size_t(i)], i % 3 + 1));
        const CartPtr cart = cubit.state().cart;
        const SalePayment payment = SalePayment::cash(cart->totals.totalAmount, cart->totals.totalAmount + 20);

        const auto started = Clock::now();
        QCoro::waitFor(cubit.completeSale(payment));
        if (cubit.state().status != PosStatus::success || !cubit.state().lastSale)
            throw std::runtime_error("the sale failed");
        const auto written = Clock::now();
        const pos::ReceiptSetup setup = QCoro::waitFor(pos::loadReceiptSetup());
        pos::ReceiptSale shown = pos::ReceiptSale::of(*cubit.state().lastSale);
        shown.issuedTaxInvoice = QCoro::waitFor(pos::issuedTaxInvoiceOf(shown.id));
        const QImage picture = ReceiptDocument::renderRaster(pos::receiptOf(shown, setup), kDots, true);
        const QByteArray jobBytes = EscPos::receiptJob(picture, true);
        const auto drawn = Clock::now();

        // Each send is timed from its own start; which goes first alternates.
        const auto sendApp = [&] {
            const auto from = Clock::now();
            const RawPrinter::Result result = RawPrinter::send(target, jobBytes, std::chrono::seconds(10));
            if (!result.ok()) throw std::runtime_error("the receipt was not sent");
            return msBetween(from, lastByteOf(printer, job++));
        };
        const auto sendFloor = [&] {
            const auto from = Clock::now();
            sendPlain(printer.port(), jobBytes);
            return msBetween(from, lastByteOf(printer, job++));
        };
        double appSend = 0;
        double floorSend = 0;
        if (round % 2 == 0) {
            appSend = sendApp();
            floorSend = sendFloor();
        } else {
            floorSend = sendFloor();
            appSend = sendApp();
        }
        ++round;
        sale.push_back(msBetween(started, written));
        render.push_back(msBetween(written, drawn));
        send.push_back(appSend);
        floor.push_back(floorSend);
        total.push_back(sale.back() + render.back() + appSend);
        state.SetIterationTime(total.back() / 1000.0);
        bytes = jobBytes.size();
        height = picture.height();
    }
    using BenchFloor::median;
    state.counters["sale_ms"] = median(sale);
    state.counters["render_ms"] = median(render);
    state.counters["send_ms"] = median(send);
    state.counters["floor_send_ms"] = median(floor);
    state.counters["send_x_floor"] = median(send) / median(floor);
    state.counters["total_ms"] = median(total);
    // The first receipt of a process also loads the fonts it is drawn in.
    state.counters["first_total_ms"] = total.front();
    state.counters["later_max_ms"] = *std::max_element(total.begin() + 1, total.end());
    state.counters["bytes"] = double(bytes);
    state.counters["dots_high"] = height;
    cubit.close();
    QCoro::waitFor(database->close());
}

BENCHMARK(BM_ReceiptToPrinter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchFloor::PrivateDebugLog log;
    // The translations sit beside the program, or one folder up in a build tree.
    const QDir here(QCoreApplication::applicationDirPath());
    if (!QFileInfo::exists(here.filePath(QStringLiteral("assets/translations/ar.json"))))
        Localization::instance().setTranslationsDir(here.filePath(QStringLiteral("../assets/translations")));
    Localization::instance().setLocale(QStringLiteral("ar"));
    if (trKey("receipt.total") == QStringLiteral("receipt.total")) {
        std::fprintf(stderr, "The Arabic translations were not found beside the program.\n");
        return 1;
    }
    return BenchFloor::runPinnedBenchmarks(argc, argv);
}
