#include "core/storage/box.h"

#include "core/storage/box_file.h"
#include "core/storage/box_frame_codec.h"
#include "core/utils/background.h"

#include <QCoro/QCoroFuture>

#include <limits>
#include <stdexcept>

Box::Box(QString name, std::shared_ptr<QThreadPool> worker, std::shared_ptr<BoxAdapters> adapters)
    : name_(std::move(name)), worker_(std::move(worker)), adapters_(std::move(adapters)) {}

Box::~Box() = default;

std::optional<BoxValue> Box::get(const BoxKey& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

std::vector<BoxValue> Box::values() const {
    std::vector<BoxValue> result;
    result.reserve(entries_.size());
    for (const auto& [key, value] : entries_) result.push_back(value);
    return result;
}

void Box::noteKey(const BoxKey& key) {
    if (const auto* number = std::get_if<quint32>(&key)) autoIncrement_ = std::max<qint64>(autoIncrement_, *number);
}

void Box::apply(const std::vector<BoxFrame>& frames) {
    for (const BoxFrame& frame : frames) {
        noteKey(frame.key);
        if (frame.value) {
            entries_[frame.key] = *frame.value;
        } else {
            entries_.erase(frame.key);
        }
    }
}

QCoro::Task<> Box::put(BoxKey key, BoxValue value) {
    std::vector<std::pair<BoxKey, BoxValue>> entries;
    entries.emplace_back(std::move(key), std::move(value));
    co_await putAll(std::move(entries));
}

QCoro::Task<> Box::putAll(std::vector<std::pair<BoxKey, BoxValue>> entries) {
    auto self = shared_from_this();
    QByteArray frames;
    for (const auto& [key, value] : entries) frames += BoxFrameCodec::encode(key, value, *adapters_);
    // Named first: GCC 12 destroys temporaries inside a co_await expression twice.
    QFuture<void> written = runOn(worker_.get(), [file = file_, frames] { file->append(frames); });
    co_await written;
    damaged_ = false;
    for (auto& [key, value] : entries) {
        noteKey(key);
        entries_[key] = std::move(value);
    }
}

QCoro::Task<quint32> Box::add(BoxValue value) {
    auto self = shared_from_this();
    if (autoIncrement_ >= static_cast<qint64>(std::numeric_limits<quint32>::max()))
        throw std::runtime_error("The box \"" + name_.toStdString() + "\" has no free key left.");
    // Taken before the write so two adds in flight never share a key.
    const auto number = static_cast<quint32>(++autoIncrement_);
    // Arguments of an awaited call are named: GCC 12 destroys temporaries there twice.
    BoxKey key = number;
    co_await put(std::move(key), std::move(value));
    co_return number;
}
