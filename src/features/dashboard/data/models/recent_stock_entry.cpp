#include "features/dashboard/data/models/recent_stock_entry.h"
