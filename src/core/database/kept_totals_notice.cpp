#include "core/database/kept_totals_notice.h"

KeptTotalsNotice& KeptTotalsNotice::instance() {
    // Never destroyed: a page may still be disconnecting from it as the program ends.
    static auto* notice = new KeptTotalsNotice;
    return *notice;
}
