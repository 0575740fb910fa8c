#pragma once

#include "core/storage/box_type_adapter.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <map>
#include <memory>

class Box;
class QThreadPool;

// The key-value box store: named boxes, each a file of frames in one home folder, and
// the adapters that write application records field by field. Box names are
// lower-cased. Used on the UI thread; file work runs on the store's own worker, one
// operation at a time, in the order asked.
class BoxStore {
public:
    BoxStore();
    ~BoxStore();
    BoxStore(const BoxStore&) = delete;
    BoxStore& operator=(const BoxStore&) = delete;

    // The application's store.
    static BoxStore& instance();

    // Boxes opened from now on live in this folder.
    void setHome(const QString& folder) { home_ = folder; }
    QString home() const { return home_; }

    bool isAdapterRegistered(int typeId) const { return adapters_->contains(typeId); }
    // Throws std::logic_error when the type id is taken.
    void registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter);

    // Opening a box that is open already (or being opened) in the current home gives the
    // same box. Throws when no home is set, the box is locked by another process or its
    // file cannot be read; a later call tries again.
    QCoro::Task<std::shared_ptr<Box>> openBox(QString name);

private:
    struct Opening;

    QString home_;
    std::shared_ptr<QThreadPool> worker_;
    std::shared_ptr<BoxAdapters> adapters_;
    std::map<QString, std::shared_ptr<Box>> boxes_;
    std::map<QString, std::shared_ptr<Opening>> opening_;
};
