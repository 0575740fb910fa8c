#include "core/widgets/scan_keys.h"

#include <QKeyEvent>
#include <QLineEdit>

ScanKeys::ScanKeys(QObject* parent) : QObject(parent) {}

void ScanKeys::watchField(QLineEdit* field) {
    field_ = field;
    run_.clear();
    // Installed last, so it runs before the field's other readers of Enter.
    field->installEventFilter(this);
}

void ScanKeys::watchFeeder(QObject* widget) { widget->installEventFilter(this); }

QString ScanKeys::keyReading(const QKeyEvent& event) {
    QString text = event.text();
    if (text.isEmpty() || !text.front().isPrint()) return {};
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669) c = QChar(char16_t(u'0' + (u - 0x0660)));
        if (u >= 0x06F0 && u <= 0x06F9) c = QChar(char16_t(u'0' + (u - 0x06F0)));
    }
    return text;
}

bool ScanKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        if (watched == field_) end(key);
        run_.clear();
        return false;
    }
    const QString read = keyReading(key);
    if (read.isEmpty()) {
        // Shift and the like come between a scanner's keys; any other key ends the run.
        const bool modifier = key.key() == Qt::Key_Shift || key.key() == Qt::Key_Control || key.key() == Qt::Key_Alt ||
                              key.key() == Qt::Key_Meta || key.key() == Qt::Key_AltGr;
        if (!modifier) run_.clear();
        return false;
    }
    const qulonglong at = key.timestamp();
    if (!run_.empty() && (at < run_.back().at || at - run_.back().at > kMostGapMs)) run_.clear();
    run_.push_back({key.text(), read, at});
    return false;
}

void ScanKeys::end(const QKeyEvent& enter) {
    if (!field_ || int(run_.size()) < kFewestKeys) return;
    if (enter.timestamp() < run_.back().at || enter.timestamp() - run_.back().at > kMostGapMs) return;
    QString typed, read;
    for (const Key& key : run_) {
        typed += key.typed;
        read += key.read;
    }
    const QString text = field_->text();
    if (typed == read || !text.endsWith(typed)) return;
    field_->setText(text.left(text.size() - typed.size()) + read);
}
