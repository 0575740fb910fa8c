#pragma once

class QPushButton;

// Styles a flat text button in the primary colour (a link under a form) for the active
// theme, and again whenever the theme changes.
void styleTextButton(QPushButton* button, int minHeight = 36, int sidePadding = 12);
