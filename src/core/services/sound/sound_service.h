#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Short sounds at the counter while the sound setting is on: a completed sale, a scanned
// code that names a product, and one that names nothing.
class SoundService : public QObject {
    Q_OBJECT
public:
    enum class Cue { saleCompleted, codeScanned, unknownCode };
    // Plays one sound file; tests put their own in its place.
    using Player = std::function<void(const QString& file)>;

    static SoundService& instance();
    // The cue's file under the assets.
    static QString file(Cue cue);
    // Where the audio module is looked for: beside the program (a build tree), then in
    // ../lib/ambrel/plugins (installed).
    static QStringList deviceModulePaths();

    // Nothing while the sound setting is off. Never blocks: the sound plays on.
    void play(Cue cue);
    // nullptr restores the sound device.
    void setPlayer(Player player);
    // The audio module to load in place of deviceModulePaths(), before the first sound.
    void setDeviceModule(const QString& path);
    // The cue's sound has loaded on the device (false before its first play there).
    bool readyOnDevice(Cue cue);

private:
    SoundService() = default;
    void playOnDevice(const QString& file);
    // The module's functions, loaded on the first call; false when it cannot be loaded.
    bool loadDevice();

    Player player_;
    QString deviceModule_;
    bool deviceTried_ = false;
    void (*devicePlay_)(const char*, float) = nullptr;
    int (*deviceState_)(const char*) = nullptr;
};
