#include "core/database/kept_totals_notice.h"

#include "core/utils/ui_thread.h"

KeptTotalsNotice& KeptTotalsNotice::instance() {
    AMBREL_ASSERT_UI_THREAD("KeptTotalsNotice::instance");
    // Never destroyed: a page may still be disconnecting from it as the program ends.
    static auto* notice = new KeptTotalsNotice;
    return *notice;
}
