#pragma once

#include "core/storage/box_type_adapter.h"
#include "core/storage/box_value.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BoxFile;
class QThreadPool;
struct BoxFrame;

// One open box: its entries in memory, ordered by key (whole numbers first), and its file
// on disk. Reads answer from memory; a write reaches memory only once it is on disk.
// Obtained from BoxStore::openBox; used on the UI thread.
class Box : public std::enable_shared_from_this<Box> {
public:
    ~Box();

    QString name() const { return name_; }

    bool containsKey(const BoxKey& key) const { return entries_.contains(key); }
    std::optional<BoxValue> get(const BoxKey& key) const;
    // In key order.
    std::vector<BoxValue> values() const;
    std::size_t size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.empty(); }
    // Frames of the file could not be read, so entries may be missing or older than they
    // were written; true until the next write has replaced the file.
    bool isDamaged() const { return damaged_; }

    QCoro::Task<> put(BoxKey key, BoxValue value);
    // One file write for all of them: either every entry is stored or none.
    QCoro::Task<> putAll(std::vector<std::pair<BoxKey, BoxValue>> entries);
    // Stores the value under one more than the highest whole-number key the box has
    // seen (0 for the first) and answers that key.
    QCoro::Task<quint32> add(BoxValue value);

private:
    friend class BoxStore;
    Box(QString name, std::shared_ptr<QThreadPool> worker, std::shared_ptr<BoxAdapters> adapters);

    void apply(const std::vector<BoxFrame>& frames);
    void noteKey(const BoxKey& key);

    QString name_;
    std::shared_ptr<QThreadPool> worker_;
    std::shared_ptr<BoxAdapters> adapters_;
    std::shared_ptr<BoxFile> file_;  // touched on the worker only
    std::map<BoxKey, BoxValue> entries_;
    qint64 autoIncrement_ = -1;
    bool damaged_ = false;
};
