#include "core/services/sound/sound_service.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <QProcess>
#include <QSoundEffect>
#include <QUrl>

#include <gtest/gtest.h>

// The sounds the counter plays are in the assets, and each is a sound the audio system can
// load.
TEST(CounterSounds, EachCueLoads) {
    for (auto cue :
         {SoundService::Cue::saleCompleted, SoundService::Cue::codeScanned, SoundService::Cue::unknownCode}) {
        const QString file = SoundService::file(cue);
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(file));
        ASSERT_TRUE(TestEnv::waitUntil(
            [&] { return effect.status() != QSoundEffect::Loading && effect.status() != QSoundEffect::Null; }));
        EXPECT_EQ(effect.status(), QSoundEffect::Ready) << file.toStdString();
    }
}

namespace {

QString librariesOf(const QString& file) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {file});
    ldd.waitForFinished(-1);
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

}  // namespace

// The program starts without Qt Multimedia and the audio libraries it brings; the audio
// module beside it brings them with the first sound.
TEST(CounterSounds, TheProgramLoadsAudioOnlyThroughItsModule) {
    const QString program = QStringLiteral(AMBREL_BINARY_DIR "/ambrel");
    const QString module = QStringLiteral(AMBREL_BINARY_DIR "/ambrel_sound_device.so");
    ASSERT_TRUE(QFileInfo::exists(program));
    ASSERT_TRUE(QFileInfo::exists(module));
    const QString atStart = librariesOf(program);
    ASSERT_TRUE(atStart.contains(QStringLiteral("libQt6Widgets"))) << atStart.toStdString();
    for (const char* audio : {"libQt6Multimedia", "libpulse", "libsndfile"})
        EXPECT_FALSE(atStart.contains(QString::fromLatin1(audio))) << audio;
    EXPECT_TRUE(librariesOf(module).contains(QStringLiteral("libQt6Multimedia")));
}

// With the device in place of the tests' silent player, each cue's first play loads the
// audio module and its sound there.
TEST(CounterSounds, EachCueLoadsOnTheDeviceWithItsFirstPlay) {
    SoundService& sounds = SoundService::instance();
    sounds.setDeviceModule(QStringLiteral(AMBREL_BINARY_DIR "/ambrel_sound_device.so"));
    sounds.setPlayer(nullptr);
    for (auto cue :
         {SoundService::Cue::saleCompleted, SoundService::Cue::codeScanned, SoundService::Cue::unknownCode}) {
        EXPECT_FALSE(sounds.readyOnDevice(cue));
        sounds.play(cue);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return sounds.readyOnDevice(cue); }))
            << SoundService::file(cue).toStdString();
    }
    sounds.setPlayer([](const QString&) {});
}
