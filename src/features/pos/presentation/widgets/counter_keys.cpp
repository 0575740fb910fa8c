#include "features/pos/presentation/widgets/counter_keys.h"

#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/keyboard_shortcut_chip.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace pos {

const std::vector<CounterKeyEntry>& counterKeys() {
    static const std::vector<CounterKeyEntry> keys{
        {CounterKey::help, Qt::Key_F1, "pos.keys.help"},
        {CounterKey::cash, Qt::Key_F2, "pos.keys.cash"},
        {CounterKey::card, Qt::Key_F3, "pos.keys.card"},
        {CounterKey::split, Qt::Key_F4, "pos.keys.split"},
        {CounterKey::reprint, Qt::Key_F5, "pos.keys.reprint"},
        {CounterKey::drawer, Qt::Key_F8, "pos.keys.drawer"},
        {CounterKey::refundLine, Qt::Key_F9, "pos.keys.refundLine"},
        {CounterKey::complete, Qt::Key_F12, "pos.keys.complete"},
    };
    return keys;
}

QString counterKeyName(CounterKey action) {
    for (const CounterKeyEntry& entry : counterKeys())
        if (entry.action == action) return QKeySequence(entry.key).toString(QKeySequence::NativeText);
    return {};
}

CounterKeys::CounterKeys(QWidget* page, std::map<CounterKey, std::function<void()>> actions,
                         std::function<void()> onEscape)
    : QObject(page) {
    auto add = [&](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [action] {
            if (action) action();
        });
        return shortcut;
    };
    for (const CounterKeyEntry& entry : counterKeys()) {
        auto found = actions.find(entry.action);
        shortcuts_[entry.action] = add(QKeySequence(entry.key), found == actions.end() ? nullptr : found->second);
    }
    if (auto complete = actions.find(CounterKey::complete); complete != actions.end()) {
        add(QKeySequence(Qt::CTRL | Qt::Key_Return), complete->second);
        add(QKeySequence(Qt::CTRL | Qt::Key_Enter), complete->second);
    }
    add(QKeySequence(Qt::Key_Escape), std::move(onEscape));
}

QShortcut* CounterKeys::shortcut(CounterKey action) const {
    auto found = shortcuts_.find(action);
    return found == shortcuts_.end() ? nullptr : found->second;
}

namespace {

// The key's name in small type in a corner of its button, over whatever the button shows.
class KeyHint : public QWidget {
public:
    KeyHint(const QString& name, QWidget* button) : QWidget(button), name_(name), button_(button) {
        setObjectName(QStringLiteral("CounterKeyHint"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        button->installEventFilter(this);
        place();
    }

    QString name() const { return name_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange ||
                                   event->type() == QEvent::Show))
            place();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        const AppThemeColors& c = AppTheme::colors();
        QPainter painter(this);
        BoxDecoration box;
        box.radii = CornerRadii::all(3);
        box.fill = withOpacity(c.surfaceContainer, 0.92);
        box.border = c.outlineVariant;
        paintBoxDecoration(painter, rect(), box);
        painter.setFont(font());
        painter.setPen(c.onSurfaceVariant);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, name_);
    }

private:
    void place() {
        QFont small = AppTextStyles::caption().font;
        small.setPixelSize(9);
        setFont(small);
        const QFontMetrics metrics(small);
        const QSize size(metrics.horizontalAdvance(name_) + 6, metrics.height() + 1);
        resize(size);
        const int x = button_->layoutDirection() == Qt::RightToLeft ? 1 : button_->width() - size.width() - 1;
        move(x, 1);
        raise();
    }

    QString name_;
    QWidget* button_;
};

}  // namespace

void showKeyHint(QWidget* button, CounterKey action) {
    const QString name = counterKeyName(action);
    new KeyHint(name, button);
    const QString tip = button->toolTip();
    if (!tip.isEmpty() && !tip.contains(name)) button->setToolTip(tip + QStringLiteral(" (") + name + QLatin1Char(')'));
}

CounterKeysHelp::CounterKeysHelp(QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("CounterKeysHelp"));
    setMinCardWidth(380);
    setMaxCardWidth(460);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    auto* title = new AppLabel(trKey("pos.keys.title"), AppTextStyles::title(), card());
    column->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    int row = 0;
    auto addRow = [&](const QString& key, const QString& text) {
        auto* chip = new KeyboardShortcutChip(key, true, card());
        grid->addWidget(chip, row, 0, Qt::AlignLeading | Qt::AlignVCenter);
        auto* label = new AppLabel(text, AppTextStyles::body(), card());
        label->setMaxLines(0);
        grid->addWidget(label, row, 1);
        rows_.append({key, text});
        ++row;
    };
    for (const CounterKeyEntry& entry : counterKeys())
        addRow(QKeySequence(entry.key).toString(QKeySequence::NativeText), trKey(entry.textKey));
    addRow(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText), trKey("pos.keys.complete"));
    addRow(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText), trKey("pos.keys.escape"));
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new PrimaryButton(trKey("common.close"), [this] { accept(); }));
    column->addLayout(buttons);
}

void CounterKeysHelp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        reject();
        return;
    }
    AppDialog::keyPressEvent(event);
}

}  // namespace pos
