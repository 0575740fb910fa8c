#include "core/storage/box_store.h"

#include "core/storage/box.h"
#include "core/storage/box_file.h"
#include "core/storage/box_frame_codec.h"
#include "core/utils/background.h"
#include "core/utils/ui_thread.h"

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace {

struct Loaded {
    std::shared_ptr<BoxFile> file;
    std::vector<BoxFrame> frames;
};

}  // namespace

struct BoxStore::Opening {
    QFuture<Loaded> future;
    std::shared_ptr<Box> box;
};

BoxStore::BoxStore()
    : worker_(new QThreadPool,
              [](QThreadPool* pool) {
                  pool->waitForDone();
                  delete pool;
              }),
      adapters_(std::make_shared<BoxAdapters>()) {
    worker_->setMaxThreadCount(1);
    worker_->setExpiryTimeout(-1);
}

BoxStore::~BoxStore() = default;

BoxStore& BoxStore::instance() {
    AMBREL_ASSERT_UI_THREAD("BoxStore::instance");
    static BoxStore store;
    return store;
}

void BoxStore::registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter) {
    const int typeId = adapter->typeId();
    if (typeId < 0 || typeId > 255 - 32) throw std::logic_error("Box adapter type ids run from 0 to 223.");
    if (adapters_->contains(typeId))
        throw std::logic_error("A box adapter is already registered for type " + std::to_string(typeId) + ".");
    adapters_->emplace(typeId, std::move(adapter));
}

QCoro::Task<std::shared_ptr<Box>> BoxStore::openBox(QString name) {
    const QString lowered = name.toLower();
    // A box belongs to its folder: after a change of home the same name is another box.
    const QString key = home_ + QLatin1Char('/') + lowered;
    // co_return copies only from a local or a const value: QCoro 0.8 moves from any other
    // lvalue, which would empty the store's own reference.
    if (const auto open = boxes_.find(key); open != boxes_.end()) {
        const std::shared_ptr<Box> box = open->second;
        co_return box;
    }

    std::shared_ptr<Opening> opening;
    if (const auto pending = opening_.find(key); pending != opening_.end()) {
        opening = pending->second;
    } else {
        if (home_.isEmpty())
            throw std::logic_error("BoxStore: the box \"" + lowered.toStdString() +
                                   "\" was opened before the home folder was set.");
        opening = std::make_shared<Opening>();
        opening->box = std::shared_ptr<Box>(new Box(lowered, worker_, adapters_));
        // Records are decoded on the worker with the adapters known now.
        opening->future = runOn(worker_.get(), [folder = home_, lowered, adapters = *adapters_] {
            Loaded loaded;
            loaded.file = BoxFile::open(folder, lowered);
            BoxFrameCodec::Parsed parsed = BoxFrameCodec::parse(loaded.file->bytes(), adapters);
            loaded.file->keepIntact(std::move(parsed.intact), parsed.damaged);
            loaded.frames = std::move(parsed.frames);
            return loaded;
        });
        opening_.emplace(key, opening);
    }

    try {
        const Loaded loaded = co_await opening->future;
        // The first caller to wake up finishes the opening; the others find it done.
        if (const auto pending = opening_.find(key); pending != opening_.end() && pending->second == opening) {
            opening_.erase(pending);
            opening->box->file_ = loaded.file;
            opening->box->damaged_ = loaded.file->isDamaged();
            opening->box->apply(loaded.frames);
            boxes_.emplace(key, opening->box);
        }
    } catch (...) {
        if (const auto pending = opening_.find(key); pending != opening_.end() && pending->second == opening)
            opening_.erase(pending);
        throw;
    }
    const std::shared_ptr<Box> box = opening->box;
    co_return box;
}
