#include "features/characteristics/presentation/widgets/fixed_size_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/decorated_box.h"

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

BoxDecoration cardOf(const QWidget* context) {
    AppDecorations::CardOptions options;
    options.context = context;
    return AppDecorations::card(options);
}

QWidget* themedDivider(AppThemeColors::Role role, QWidget* parent) {
    auto* line = new DecoratedBox([role](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = AppTheme::colors().*role;
        return d;
    }, parent);
    line->setFixedHeight(1);
    return line;
}

}  // namespace characteristics
