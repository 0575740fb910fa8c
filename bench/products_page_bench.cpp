// The products page at shop scale:
//   BM_ProductsPageFirstOpen  the first visit in a new process at 10,000, 100,000 and
//                          300,000 products: a child process opens the file, mounts the page
//                          and waits until its first page of cards, chips and pictures has
//                          painted; a second child replays the SQL the first one ran (captured
//                          from its own connection) on a connection with the same settings.
//                          The two alternate, and each prints its peak memory.
//   BM_SearchKeystrokePhotos  one search keystroke on the demo shop (with its two years of
//                          history) whose products have photos of their own, 3000 x 4000
//                          JPEGs as phones take them: each of the 3,000 products its own
//                          file; at 100,000 products the 3,000 files in turn, so every page's
//                          are distinct. Two times per keystroke: until the new cards have
//                          painted (cards_ms), and until every picture in sight has painted
//                          (pictures_ms). Pictures start
//                            memory:   as typing leaves them (the keys repeat, so in memory;
//                                      typed once untimed first, so no timed key reads one)
//                            disk:     with nothing in memory but their small copies on disk
//                                      (a new session)
//                            first:    with neither: each picture read at full size for the
//                                      first time, its small copy made on the way; its floor
//                                      (floor_ms) is libjpeg decoding the same pictures in
//                                      sight at the same scale on as many threads as the
//                                      application's picture readers, nothing else
// Files are written once into the temporary folder ("ambrel_products_page_*"). 300 photos
// are drawn, three at a time; the products' files are hard links to them (the disk holds each
// once; the application reads every file as its own). AMBREL_BENCH_PHOTOS names another
// folder for them; with AMBREL_BENCH_DATA the 100,000-product shop is a copy of the
// "demo_100000.db" there.
#include "bench_floor.h"
#include "demo_data.h"

#include "core/database/database_service.h"
#include "core/database/search_fold_function.h"
#include "core/dependency_injection/service_locator.h"
#include "core/navigation/home_cubit.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/utils/stored_time.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/thumbnail_cache.h"
#include "core/widgets/thumbnail_files.h"
#include "core/widgets/thumbnail_view.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/product/presentation/widgets/product_filter_bar.h"
#include "features/product/presentation/widgets/product_list_view.h"
#include "features/unit/data/datasources/unit_local_datasource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>

#include <SQLiteCpp/Database.h>
#include <jpeglib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

void drain(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    // Sleeps between events as the application's own loop does: a spinning wait would take a
    // pinned processor from the database worker and the picture decoders.
    QTimer wake;  // so that the time limit is looked at without other events
    wake.start(100);
    while (!done() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

QString picturesFolder() { return QDir::temp().filePath(QStringLiteral("ambrel_products_page_pictures")); }

QString catalogue(int products) {
    return QDir::temp().filePath(QStringLiteral("ambrel_products_page_%1.db").arg(products));
}

DemoDataOptions catalogueOptions(int products) {
    DemoDataOptions options;
    options.productCount = products;
    options.picturesFolder = picturesFolder();
    return options;
}

double peakMiB() { return BenchFloor::ownPeakMiB(); }

struct Page {
    std::shared_ptr<DatabaseService> database = std::make_shared<DatabaseService>();
    std::unique_ptr<QWidget> window;
    ProductScreen* screen = nullptr;
};

std::map<QString, std::unique_ptr<Page>>& pages() {
    static std::map<QString, std::unique_ptr<Page>> open;
    return open;
}

void wireRegistry(const std::shared_ptr<DatabaseService>& database) {
    auto& sl = serviceLocator();
    sl.reset();
    auto products = std::make_shared<ProductLocalDatasource>(database);
    auto characteristics =
        std::make_shared<CharacteristicsRepositoryImpl>(std::make_shared<CharacteristicsLocalDatasourceImpl>(database));
    sl.registerInstance<ProductLocalDatasource>(products);
    sl.registerInstance<CategoryLocalDatasource>(std::make_shared<CategoryLocalDatasource>(database));
    sl.registerInstance<UnitLocalDatasource>(std::make_shared<UnitLocalDatasource>(database));
    sl.registerInstance<CharacteristicsRepository>(characteristics);
    sl.registerInstance<SaveProductWithCharacteristicsUseCase>(
        std::make_shared<SaveProductWithCharacteristicsUseCase>(products, characteristics));
    sl.registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
}

bool pageLoaded(const Page& p) { return std::holds_alternative<ProductSuccess>(p.screen->productCubit()->state()); }

// One page open at a time: the registry is the application's one.
Page& openPage(const QString& path) {
    auto& slot = pages()[path];
    if (!slot) {
        for (auto& [other, open] : pages())
            if (open && other != path) {
                open->window.reset();
                drain(20);
                QCoro::waitFor(open->database->close());
                open.reset();
            }
        slot = std::make_unique<Page>();
        QCoro::waitFor(slot->database->openFile(path));
        wireRegistry(slot->database);
    }
    return *slot;
}

void showPage(Page& p) {
    p.window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(p.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    p.screen = new ProductScreen(std::make_shared<HomeCubit>(), p.window.get());
    layout->addWidget(p.screen);
    p.window->resize(1600, 900);
    p.window->show();
}

// Every picture in sight has arrived (or is known to be unreadable).
bool picturesShown(const Page& p) {
    for (auto* picture : p.window->findChildren<ThumbnailView*>())
        if (picture->isVisible() && !picture->isSettled() && !picture->visibleRegion().isEmpty()) return false;
    return true;
}

// The cards of the current state show (their chips are complete from the start), and
// every picture in sight is decoded (or known to be missing).
bool cardsSettled(const Page& p) { return p.screen->list()->showsCurrentState() && picturesShown(p); }

std::vector<QString> picturesInSight(const Page& p) {
    std::vector<QString> paths;
    for (auto* picture : p.window->findChildren<ThumbnailView*>())
        if (picture->isVisible() && picture->hasPicture() && !picture->visibleRegion().isEmpty())
            paths.push_back(*picture->path());
    return paths;
}

// One JPEG read from disk and decoded by libjpeg, scaled while decoded as the application's
// reader scales it to fit side x side (M/8 with the smallest M that still covers the box).
bool decodeJpeg(const QString& path, int side) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const double f = std::max(double(info.image_width), double(info.image_height)) / side;
    info.scale_num = std::clamp(int(std::ceil(8 / f)), 1, 8);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> row(std::size_t(info.output_width) * std::size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The floor of a first sight: the pictures decoded side by side on `threads` threads.
double decodeFloorMs(const std::vector<QString>& paths, int threads, int side) {
    QElapsedTimer timer;
    timer.start();
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < std::min<int>(threads, int(paths.size())); ++t)
        readers.emplace_back([&] {
            for (std::size_t i; (i = next++) < paths.size();) decodeJpeg(paths[i], side);
        });
    for (auto& reader : readers) reader.join();
    return timer.nsecsElapsed() / 1e6;
}

// Lays out and paints what changed, as the window's next frame would (a forced repaint of
// the whole window would also paint what the change left alone).
void paintChanges() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// Repaints until nothing the last change started is still on its way.
void repaintUntilSettled(const Page& p) {
    paintChanges();
    while (!cardsSettled(p)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        paintChanges();
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// ---- the first visit in a new process ----

// The statements a connection runs, with their bound values, as they start.
class StatementLog {
public:
    void install(DatabaseService& database) {
        database
            .run([this](SQLite::Database& db) {
                sqlite3_trace_v2(db.getHandle(), SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
                return true;
            })
            .waitForFinished();
    }
    QStringList statements() const {
        QMutexLocker lock(&mutex_);
        return statements_;
    }

private:
    static int onStatement(unsigned, void* self, void* statement, void* sql) {
        if (std::strncmp(static_cast<const char*>(sql), "--", 2) == 0) return 0;  // inside a trigger
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        auto* log = static_cast<StatementLog*>(self);
        QMutexLocker lock(&log->mutex_);
        log->statements_ << QString::fromUtf8(expanded ? expanded : static_cast<const char*>(sql));
        sqlite3_free(expanded);
        return 0;
    }
    mutable QMutex mutex_;
    QStringList statements_;
};

// "--open-page <file> <sql-out>": opens the file as a start does, then prints the
// milliseconds from mounting the page until its first page has painted, and the peak MiB;
// writes the statements the page ran, one per line.
int runOpenPageChild(const QString& path, const QString& sqlOut) {
    Page p;
    QCoro::waitFor(p.database->openFile(path));
    wireRegistry(p.database);
    StatementLog log;
    log.install(*p.database);
    QElapsedTimer timer;
    timer.start();
    showPage(p);
    if (!waitFor([&] { return pageLoaded(p); })) return 2;
    repaintUntilSettled(p);
    const double ms = timer.nsecsElapsed() / 1e6;
    QFile out(sqlOut);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 3;
    for (QString statement : log.statements())
        out.write(statement.replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8() + '\n');
    out.close();
    std::printf("%.3f %.1f\n", ms, peakMiB());
    std::fflush(stdout);
    p.database
        ->run([](SQLite::Database& db) {
            sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr);
            return true;
        })
        .waitForFinished();
    p.window.reset();
    drain(20);
    serviceLocator().reset();
    return 0;
}

// "--floor <file> <sql-in>": the same statements, in the same order, on a connection of its
// own with the application's settings; prints the milliseconds and the peak MiB.
int runFloorChild(const QString& path, const QString& sqlIn) {
    QFile in(sqlIn);
    if (!in.open(QIODevice::ReadOnly)) return 3;
    QStringList statements;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (!line.isEmpty()) statements << line;
    }
    QElapsedTimer timer;
    timer.start();
    BenchFloor::Connection floor(path);
    for (const QString& statement : statements) floor.run(statement);
    std::printf("%.3f %.1f\n", timer.nsecsElapsed() / 1e6, peakMiB());
    return 0;
}

// "--seed <file> <count>": writes the catalogue (in a child, so that its memory does not
// count as the benchmark's).
int runSeedChild(const QString& path, int products) {
    QCoro::waitFor(writeDemoDatabase(path, catalogueOptions(products)));
    return 0;
}

QString g_program;

struct ChildFigures {
    double ms = -1;
    double peak = -1;
};

ChildFigures runChild(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(g_program, arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return {};
    const QStringList figures =
        QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (figures.size() != 2) return {};
    return {figures[0].toDouble(), figures[1].toDouble()};
}

bool ensureCatalogue(int products) {
    const QString path = catalogue(products);
    if (QFileInfo::exists(path)) return true;
    std::fprintf(stderr, "writing %s ...\n", qPrintable(path));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(g_program, {QStringLiteral("--seed"), path, QString::number(products)});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

void BM_ProductsPageFirstOpen(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    if (!ensureCatalogue(products)) {
        state.SkipWithError("the catalogue could not be written");
        return;
    }
    const QString path = catalogue(products);
    const QString sql = workDir().filePath(QStringLiteral("page_%1.sql").arg(products));
    const QStringList open{QStringLiteral("--open-page"), path, sql};
    const QStringList floor{QStringLiteral("--floor"), path, sql};
    std::vector<double> times, floors, peaks, floorPeaks;
    int round = 0;
    for (auto _ : state) {
        // the floor replays what the page ran, so the page goes first once; then they alternate
        const bool floorFirst = round++ % 2 == 1;
        ChildFigures f;
        if (floorFirst) f = runChild(floor);
        const ChildFigures a = runChild(open);
        if (!floorFirst) f = runChild(floor);
        if (a.ms < 0 || f.ms < 0) {
            state.SkipWithError("a child process failed");
            break;
        }
        state.SetIterationTime(a.ms / 1e3);
        times.push_back(a.ms);
        peaks.push_back(a.peak);
        floors.push_back(f.ms);
        floorPeaks.push_back(f.peak);
    }
    state.counters["median_ms"] = median(times);
    state.counters["floor_median_ms"] = median(floors);
    if (!floors.empty()) state.counters["x_floor"] = median(times) / median(floors);
    state.counters["peak_MiB"] = median(peaks);
    state.counters["floor_peak_MiB"] = median(floorPeaks);
    state.counters["products"] = products;
}

// ---- photos ----

constexpr int kPhotos = 3000;
constexpr int kDrawn = 300;
constexpr QSize kPhotoSize(3000, 4000);

QString photoFolder() {
    const QString given = qEnvironmentVariable("AMBREL_BENCH_PHOTOS");
    return given.isEmpty() ? QDir::temp().filePath(QStringLiteral("ambrel_products_page_photos")) : given;
}

QString photoShop(int products) {
    return QDir::temp().filePath(QStringLiteral("ambrel_products_page_photos_%1.db").arg(products));
}

// A photograph-like picture: a sky-to-ground gradient, soft shapes and grain, so its JPEG
// costs what a phone's does to read.
QImage drawPhoto(QSize size, quint32 seed) {
    quint32 state = seed * 2654435761u + 1u;
    const auto next = [&state](int below) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state % quint32(std::max(1, below)));
    };
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(next(360), 90 + next(80), 200 + next(55)));
    sky.setColorAt(1, QColor::fromHsv(next(360), 60 + next(120), 60 + next(120)));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 16; ++i) {
        QColor color = QColor::fromHsv(next(360), 40 + next(200), 40 + next(215));
        color.setAlpha(60 + next(160));
        painter.setBrush(color);
        const int w = size.width() / 12 + next(size.width() / 3);
        const int h = size.height() / 12 + next(size.height() / 3);
        painter.drawEllipse(next(size.width()) - w / 2, next(size.height()) - h / 2, w, h);
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = next(13) - 6;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image;
}

QString photoPath(int i) { return QDir(photoFolder()).absoluteFilePath(QStringLiteral("photo_%1.jpg").arg(i + 1)); }
QString drawnPath(int i) { return QDir(photoFolder()).absoluteFilePath(QStringLiteral("drawn_%1.jpg").arg(i + 1)); }

// The photos, made where missing: kDrawn drawn three at a time, and every product's own
// file a hard link to one of them. The application reads each file as its own (its own
// name, copy and decode); only the disk holds a drawn photo once, since thousands of
// camera-sized files would fill a shared machine's disk.
bool ensurePhotos() {
    if (!QDir().mkpath(photoFolder())) return false;
    std::vector<int> missing;
    for (int i = 0; i < kDrawn; ++i)
        if (!QFileInfo::exists(drawnPath(i))) missing.push_back(i);
    if (!missing.empty()) {
        std::fprintf(stderr, "drawing %zu photos into %s ...\n", missing.size(), qPrintable(photoFolder()));
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        std::atomic<bool> failed = false;
        QtConcurrent::blockingMap(&pool, missing, [&failed](int i) {
            // written aside and renamed, so an interrupted run leaves no half photo
            const QString path = drawnPath(i);
            const QString part = path + QStringLiteral(".part");
            if (!drawPhoto(kPhotoSize, quint32(i + 1)).save(part, "JPEG", 90) || !QFile::rename(part, path))
                failed = true;
        });
        if (failed) return false;
    }
    for (int i = 0; i < kPhotos; ++i) {
        const QByteArray link = QFile::encodeName(photoPath(i));
        if (!QFileInfo::exists(photoPath(i)) &&
            ::link(QFile::encodeName(drawnPath(i % kDrawn)).constData(), link.constData()) != 0)
            return false;
    }
    return true;
}

// "--seed-photos <file> <products>": the demo shop with its history, its products showing
// the photos in turn (by creation order).
int runSeedPhotosChild(const QString& path, int products) {
    if (!QFileInfo::exists(path)) {
        DemoDataOptions options;
        options.productCount = products;
        options.history = true;
        QCoro::waitFor(writeDemoDatabase(path, options));
    }
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SearchFoldFunction::install(db);
    SQLite::Statement photos(db, "UPDATE products SET image_url = ?1 || '/photo_' || (n % ?2 + 1) || '.jpg' "
                                 "FROM (SELECT rowid AS r, row_number() OVER (ORDER BY created_at, rowid) - 1 AS n "
                                 "FROM products) AS ordered WHERE products.rowid = ordered.r");
    photos.bind(1, QDir(photoFolder()).absolutePath().toStdString());
    photos.bind(2, kPhotos);
    photos.exec();
    return 0;
}

bool ensurePhotoShop(int products) {
    if (!ensurePhotos()) return false;
    const QString path = photoShop(products);
    if (QFileInfo::exists(path)) return true;
    std::fprintf(stderr, "writing %s ...\n", qPrintable(path));
    // The shared demo shop of this size, when there is one, with the photos added to a copy.
    const QString shared =
        QDir(qEnvironmentVariable("AMBREL_BENCH_DATA")).filePath(QStringLiteral("demo_%1.db").arg(products));
    if (!qEnvironmentVariableIsEmpty("AMBREL_BENCH_DATA") && QFileInfo::exists(shared) && !QFile::copy(shared, path))
        return false;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(g_program, {QStringLiteral("--seed-photos"), path, QString::number(products)});
    const bool ok = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!ok) QFile::remove(path);
    return ok;
}

enum class PicturesStart { memory, disk, first };

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

// One key pressed in the search field: filter, sort and page the catalogue, rebuild the
// shown cards and repaint the window; then the pictures in sight, as they arrive.
// Args: products, how pictures start (PicturesStart), grid (1) or list (0).
void BM_SearchKeystrokePhotos(benchmark::State& state) {
    const int products = int(state.range(0));
    const auto start = PicturesStart(state.range(1));
    const bool grid = state.range(2) == 1;
    if (!ensurePhotoShop(products)) {
        state.SkipWithError("the photo shop could not be written");
        return;
    }
    Page& p = openPage(photoShop(products));
    if (!p.window) showPage(p);
    waitFor([&] { return pageLoaded(p); });
    if (grid != (p.screen->list()->shown() == ProductListView::Shown::grid)) {
        auto* toggle = p.screen->filterBar()->viewToggle();
        (grid ? toggle->gridButton() : toggle->listButton())->click();
    }
    repaintUntilSettled(p);
    drain(200);
    QLineEdit* edit = p.screen->filterBar()->searchBar()->field()->lineEdit();
    edit->setFocus();
    // a word typed and erased again, so results change with every key
    const QList<QPair<int, QString>> keys{{Qt::Key_C, "c"},        {Qt::Key_O, "o"},        {Qt::Key_L, "l"},
                                          {Qt::Key_A, "a"},        {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""},
                                          {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}};
    const QString copies = QDir(photoFolder()).filePath(QStringLiteral(".thumbs"));
    ThumbnailCache& cache = ThumbnailCache::instance();
    // One key, then the window's work until the cards and every picture in sight have
    // painted: the milliseconds until the cards had, and until the pictures had.
    const auto type = [&](const QPair<int, QString>& typed) {
        const auto& [key, text] = typed;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &release);
        double cardsMs = -1;
        paintChanges();
        for (;;) {
            if (cardsMs < 0 && p.screen->list()->showsCurrentState()) cardsMs = timer.nsecsElapsed() / 1e6;
            if (cardsMs >= 0 && picturesShown(p)) break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            paintChanges();
        }
        return std::pair{cardsMs, timer.nsecsElapsed() / 1e6};
    };
    // Pictures in memory are the steady state of typing: the words typed once before the
    // timed keys, so that none of these reads a picture (the first round reads each page's).
    if (start == PicturesStart::memory)
        for (const auto& typed : keys) {
            type(typed);
            drain(15);
        }
    const double spinBefore = BenchFloor::spinMs();
    std::vector<double> cards, pictures, floor;
    // The pictures in sight after each key, the same each time the key comes round.
    std::vector<std::vector<QString>> inSight(keys.size());
    const auto runFloor = [&](std::size_t key) {
        if (start == PicturesStart::first)
            floor.push_back(decodeFloorMs(inSight[key], cache.readerCount(), ThumbnailFiles::kSide));
    };
    double shownPictures = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t key = i++ % keys.size();
        // Which of the two goes first alternates once the key's pictures are known.
        const bool floorFirst = i % 2 == 0 && !inSight[key].empty();
        state.PauseTiming();
        if (floorFirst) runFloor(key);
        if (start != PicturesStart::memory) cache.clear();
        if (start == PicturesStart::first) QDir(copies).removeRecursively();
        state.ResumeTiming();
        const auto [cardsMs, picturesMs] = type(keys[key]);
        cards.push_back(cardsMs);
        pictures.push_back(picturesMs);
        state.SetIterationTime(cardsMs / 1e3);
        state.PauseTiming();
        inSight[key] = picturesInSight(p);
        shownPictures += double(inSight[key].size());
        if (!floorFirst) runFloor(key);
        drain(15);  // stale cards are deleted between keystrokes
        state.ResumeTiming();
    }
    // A virtual machine's processor can change its pace within a run: how fast it spun
    // before and after the keys.
    state.counters["spin_before_ms"] = spinBefore;
    state.counters["spin_after_ms"] = BenchFloor::spinMs();
    state.counters["cards_ms"] = median(cards);
    state.counters["cards_p90_ms"] = percentile(cards, 0.9);
    state.counters["pictures_ms"] = median(pictures);
    state.counters["pictures_p90_ms"] = percentile(pictures, 0.9);
    state.counters["pictures_max_ms"] = percentile(pictures, 1.0);
    if (!floor.empty()) {
        state.counters["floor_ms"] = median(floor);
        state.counters["ratio"] = median(pictures) / median(floor);
    }
    state.counters["in_sight"] = cards.empty() ? 0 : shownPictures / double(cards.size());
    state.counters["cache_MiB"] = double(cache.usedBytes()) / (1024.0 * 1024.0);
    state.counters["products"] = products;
    state.counters["peak_MiB"] = peakMiB();
}

}  // namespace

BENCHMARK(BM_ProductsPageFirstOpen)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(BM_SearchKeystrokePhotos)
    ->ArgNames({"products", "start", "grid"})
    ->Args({3000, int(PicturesStart::memory), 0})
    ->Args({3000, int(PicturesStart::disk), 0})
    ->Args({3000, int(PicturesStart::first), 0})
    ->Args({3000, int(PicturesStart::memory), 1})
    ->Args({3000, int(PicturesStart::disk), 1})
    ->Args({3000, int(PicturesStart::first), 1})
    ->Args({100000, int(PicturesStart::disk), 1})
    ->Args({100000, int(PicturesStart::first), 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(48);

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--open-page") == 0)
        return runOpenPageChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--floor") == 0)
        return runFloorChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--seed") == 0)
        return runSeedChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--seed-photos") == 0)
        return runSeedPhotosChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    g_program = QCoreApplication::applicationFilePath();
    // Pictures are read on every processor this process may use but one (taskset decides).
    std::fprintf(stderr, "processors %d, picture readers %d, spin %.0f ms\n", QThread::idealThreadCount(),
                 ThumbnailCache::instance().readerCount(), BenchFloor::spinMs());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& [path, open] : pages())
        if (open) open->window.reset();
    drain(50);
    pages().clear();
    serviceLocator().reset();
    return 0;
}
