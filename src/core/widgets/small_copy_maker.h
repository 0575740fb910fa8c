#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Makes the missing small copies (ThumbnailFiles) of many pictures, one after another on a
// thread of its own at idle priority: it takes a processor only when nothing else wants it,
// so the copies are there before the pictures are first shown without slowing the counter
// or a page. A picture that already has its copy costs one look at the disk; one that is
// missing or unreadable is passed over. Used from one thread; the thread stops with it.
class SmallCopyMaker : public QObject {
    Q_OBJECT
public:
    explicit SmallCopyMaker(QObject* parent = nullptr);
    ~SmallCopyMaker() override;

    // Queued behind the pictures added before; a picture already waiting is not added twice.
    void add(const QStringList& pictures);
    // Nothing is waiting or being made.
    bool isIdle() const;
    // Pictures handed to it so far (each counted once).
    int addedCount() const;
    int madeCount() const;
    // Pictures that could not be read (or their copies not written).
    int failedCount() const;

Q_SIGNALS:
    // Everything added has been looked at (on the thread that made this object).
    void idle();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
