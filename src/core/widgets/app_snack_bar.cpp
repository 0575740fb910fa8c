#include "core/widgets/app_snack_bar.h"

#include "core/theme/app_decorations.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/app_label.h"
#include "core/widgets/screen_scale.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <deque>
#include <functional>

namespace {

constexpr int kFadeMs = 150;

struct Message {
    QString text;
    QColor background;
    int durationMs;
    QString actionLabel;
    std::function<void()> onAction;
};

class SnackBarView : public QWidget {
public:
    SnackBarView(QWidget* window, const Message& message) : QWidget(window), background_(message.background) {
        setObjectName(QStringLiteral("AppSnackBar"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16 + kShadow, 14 + kShadow, 16 + kShadow, 14 + kShadow);
        label_ = new AppLabel(message.text, AppTextStyles::body(), this);
        label_->setColor(QColor(Qt::white));
        label_->setMaxLines(3);
        row->addWidget(label_, 1);
        if (message.onAction) {
            auto* action = new QPushButton(message.actionLabel, this);
            action->setObjectName(QStringLiteral("AppSnackBarAction"));
            action->setFlat(true);
            action->setCursor(Qt::PointingHandCursor);
            action->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; border: none; }"));
            connect(action, &QPushButton::clicked, this, message.onAction);
            row->addWidget(action);
        }
    }

    QString text() const { return label_->text(); }
    void setOpacity(qreal opacity) {
        opacity_ = opacity;
        update();
    }

    static constexpr int kShadow = 8;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        BoxDecoration box;
        box.fill = background_;
        box.radii = CornerRadii::all(30);
        box.shadows = {BoxShadow{QColor(0, 0, 0, 50), QPointF(0, 3), 6}};
        paintBoxDecoration(painter, QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow), box);
    }

private:
    QColor background_;
    AppLabel* label_;
    qreal opacity_ = 1.0;
};

// One per window: shows messages one after another.
class SnackBarHost : public QObject {
public:
    explicit SnackBarHost(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("AppSnackBarHost"));
        window->installEventFilter(this);
    }

    static SnackBarHost* of(QWidget* window, bool create) {
        if (!window) return nullptr;
        auto* host = window->findChild<SnackBarHost*>(QStringLiteral("AppSnackBarHost"), Qt::FindDirectChildrenOnly);
        if (!host && create) host = new SnackBarHost(window);
        return host;
    }

    void enqueue(Message message) {
        queue_.push_back(std::move(message));
        if (!current_) showNext();
    }

    void withdraw(const QString& text) {
        auto* view = static_cast<SnackBarView*>(current_.data());
        if (view && !view->property("hiding").toBool() && view->text() == text) {
            hide(view);
            return;
        }
        const auto waiting =
            std::find_if(queue_.begin(), queue_.end(), [&](const Message& m) { return m.text == text; });
        if (waiting != queue_.end()) queue_.erase(waiting);
    }

    QWidget* current() const { return current_; }
    int queued() const { return static_cast<int>(queue_.size()); }
    const QStringList& shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) place();
        return QObject::eventFilter(watched, event);
    }

private:
    void showNext() {
        if (queue_.empty()) return;
        const Message message = queue_.front();
        queue_.pop_front();
        auto* view = new SnackBarView(window_, message);
        current_ = view;
        shown_.append(message.text);
        if (shown_.size() > kShownKept) shown_.removeFirst();
        place();
        view->show();
        view->raise();
        // owned by the view, so it ends with it; named so that tests can read its duration
        auto* timer = new QTimer(view);
        timer->setObjectName(QStringLiteral("AppSnackBarTimer"));
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, this, [this, view] { hide(view); });
        timer->start(message.durationMs);
    }

    void hide(SnackBarView* view) {
        if (view->property("hiding").toBool()) return;  // withdrawn before its time was up
        auto* fade = new QVariantAnimation(view);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setDuration(kFadeMs);
        QObject::connect(fade, &QVariantAnimation::valueChanged, view,
                         [view](const QVariant& v) { view->setOpacity(v.toReal()); });
        QObject::connect(fade, &QVariantAnimation::finished, this, [this, view] {
            view->hide();
            view->deleteLater();
            if (current_ == view) current_ = nullptr;
            showNext();
        });
        // the message counts as gone once its time is up
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->setProperty("hiding", true);
        AppMotion::start(fade, QAbstractAnimation::DeleteWhenStopped);
    }

    void place() {
        if (!current_) return;
        const int margin = SnackBarView::kShadow;
        const int available = window_->width() - 30;
        const int width = qMin(static_cast<int>(Scale::w(200)), available) + 2 * margin;
        const int height =
            current_->heightForWidth(width) > 0 ? current_->heightForWidth(width) : current_->sizeHint().height();
        current_->setGeometry((window_->width() - width) / 2, window_->height() - 10 - height + margin, width, height);
    }

    QWidget* window_;
    // A busy machine can starve the event loop past a message's whole display time.
    static constexpr qsizetype kShownKept = 16;
    QPointer<QWidget> current_;
    std::deque<Message> queue_;
    QStringList shown_;
};

void show(QWidget* context, Message message) {
    QWidget* window = AppSnackBar::hostWindow(context);
    if (!window) return;
    SnackBarHost::of(window, true)->enqueue(std::move(message));
}

}  // namespace

QWidget* AppSnackBar::hostWindow(QWidget* context) {
    if (!context) return nullptr;
    QWidget* window = context->window();
    // dialogs show their messages in the window beneath them
    while (qobject_cast<QDialog*>(window) && window->parentWidget()) window = window->parentWidget()->window();
    return window;
}

void AppSnackBar::showSuccess(QWidget* context, const QString& message, int durationMs) {
    show(context, Message{message, successColor(), durationMs, {}, {}});
}

void AppSnackBar::showSuccessWithAction(QWidget* context, const QString& message, const QString& actionLabel,
                                        std::function<void()> onAction, int durationMs) {
    show(context, Message{message, successColor(), durationMs, actionLabel, std::move(onAction)});
}

void AppSnackBar::showError(QWidget* context, const QString& message, int durationMs) {
    show(context, Message{message, errorColor(), durationMs, {}, {}});
}

void AppSnackBar::withdraw(QWidget* context, const QString& message) {
    if (SnackBarHost* host = SnackBarHost::of(hostWindow(context), false)) host->withdraw(message);
}

bool AppSnackBar::showOutcome(QWidget* context, const std::optional<QString>& success,
                              const std::optional<QString>& error) {
    if (error)
        showError(context, *error);
    else if (success)
        showSuccess(context, *success);
    else
        return false;
    return true;
}

QWidget* AppSnackBar::current(QWidget* context) {
    SnackBarHost* host = SnackBarHost::of(hostWindow(context), false);
    if (!host || !host->current() || host->current()->property("hiding").toBool()) return nullptr;
    return host->current();
}

QStringList AppSnackBar::shown(QWidget* context) {
    SnackBarHost* host = SnackBarHost::of(hostWindow(context), false);
    return host ? host->shown() : QStringList();
}

int AppSnackBar::queued(QWidget* context) {
    SnackBarHost* host = SnackBarHost::of(hostWindow(context), false);
    return host ? host->queued() : 0;
}
