#include "core/services/sound/sound_service.h"

#include "core/state/effective_settings.h"
#include "core/theme/app_assets.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

SoundService& SoundService::instance() {
    static SoundService service;
    return service;
}

QString SoundService::file(Cue cue) {
    switch (cue) {
    case Cue::saleCompleted: return AppAssets::path(QStringLiteral("sounds/sale_completed.wav"));
    case Cue::codeScanned: return AppAssets::path(QStringLiteral("sounds/code_scanned.wav"));
    case Cue::unknownCode: return AppAssets::path(QStringLiteral("sounds/unknown_code.wav"));
    }
    return {};
}

void SoundService::play(Cue cue) {
    if (!EffectiveSettings::current().soundEnabled) return;
    if (player_) {
        player_(file(cue));
    } else {
        playOnDevice(file(cue));
    }
}

void SoundService::setPlayer(Player player) { player_ = std::move(player); }

void SoundService::playOnDevice(const QString& file) {
    // Loaded once, on first use, so a shop that never sells from this window opens no audio
    // device. The application owns them: they go before the audio system does.
    static QHash<QString, QPointer<QSoundEffect>> effects;
    QPointer<QSoundEffect>& effect = effects[file];
    if (!effect) {
        effect = new QSoundEffect(qApp);
        effect->setSource(QUrl::fromLocalFile(file));
        effect->setVolume(0.6f);
    }
    // A sound still playing starts again: a quick second scan is heard as one.
    effect->play();
}
