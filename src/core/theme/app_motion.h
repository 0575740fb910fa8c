#pragma once

#include <QAbstractAnimation>

#include <functional>

class QVariantAnimation;

// Animations that honour the animations setting.
namespace AppMotion {
// Starts `animation`. With animations off a transition jumps to its end at once (its
// finished signal still comes) and a looping one stays on its first frame; a loop that
// is running when animations are turned off stops there.
void start(QAbstractAnimation* animation,
           QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);

// An animation of its progress from 0 to 1 over ms (loops times; -1 for ever), each value
// handed to onTick; not started.
QVariantAnimation* progress(QObject* parent, int ms, std::function<void(qreal)> onTick, int loops = 1);
}  // namespace AppMotion
