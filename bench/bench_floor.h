#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;

// What the benchmarks that time a page against its floor on a shop's long history share.
namespace BenchFloor {

// The demo shop (products, two years of trading up to today) at the path in the environment
// variable when it is set, else in the temporary folder under the stem, written once a day;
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

}  // namespace BenchFloor
