#include "features/pos/data/models/pos_product.h"
