/*
 * Each cue becomes a file path and goes either to a player set by setPlayer() or to an audio
 * module opened on first need. play() checks the sound setting, then chooses between the two.
 * loadDevice() guards the module's two function pointers and has to answer true before either is
 * called.
 */
#include "core/services/sound/sound_service.h"

#include "core/logger/debug_logger.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_assets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <utility>

namespace {

constexpr float kVolume = 0.6f;

}  // namespace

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

// With the program in /opt/ambrel/bin the candidates are /opt/ambrel/bin/ambrel_sound_device.so,
// then /opt/ambrel/lib/ambrel/plugins/ambrel_sound_device.so.
QStringList SoundService::deviceModulePaths() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("/ambrel_sound_device.so");
    return {folder + name, QFileInfo(folder + QStringLiteral("/../lib/ambrel/plugins") + name).absoluteFilePath()};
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

// Takes effect only before the first loadDevice(), which readyOnDevice() also triggers.
void SoundService::setDeviceModule(const QString& path) { deviceModule_ = path; }

bool SoundService::loadDevice() {
    // One attempt per run, even a failed one: later calls answer from the pointers and neither
    // search nor log again.
    if (std::exchange(deviceTried_, true)) return devicePlay_ && deviceState_;
    const QStringList candidates = deviceModulePaths();
    QString errors;
    for (const QString& path : deviceModule_.isEmpty() ? candidates : QStringList{deviceModule_}) {
        if (!QFileInfo::exists(path)) continue;
        // Never unloaded: the sounds it made live as long as the application.
        auto* module = new QLibrary(path, this);
        devicePlay_ = reinterpret_cast<void (*)(const char*, float)>(module->resolve("ambrel_sound_play"));
        deviceState_ = reinterpret_cast<int (*)(const char*)>(module->resolve("ambrel_sound_state"));
        // Half a module is no use: unless both names resolve, the next candidate is tried.
        if (devicePlay_ && deviceState_) return true;
        errors += module->errorString() + QLatin1Char(' ');
    }
    // The last candidate may have left one pointer set.
    devicePlay_ = nullptr;
    deviceState_ = nullptr;
    // A shop without sound still sells; the log says why it is silent.
    DebugLogger::log(QStringLiteral("SoundService: no audio module (") + candidates.join(QStringLiteral(", ")) +
                     QStringLiteral(") ") + errors);
    return false;
}

void SoundService::playOnDevice(const QString& file) {
    // The UTF-8 bytes live until the call returns. The module applies the volume only when it
    // creates a file's effect.
    if (loadDevice()) devicePlay_(file.toUtf8().constData(), kVolume);
}

bool SoundService::readyOnDevice(Cue cue) { return loadDevice() && deviceState_(file(cue).toUtf8().constData()) == 1; }
