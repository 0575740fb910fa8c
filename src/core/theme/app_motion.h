#pragma once

#include <QAbstractAnimation>

// Animations that honour the animations setting.
namespace AppMotion {
// Starts `animation`. With animations off a transition jumps to its end at once (its
// finished signal still comes) and a looping one stays on its first frame; a loop that
// is running when animations are turned off stops there.
void start(QAbstractAnimation* animation,
           QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);
}  // namespace AppMotion
