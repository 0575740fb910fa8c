#pragma once

#include <QLabel>
#include <QString>

namespace auth {

// The password fields' hint: ten full stops.
inline const QString kPasswordHint = QStringLiteral("..........");
// How long the screens' floating messages stay.
inline constexpr int kMessageDurationMs = 3000;

void styleMutedLabel(QLabel* label);

}  // namespace auth
