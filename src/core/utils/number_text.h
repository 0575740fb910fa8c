#pragma once

#include <QString>

// The shortest text that reads back as the same double, always with a fraction part
// ("12.0", "2.5"); exponent form outside [1e-6, 1e21) ("1e+21", "1.5e-7").
QString standardNumberText(double value);

// A quantity as shown on screen: whole units without a fraction ("12"), others as short as
// they read back ("2.5").
QString quantityText(double value);
