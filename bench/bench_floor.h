#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// What the benchmarks that time a page against its floor on a shop's long history share.
namespace BenchFloor {

// The demo shop (products, two years of trading up to today) at the path in the environment
// variable when it is set, else "demo_<products>.db" in the folder AMBREL_BENCH_DATA names
// when that file exists, else in the temporary folder under the stem, written once a day;
// brought to the current schema, as a start does, before a floor's connection reads it.
QString historyDatabase(const char* variable, const QString& stem, int products);

// The peak resident memory of this process's own image in MiB. Unlike getrusage, it does not
// carry over the peak of a parent that forked it.
double ownPeakMiB();

// A connection of its own, with the application's settings (foreign keys, temporary store in
// memory, the same cache), that runs statements as a reader of the rows would.
class Connection {
public:
    explicit Connection(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Steps through every row and reads every column; the first column's texts and whole
    // numbers go to firstColumn when given.
    void run(const QString& sql, const QVariantList& args = {}, QStringList* firstColumn = nullptr);

private:
    sqlite3* db_ = nullptr;
};

// ---- the application's own statements, replayed ------------------------------------------------

// One run of a statement by one of the process's connections: its text, the values bound, the
// rows stepped and whether it was stepped to its end, and whether the statement had run
// before (cached: prepared once, as the connection's statement cache holds them).
struct Step {
    struct Value {
        int index = 0;
        int type = 0;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
        long long integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    int connection = 0;  // in the order the connections first ran a statement
    QByteArray sql;
    std::vector<Value> values;
    bool cached = false;
    long long rows = 0;
    bool done = false;
    bool ended = false;  // stepped to its end, reset or finalized
};
using Script = std::vector<Step>;

// Records every statement this process's connections run while it lives (one at a time), as
// they run it, by standing between them and sqlite3_step and the bind calls. Nothing else
// is slowed while no recording lives but a check of one flag. A process started with
// AMBREL_BENCH_RECORD=<file> records from its start and writes its script there at exit.
class Recording {
public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    // What ran to its end, reset or finalized since the recording began; the recording goes on.
    Script script() const;
    // Ends the recording; answers script() of that moment, so a statement still running
    // (one the timed work left behind) is not part of it.
    Script stop();
};

void saveScript(const Script& script, const QString& path);
Script loadScript(const QString& path);
// The statements' texts, one a line, with their rows and whether they were cached: for a
// person checking what a floor replays.
QString describe(const Script& script);
// Prints describe(script) under the name on stderr when AMBREL_BENCH_SHOW_SCRIPT is set.
void showIfAsked(const std::string& name, const Script& script);

// The floor: the recorded statements through the C API on connections of its own, opened as
// the application opens its file (read-write, a busy time-out), each statement bound to the
// recorded values and stepped as far as the application stepped it, every column of every
// row read. A statement the application took from its statement cache is taken from this
// replay's own cache of prepared statements (prepared at its first use, held across runs); one the
// application prepared anew is prepared anew here too.
class Replay {
public:
    // opening: what each of its connections runs first, as the application's connection ran
    // it when it opened the file (openingScript()); a first visit's script holds it already.
    explicit Replay(const QString& path, Script opening = {});
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
    // Opens the connections the script runs on that are not open yet.
    void open(const Script& script);
    void run(const Script& script);

private:
    sqlite3* connection(int index);
    void runOn(sqlite3* db, int index, const Step& step, double& sink);
    QByteArray path_;
    Script opening_;
    std::vector<sqlite3*> connections_;
    std::map<std::pair<int, QByteArray>, sqlite3_stmt*> cache_;
};

// What the application's connection runs when it opens the file (its pragmas, the schema
// version, the kept totals' check): recorded from an open of the file through
// DatabaseService, so a warm floor's connection has the application's settings.
Script openingScript(const QString& path);

// ---- fair conditions -----------------------------------------------------------------------------

// Pins this process (and so every thread and child it starts after) to one processor: the
// one AMBREL_BENCH_CPU names, else the one it runs on when it may run on several. Answers
// the processor, and prints it with spinMs() on stderr.
int pinToOneProcessor();

// Points the debug log into a temporary folder while it lives, unless AMBREL_DEBUG_LOG is
// set: opening a database writes a diagnostics line, which stays out of the user's own log.
class PrivateDebugLog {
public:
    PrivateDebugLog();

private:
    QTemporaryDir folder_;
};

// The main of a bench that runs in one process: pinned to one processor, the benchmarks
// run, then this process's peak memory printed. Call it with a QCoreApplication alive.
int runPinnedBenchmarks(int argc, char** argv);
// The milliseconds a fixed spin loop takes on this processor now: how fast it spins.
double spinMs();

// Drops the file's pages (and its journal's) from the system's page cache, so the next
// reader reads them from disk as after a boot. Answers the share of the file's pages still
// cached afterwards (0 when dropped; 1 when the system kept them).
double dropFromPageCache(const QString& path);

// ---- first visits in new processes ---------------------------------------------------------------

// What a child process printed: its milliseconds and its peak MiB.
struct ChildFigures {
    double ms = -1;
    double peakMiB = -1;
};
// The last line a child prints: "<milliseconds> <peak MiB>".
void printChildFigures(double ms);

// Runs this program again with the arguments (and the environment's extra variables);
// throws when it fails or prints no figures.
ChildFigures runChild(const QStringList& arguments, const QStringList& environment = {});

// A child mode every bench with first visits handles at the start of main:
// "--replay <file> <script>" opens the file as the application does and replays the script
// from its start, then prints its figures. Answers the exit code, or -1 when argv asks
// for something else.
int replayChildMain(int argc, char** argv);

// A first visit in new processes, the application's beside its floor's: one untimed child
// runs the application's visit (appArguments: a child mode of this program that opens the
// file, makes the visit and prints its figures) while recording its statements, then the
// rounds alternate which of the two goes first, each child starting with the file's pages
// dropped from the page cache.
struct FirstVisit {
    double appMs = 0;
    double floorMs = 0;
    double appPeakMiB = 0;
    double floorPeakMiB = 0;
    double ratio() const { return floorMs > 0 ? appMs / floorMs : 0; }
    int statements = 0;  // that the floor replays
    bool cacheDropped = false;
};
FirstVisit firstVisit(const QString& file, const QStringList& appArguments, int rounds);

double median(std::vector<double> values);

}  // namespace BenchFloor
