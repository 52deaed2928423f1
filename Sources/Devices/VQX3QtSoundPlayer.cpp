/*
 * Plays one sound per audio type through the media engine, taking requests on the main thread and
 * carrying them out on a thread of its own. Requests made before the engine runs wait in
 * m_waiting; after that each step is queued to the sounds object in the order it was made. What
 * the sounds report comes back through the application's event loop to soundDidChange. Each play
 * or stop takes a new number for its audio type, which tells a report on the current request from
 * a late one.
 */
#include "VQX3QtSoundPlayer.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXMediaEngine.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <QUrl>

namespace {

const char* const ClassName = "VQX3QtSoundPlayer";
// How long the end of the player waits for the sounds' thread before leaving it be.
constexpr unsigned long SoundsThreadEndMilliseconds = 2000;

} // namespace

// The thread starts with an idle event loop; it gets work once makeSounds moves the sounds object
// to it.
VQX3QtSoundPlayer::VQX3QtSoundPlayer() {
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("Sounds"));
    m_thread->start();
}

// Can be called repeatedly: it returns early once the sounds exist, and without the module it
// leaves m_sounds null, which makes onSoundsThread drop its steps.
void VQX3QtSoundPlayer::makeSounds() {
    const auto* module = KXMediaEngine::entry();
    if (m_sounds || !module) {
        return;
    }
    // The callback may run after the player has gone, so it holds only a weak pointer, which is
    // locked on the main thread, where the report is handled.
    std::weak_ptr<VQX3QtSoundPlayer*> alive = m_alive;
    m_sounds = module->makeSounds([alive](int audioType, quint64 ask, bool playing) {
        auto* app = QCoreApplication::instance();
        if (!app) {
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [alive, audioType, ask, playing] {
                if (const auto player = alive.lock()) {
                    (*player)->soundDidChange(audioType, ask, playing);
                }
            },
            Qt::QueuedConnection);
    });
    m_sounds->moveToThread(m_thread.get());
    // The thread emits finished itself and the sounds object lives there, so the sounds are
    // cleared and deleted on the thread that used them.
    QObject::connect(m_thread.get(), &QThread::finished, m_sounds, [sounds = m_sounds] {
        sounds->clear();
        delete sounds;
    });
}

VQX3QtSoundPlayer::~VQX3QtSoundPlayer() {
    // Comes first so that reports already queued for the main thread, and a pending engine start,
    // find the player gone.
    m_alive.reset();
    m_thread->quit();
    if (!m_thread->wait(SoundsThreadEndMilliseconds)) {
        // The sound server holds the thread: it is left to end with the process rather
        // than hold whoever ends the player.
        VQX3Log::error("[%@] the sounds' thread did not end; it is left running", ClassName);
        (void)m_thread.release();
    }
}

void VQX3QtSoundPlayer::onSoundsThread(std::function<void(Sounds&)> step) {
    if (!m_sounds) {
        return;
    }
    // The sounds object is the call's context, so steps run on its thread in the order they were
    // posted, and those still queued when it is deleted are discarded.
    QMetaObject::invokeMethod(
        m_sounds, [sounds = m_sounds, step = std::move(step)] { step(*sounds); }, Qt::QueuedConnection);
}

// For example, play takes ask 1 and stop takes ask 2: a late "playing" for ask 1 is ignored, and
// isPlaying stays false.
void VQX3QtSoundPlayer::soundDidChange(int audioType, quint64 ask, bool playing) {
    // What answers an older ask is already out of date.
    if (ask == m_asks.value(audioType)) {
        m_playing[audioType] = playing;
    }
}

void VQX3QtSoundPlayer::whenStarted(std::function<void()> step) {
    // A started engine is not enough: while earlier steps still wait, a new one must join them or
    // it would overtake them.
    if (KXMediaServicesInstance::isMediaEngineStarted() && m_waiting.empty()) {
        step();
        return;
    }
    // Only the first waiting step asks for the engine; those after it share that start.
    const bool first = m_waiting.empty();
    m_waiting.push_back(std::move(step));
    if (first) {
        KXMediaServicesInstance::startMediaEngine([this, alive = std::weak_ptr<VQX3QtSoundPlayer*>(m_alive)] {
            if (alive.expired()) {
                return;
            }
            makeSounds();
            // The queue is emptied before its steps run, so a step that calls setDevice finds
            // nothing waiting and does the real lookup.
            for (auto& waiting : std::exchange(m_waiting, {})) {
                waiting();
            }
            if (!m_sounds) {
                // Nothing was played: none of the asks is playing.
                VQX3Log::error("[%@] no sound can be played without the media engine's module", ClassName);
                // Without this, the true that play set in advance would stay, as no sound will
                // ever report.
                m_playing.clear();
            }
        });
    }
}

void VQX3QtSoundPlayer::play(int audioType, const QString& soundFile, bool loops) {
    const quint64 ask = ++m_asks[audioType];
    m_playing[audioType] = true;
    whenStarted([this, audioType, ask, source = QUrl::fromLocalFile(soundFile), loops] {
        onSoundsThread([audioType, ask, source, loops](Sounds& sounds) { sounds.play(audioType, ask, source, loops); });
    });
}

void VQX3QtSoundPlayer::stop(int audioType) {
    const quint64 ask = ++m_asks[audioType];
    m_playing[audioType] = false;
    whenStarted(
        [this, audioType, ask] { onSoundsThread([audioType, ask](Sounds& sounds) { sounds.stop(audioType, ask); }); });
}

// Before the engine has started the answer is true because the choice is only put off; afterwards
// false means that no current output has this identifier.
bool VQX3QtSoundPlayer::setDevice(int audioType, const QString& deviceId) {
    if (!m_waiting.empty() || !KXMediaServicesInstance::isMediaEngineStarted()) {
        // The device is looked for once the engine has started; the system's default
        // plays where it is gone.
        whenStarted([this, audioType, deviceId] {
            // The second call passes an empty identifier, which skips the lookup in the device
            // list and so cannot be refused.
            if (!setDevice(audioType, deviceId)) {
                setDevice(audioType, QString());
            }
        });
        return true;
    }
    // The started engine keeps the device lists: reading them waits for nobody.
    makeSounds();
    const auto* module = KXMediaEngine::entry();
    if (!deviceId.isEmpty()) {
        const auto outputs = module ? module->devices(KXMediaEngine::Kind::Speaker) : QList<KXMediaEngine::Device>();
        if (std::none_of(outputs.cbegin(), outputs.cend(),
                         [&deviceId](const KXMediaEngine::Device& device) { return device.id == deviceId; })) {
            return false;
        }
    }
    onSoundsThread([audioType, deviceId](Sounds& sounds) { sounds.setDevice(audioType, deviceId); });
    return true;
}

void VQX3QtSoundPlayer::setVolume(int audioType, double volume) {
    whenStarted([this, audioType, volume] {
        onSoundsThread([audioType, volume](Sounds& sounds) { sounds.setVolume(audioType, volume); });
    });
}

bool VQX3QtSoundPlayer::isPlaying(int audioType) const { return m_playing.value(audioType); }
