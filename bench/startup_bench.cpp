// The application's start in new processes, beside its floor: a bare Qt Widgets window of the
// same size (bare_window) started the same way, the two alternating. Each process writes
// its moments (AMBREL_STARTUP_MARKS, core/startup/startup_marks.h) on the system's monotonic
// clock; times run from just before the process is started, so they include what happens
// before `main`.
//  - first frame: the window's first paint handed to the window system;
//  - home: the home page painted with its data (the floor: its first frame);
//  - peak: the process's peak resident memory half a second after the home.
// Shops: "empty" (a data folder after its first start) and "demo" (the demo shop, 100,000
// products and two years of trading; AMBREL_STARTUP_DB names one, else it is written in the
// temporary folder; AMBREL_BENCH_DATA as for the other benches), copied. "cold" drops the programs' and libraries' pages (and the shop file's)
// from the page cache before each start, for both; pages that another running process maps
// stay. AMBREL_STARTUP_APP names the program to start in place of the build's. Needs a display: run it under xvfb-run when there is none.
#include "bench_floor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kDemoProducts = 100000;
constexpr int kMarkWaitMs = 60000;
constexpr int kPeakSettleMs = 500;

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString program(const char* name) {
    const QDir bench(QCoreApplication::applicationDirPath());
    return bench.absoluteFilePath(name == std::string("ambrel") ? QStringLiteral("../ambrel")
                                                                : QString::fromLatin1(name));
}

// The program's own file and every library `ldd` names.
QStringList filesOf(const QString& executable) {
    QStringList files{executable};
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {executable});
    ldd.waitForFinished(-1);
    for (const QString& line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype arrow = line.indexOf(QStringLiteral("=> "));
        if (arrow < 0) continue;
        const QString path = line.mid(arrow + 3).section(QLatin1Char(' '), 0, 0);
        if (path.startsWith(QLatin1Char('/'))) files << QFileInfo(path).canonicalFilePath();
    }
    return files;
}

void dropFromPageCache(const QStringList& files) {
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// A data folder of its own: the shop's file, preferences and log inside it.
struct Shop {
    QTemporaryDir folder;
    QStringList coldFiles;  // the shop file, dropped with the programs in a cold start

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), folder.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), folder.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
        // The host name never answers: the offline road into the home, as without a network.
        env.insert(QStringLiteral("AMBREL_BACKEND_URL"), QStringLiteral("https://ambrel-offline.invalid"));
        env.insert(QStringLiteral("AMBREL_STARTUP_MARKS"), QStringLiteral("1"));
        return env;
    }
};

struct Figures {
    std::map<std::string, double> marksMs;  // from just before the start
    double peakMiB = 0;
};

double peakMiBOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the program, waits for its "home" mark, reads its peak memory and ends it.
Figures startOnce(const QString& executable, const Shop& shop) {
    QProcess child;
    child.setProcessEnvironment(shop.environment());
    child.setProgram(executable);
    const long long startedAt = monotonicNs();
    child.start();
    if (!child.waitForStarted(kMarkWaitMs)) throw std::runtime_error("could not start " + executable.toStdString());
    Figures figures;
    QByteArray pending;
    QElapsedTimer waited;
    waited.start();
    while (!figures.marksMs.count("home")) {
        if (waited.elapsed() > kMarkWaitMs || child.state() != QProcess::Running) {
            std::string marks;
            for (const auto& [name, ms] : figures.marksMs) marks += name + " ";
            throw std::runtime_error(executable.toStdString() + " never painted its home (exit " +
                                     std::to_string(child.exitCode()) + ", marks: " + marks +
                                     "): " + pending.toStdString() + child.readAllStandardError().toStdString());
        }
        child.waitForReadyRead(100);
        pending += child.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> parts = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (parts.size() == 3 && parts[0] == "ambrel-mark")
                figures.marksMs[parts[1].toStdString()] = (parts[2].toLongLong() - startedAt) / 1e6;
        }
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kPeakSettleMs) child.waitForReadyRead(int(kPeakSettleMs - settle.elapsed()));
    figures.peakMiB = peakMiBOf(child.processId());
    child.kill();
    child.waitForFinished(-1);
    return figures;
}

std::unique_ptr<Shop> makeShop(bool demo, const QString& app) {
    auto shop = std::make_unique<Shop>();
    if (!shop->folder.isValid()) throw std::runtime_error("no temporary folder");
    if (demo) {
        const QString source =
            BenchFloor::historyDatabase("AMBREL_STARTUP_DB", QStringLiteral("startup_demo"), kDemoProducts);
        const QString folder = shop->folder.filePath(QStringLiteral("Ambrel/Database"));
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(QStringLiteral("inventory.db"));
        // A copy: a start may write to its shop, and the demo shop may be shared.
        QProcess copy;
        copy.start(QStringLiteral("cp"), {QStringLiteral("--reflink=auto"), source, target});
        if (!copy.waitForFinished(-1) || copy.exitCode() != 0)
            throw std::runtime_error("could not copy the demo shop to " + folder.toStdString());
        shop->coldFiles << target;
    }
    // The first start creates what a start finds afterwards (the file, the folders).
    startOnce(app, *shop);
    return shop;
}

// One of each, for the warm and the cold starts.
Shop& shopFor(bool demo, const QString& app) {
    static std::map<bool, std::unique_ptr<Shop>> shops;
    std::unique_ptr<Shop>& shop = shops[demo];
    if (!shop) shop = makeShop(demo, app);
    return *shop;
}

void BM_Start(benchmark::State& state) {
    const bool demo = state.range(0) == 1;
    const bool cold = state.range(1) == 1;
    // AMBREL_STARTUP_APP names another build's program (to compare two builds).
    const QString app = qEnvironmentVariableIsEmpty("AMBREL_STARTUP_APP") ? program("ambrel")
                                                                          : qEnvironmentVariable("AMBREL_STARTUP_APP");
    const QString floorProgram = program("bare_window");
    for (const QString& needed : {app, floorProgram})
        if (!QFileInfo(needed).isExecutable()) throw std::runtime_error("missing " + needed.toStdString());
    const Shop& shop = shopFor(demo, app);
    const Shop floorShop;
    QStringList appFiles = filesOf(app) + shop.coldFiles;
    const QString soundModule = QFileInfo(app).dir().filePath(QStringLiteral("ambrel_sound_device.so"));
    if (QFileInfo::exists(soundModule)) appFiles += filesOf(soundModule);
    const QStringList floorFiles = filesOf(floorProgram);

    std::map<std::string, std::vector<double>> app_, floor_;
    std::vector<double> appPeak, floorPeak, ratios;
    int round = 0;
    for (auto _ : state) {
        Figures a, f;
        auto runApp = [&] {
            if (cold) dropFromPageCache(appFiles);
            a = startOnce(app, shop);
        };
        auto runFloor = [&] {
            if (cold) dropFromPageCache(floorFiles);
            f = startOnce(floorProgram, floorShop);
        };
        if (round++ % 2 == 0) {
            runApp();
            runFloor();
        } else {
            runFloor();
            runApp();
        }
        state.SetIterationTime(a.marksMs["first-frame"] / 1e3);
        for (const auto& [name, ms] : a.marksMs) app_[name].push_back(ms);
        for (const auto& [name, ms] : f.marksMs) floor_[name].push_back(ms);
        appPeak.push_back(a.peakMiB);
        floorPeak.push_back(f.peakMiB);
        ratios.push_back(a.marksMs["first-frame"] / f.marksMs["first-frame"]);
    }
    state.counters["main_ms"] = median(app_["main"]);
    state.counters["first_frame_ms"] = median(app_["first-frame"]);
    state.counters["home_data_ms"] = median(app_["home-data"]);
    state.counters["home_ms"] = median(app_["home"]);
    state.counters["peak_MiB"] = median(appPeak);
    state.counters["floor_main_ms"] = median(floor_["main"]);
    state.counters["floor_first_frame_ms"] = median(floor_["first-frame"]);
    state.counters["floor_peak_MiB"] = median(floorPeak);
    state.counters["x_floor"] = median(ratios);
}
BENCHMARK(BM_Start)
    ->ArgNames({"demo", "cold"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
