#include "features/auth/presentation/widgets/auth_form_parts.h"

#include "core/format/validators.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/theme/text_button_style.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace auth {

namespace {

class FocusLossValidator : public QObject {
public:
    FocusLossValidator(CustomTextField* field, QObject* editor) : QObject(field), field_(field) {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            // Only a move by the user: not a window losing activation or a dialog opening.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
                reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason)
                field_->validate();
        }
        return false;
    }

private:
    CustomTextField* field_;
};

}  // namespace

void holdButton(AppButton* button, std::chrono::seconds wait, std::function<void()> action) {
    if (!button) return;
    auto* timer = button->findChild<QTimer*>(QStringLiteral("AuthButtonHold"), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(button);
        timer->setObjectName(QStringLiteral("AuthButtonHold"));
        timer->setSingleShot(true);
    }
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(timer, &QTimer::timeout, button,
                     [button, action = std::move(action)] { button->setOnPressed(action); });
    button->setOnPressed({});
    timer->start(wait);
}

AuthTextButton::AuthTextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    styleTextButton(this, 32, 8);
}

CustomTextField* makeField(const FieldSetup& field, QWidget* parent) {
    CustomTextField::Options options;
    options.hint = field.hint;
    options.obscureText = field.obscure;
    options.keyboardType = field.keyboard;
    options.validator = field.validator;
    options.maxLines = 1;
    if (!field.icon.isEmpty())
        options.prefixIcon = new MaterialIconView(field.icon, 20, ThemeColor(&AppThemeColors::onSurfaceVariant));
    return new CustomTextField(field.label, options, parent);
}

std::optional<QString> validateEmailField(const QString& value) { return Validators::validateEmail(value.trimmed()); }

void validateOnFocusLoss(CustomTextField* field) {
    if (QWidget* editor = field->field()->editor()) new FocusLossValidator(field, editor);
}

bool validateAll(std::initializer_list<CustomTextField*> fields) {
    bool valid = true;
    for (CustomTextField* field : fields) valid = field->validate() && valid;
    return valid;
}

AuthPlainPage::AuthPlainPage(std::function<void()> onBack, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 8, 4);
    if (onBack) {
        // The arrow points back in the reading direction.
        auto backIcon = [] {
            return Localization::instance().isRightToLeft() ? QStringLiteral("arrow_forward")
                                                            : QStringLiteral("arrow_back");
        };
        back_ = new AppIconButton(backIcon(), 24, ThemeColor(&AppThemeColors::onSurface), bar);
        connect(&Localization::instance(), &Localization::localeChanged, back_,
                [button = back_, backIcon] { button->setIconName(backIcon()); });
        back_->setObjectName(QStringLiteral("AuthBackButton"));
        back_->setPadding(8);
        connect(back_, &QAbstractButton::clicked, this, [onBack] { onBack(); });
        barRow->addWidget(back_);
    }
    barRow->addStretch(1);
    outer->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(24, 24, 24, 24);
    bodyColumn->addStretch(1);
    auto* row = new QHBoxLayout;
    auto* content = new QWidget(body);
    content->setMaximumWidth(400);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
    bodyColumn->addLayout(row);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    makeScrollAreaTransparent(scroll);
    outer->addWidget(scroll, 1);
}

void AuthPlainPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::colors().background);
}

}  // namespace auth
