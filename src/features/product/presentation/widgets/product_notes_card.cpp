#include "features/product/presentation/widgets/product_notes_card.h"

#include "core/theme/app_text_styles.h"
#include "core/widgets/app_label.h"

namespace {

AppLabel* noteLabel(const QString& note) {
    auto* label = new AppLabel(note, AppTextStyles::body().withLineHeight(1.4));
    label->setMaxLines(0);
    return label;
}

}  // namespace

ProductNotesCard::ProductNotesCard(const QString& note, QWidget* parent)
    : DesktopDetailCard(QStringLiteral("notes"), QStringLiteral("Notes"), {noteLabel(note)}, parent) {}
