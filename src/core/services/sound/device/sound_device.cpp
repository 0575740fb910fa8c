// The counter's sounds through Qt Multimedia, built as a module of its own: the program loads
// it with the first sound, so a start does not load Qt Multimedia and the audio and codec
// libraries it brings.
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

namespace {

QPointer<QSoundEffect>& effectFor(const char* file) {
    static QHash<QString, QPointer<QSoundEffect>> effects;
    return effects[QString::fromUtf8(file)];
}

}  // namespace

// Loaded once, on the file's first play. The application owns the effects: they go before
// the audio system does. A sound still playing starts again: a quick second scan is heard
// as one.
extern "C" Q_DECL_EXPORT void ambrel_sound_play(const char* file, float volume) {
    QPointer<QSoundEffect>& effect = effectFor(file);
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(file)));
        effect->setVolume(volume);
    }
    effect->play();
}

// 1 once the file's sound has loaded, -1 when it failed to, 0 before or while it loads.
extern "C" Q_DECL_EXPORT int ambrel_sound_state(const char* file) {
    const QPointer<QSoundEffect>& effect = effectFor(file);
    if (!effect) return 0;
    switch (effect->status()) {
    case QSoundEffect::Ready: return 1;
    case QSoundEffect::Error: return -1;
    default: return 0;
    }
}
