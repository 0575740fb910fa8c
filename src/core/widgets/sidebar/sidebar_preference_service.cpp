#include "core/widgets/sidebar/sidebar_preference_service.h"

#include "core/storage/preference_store.h"

namespace {
const QString kKey = QStringLiteral("sidebar_expanded");
}

QCoro::Task<bool> SidebarPreferenceService::getExpanded() const {
    co_return PreferenceStore::instance().getBool(kKey).value_or(true);
}

QCoro::Task<> SidebarPreferenceService::saveExpanded(bool expanded) const {
    PreferenceStore::instance().setBool(kKey, expanded);
    co_return;
}
