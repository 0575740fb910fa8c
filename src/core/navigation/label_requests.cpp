#include "core/navigation/label_requests.h"

#include "core/navigation/app_hook.h"

namespace LabelRequests {

namespace {
struct LabelRequestsTag;
Opener& opener() { return appHook<LabelRequestsTag, Opener>(); }
}  // namespace

void setOpener(Opener value) { opener() = std::move(value); }

bool available() { return bool(opener()); }

void open(QWidget* parent, QList<LabelRequest> requests) {
    if (opener()) opener()(parent, std::move(requests));
}

}  // namespace LabelRequests
