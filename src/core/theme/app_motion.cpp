#include "core/theme/app_motion.h"

#include "core/theme/app_theme.h"

#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>

namespace {

const char* const kWatched = "ambrelMotionWatched";

void stillOnFirstFrame(QAbstractAnimation* animation) {
    animation->stop();
    animation->setCurrentTime(0);
}

}  // namespace

void AppMotion::start(QAbstractAnimation* animation, QAbstractAnimation::DeletionPolicy policy) {
    if (!animation) return;
    const bool loops = animation->loopCount() < 0;
    if (loops && !animation->property(kWatched).toBool()) {
        animation->setProperty(kWatched, true);
        AppTheme::onChange(animation, [animation] {
            if (!AppTheme::motion() && animation->state() == QAbstractAnimation::Running) stillOnFirstFrame(animation);
        });
    }
    if (AppTheme::motion()) {
        animation->start(policy);
        return;
    }
    if (loops) {
        stillOnFirstFrame(animation);
        return;
    }
    // Reaching the end while running stops it, which sends finished and honours the policy.
    animation->start(policy);
    if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->totalDuration());
}

QVariantAnimation* AppMotion::progress(QObject* parent, int ms, std::function<void(qreal)> onTick, int loops) {
    auto* animation = new QVariantAnimation(parent);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setLoopCount(loops);
    QObject::connect(animation, &QVariantAnimation::valueChanged, parent,
                     [onTick = std::move(onTick)](const QVariant& value) { onTick(value.toReal()); });
    return animation;
}
