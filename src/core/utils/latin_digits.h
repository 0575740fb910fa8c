#pragma once

#include <QString>

// A typed number in the digits the program reads: Arabic-Indic and Eastern Arabic-Indic digits
// as 0-9 and the Arabic decimal separator (٫) as a point; every other character as it was.
QString latinDigits(const QString& text);
