#include "features/auth/presentation/screens/auth_screen_texts.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

namespace auth {

void styleMutedLabel(QLabel* label) {
    auto apply = [label] {
        label->setFont(AppFonts::ui(14));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppTheme::colors().onSurfaceVariant);
        label->setPalette(palette);
    };
    apply();
    AppTheme::onChange(label, apply);
}

}  // namespace auth
