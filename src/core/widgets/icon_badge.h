#pragma once

#include "core/theme/app_theme.h"

#include <QColor>
#include <QString>

class DecoratedBox;
class QWidget;

// An icon centred on a rounded square of a fill colour: a dialog's or a tile's mark.
DecoratedBox* makeIconBadge(const QString& icon, const QColor& fill, const ThemeColor& color, int side, int iconSize,
                            int radius, QWidget* parent = nullptr);
