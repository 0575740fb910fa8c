#include "features/characteristics/presentation/dialogs/fixed_size_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace characteristics {

FixedSizeDialog::FixedSizeDialog(QSize size, QWidget* parent) : AppDialog(parent), size_(size) {
    setMinCardWidth(size.width());
    setMaxCardWidth(size.width());
}

QSize FixedSizeDialog::cardSizeFor(const QSize& windowSize) const {
    const QMargins m = insets();
    return QSize(qMin(size_.width(), qMax(0, windowSize.width() - m.left() - m.right())),
                 qMin(size_.height(), qMax(0, windowSize.height() - m.top() - m.bottom())));
}

QScrollArea* scrollingList(QWidget* parent, int spacing, QWidget** host, QVBoxLayout** list) {
    auto* scroll = makeScrollArea(Qt::Vertical, parent);
    *host = new QWidget;
    *list = new QVBoxLayout(*host);
    (*list)->setContentsMargins(0, 0, 0, 0);
    (*list)->setSpacing(spacing);
    scroll->setWidget(*host);
    makeScrollAreaTransparent(scroll);
    return scroll;
}

BoxDecoration cardOf(const QWidget* context) {
    AppDecorations::CardOptions options;
    options.context = context;
    return AppDecorations::card(options);
}

}  // namespace characteristics
