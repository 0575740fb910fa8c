// Planted in data code: a widget helper of core, which data libraries cannot build.
#include "core/widgets/responsive.h"

int plantedCoreWidget() { return 0; }
