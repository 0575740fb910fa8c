#pragma once

#include <QObject>

#include <memory>
#include <utility>

// Signals cannot live in a template, so the QObject part sits here.
class CubitBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void stateChanged();
};

// A state holder publishing immutable states of type S.
// Coroutines take `auto alive = lifeGuard();` before their first co_await and stop when
// `*alive` turns false (the holder was closed or destroyed while they waited).
template <typename S>
class Cubit : public CubitBase {
public:
    explicit Cubit(S initial, QObject* parent = nullptr) : CubitBase(parent), state_(std::move(initial)) {}
    ~Cubit() override { *alive_ = false; }

    const S& state() const { return state_; }

    void close() {
        if (closed_) return;
        closed_ = true;
        *alive_ = false;
        onClose();
    }
    bool isClosed() const { return closed_; }

    std::shared_ptr<const bool> lifeGuard() const { return alive_; }

protected:
    void emit(S next) {
        if (closed_) return;
        state_ = std::move(next);
        Q_EMIT stateChanged();
    }

    // For states that compare by value: an equal state is dropped.
    void emitIfChanged(S next) {
        if (closed_ || next == state_) return;
        emit(std::move(next));
    }

    virtual void onClose() {}

private:
    S state_;
    bool closed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
