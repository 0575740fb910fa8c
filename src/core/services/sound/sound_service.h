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

    // Nothing while the sound setting is off. Never blocks: the sound plays on.
    void play(Cue cue);
    // nullptr restores the sound device.
    void setPlayer(Player player);

private:
    SoundService() = default;
    void playOnDevice(const QString& file);

    Player player_;
};
