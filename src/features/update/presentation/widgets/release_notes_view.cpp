#include "features/update/presentation/widgets/release_notes_view.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"

#include <QVBoxLayout>

ReleaseNotesView::ReleaseNotesView(const QString& notes, const AppTextStyle& style, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const QString& line : notes.split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.isEmpty()) continue;
        paragraphs_ << text;
        auto* label = new AppLabel(text, style, this);
        label->setColor(&AppThemeColors::onSurfaceVariant);
        label->setMaxLines(0);
        // Notes come in the publisher's language, whatever the application's.
        label->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        column->addWidget(label);
    }
}
