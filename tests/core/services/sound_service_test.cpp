#include "core/services/sound/sound_service.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <gtest/gtest.h>

// The sounds the counter plays are in the assets, and each is a sound the audio system can
// load.
TEST(CounterSounds, EachCueLoads) {
    for (auto cue : {SoundService::Cue::saleCompleted, SoundService::Cue::codeScanned, SoundService::Cue::unknownCode}) {
        const QString file = SoundService::file(cue);
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(file));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return effect.status() != QSoundEffect::Loading && effect.status() != QSoundEffect::Null; }));
        EXPECT_EQ(effect.status(), QSoundEffect::Ready) << file.toStdString();
    }
}
