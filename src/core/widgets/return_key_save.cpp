#include "core/widgets/return_key_save.h"

#include "core/widgets/scan_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

ReturnKeySave::ReturnKeySave(QWidget* form, std::function<void()> save)
    : QObject(form), form_(form), save_(std::move(save)) {
    form->installEventFilter(this);
}

void ReturnKeySave::takeScansIn(QLineEdit* field) {
    if (!field) return;
    scanFields_.push_back({field, {}, false});
    field->installEventFilter(this);
}

namespace {

bool isReturn(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

}  // namespace

void ReturnKeySave::readScanKey(ScanField& scan, const QKeyEvent& key) {
    const qulonglong at = key.timestamp();
    if (isReturn(key)) {
        scan.endedScan = int(scan.run.size()) >= ScanKeys::kFewestKeys && at >= scan.run.back() &&
                         at - scan.run.back() <= ScanKeys::kMostGapMs;
        scan.run.clear();
        return;
    }
    if (ScanKeys::keyReading(key).isEmpty()) {
        // Shift and the like come between a scanner's keys; any other key ends the run.
        const bool modifier = key.key() == Qt::Key_Shift || key.key() == Qt::Key_Control || key.key() == Qt::Key_Alt ||
                              key.key() == Qt::Key_Meta || key.key() == Qt::Key_AltGr;
        if (!modifier) scan.run.clear();
        return;
    }
    if (!scan.run.empty() && (at < scan.run.back() || at - scan.run.back() > ScanKeys::kMostGapMs)) scan.run.clear();
    scan.run.push_back(at);
}

bool ReturnKeySave::saves(const QKeyEvent& key) const {
    if (!isReturn(key) || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key.isAutoRepeat()) return false;
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field || field->isReadOnly() || !form_->isAncestorOf(field)) return false;
    if (leftOut_ && leftOut_(field)) return false;
    for (const ScanField& scan : scanFields_)
        if (scan.field == field && scan.endedScan) return false;
    return true;
}

bool ReturnKeySave::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (watched != form_) {
        for (ScanField& scan : scanFields_)
            if (scan.field == watched) readScanKey(scan, key);
        return QObject::eventFilter(watched, event);
    }
    if (!saves(key)) return QObject::eventFilter(watched, event);
    event->accept();
    if (save_) save_();
    return true;
}
