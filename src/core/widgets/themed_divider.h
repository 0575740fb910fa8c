#pragma once

#include "core/theme/app_theme_colors.h"

class QWidget;

// A one-pixel line in a theme role, outlineVariant unless given: the rule between parts
// of a card or a dialog.
QWidget* themedDivider(QWidget* parent, AppThemeColors::Role role = &AppThemeColors::outlineVariant);
