#include "KXMediaRecorder.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCameraDevice>
#include <QCamera>
#include <QDir>
#include <QFile>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QStandardPaths>
#include <QUuid>

namespace {
std::optional<QAudioDevice> audioInput(const QString& id) {
    for (const auto& device : QMediaDevices::audioInputs()) {
        if (!id.isEmpty() && QString::fromUtf8(device.id()) == id) {
            return device;
        }
    }
    return std::nullopt;
}

std::optional<QCameraDevice> camera(const QString& id) {
    for (const auto& device : QMediaDevices::videoInputs()) {
        if (!id.isEmpty() && QString::fromUtf8(device.id()) == id) {
            return device;
        }
    }
    return std::nullopt;
}

// A new file of the user's own recordings folder.
QString newRecordingPath(const QString& extension) {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/recordings");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128) + extension;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return {};
    }
    return path;
}
} // namespace

struct KXMediaRecorder::Session {
    QMediaCaptureSession capture;
    std::unique_ptr<QAudioInput> audio;
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QMediaRecorder> recorder;
    std::unique_ptr<QImageCapture> image;
    QString path;
    bool started = false;
};

KXMediaRecorder::KXMediaRecorder(Kind kind) : m_kind(kind) {}

KXMediaRecorder::~KXMediaRecorder() { *m_alive = false; }

bool KXMediaRecorder::hasCaptureDevices() const {
    switch (m_kind) {
    case Kind::Audio:
        return audioInput(m_audioId).has_value();
    case Kind::Video:
        return audioInput(m_audioId).has_value() && camera(m_videoId).has_value();
    case Kind::Image:
        return camera(m_videoId).has_value();
    }
    return false;
}

bool KXMediaRecorder::isRecording() const { return m_session && m_session->started; }

void KXMediaRecorder::dropSession() {
    // Destroyed later: this may run inside a signal of one of the session's objects.
    if (m_session) {
        std::shared_ptr<Session> doomed(m_session.release());
        dispatchMain([doomed] {});
    }
}

void KXMediaRecorder::fail(int code, const QString& description) {
    std::weak_ptr<bool> alive = m_alive;
    auto delegate = m_delegate;
    dropSession();
    dispatchMain([this, alive, delegate, code, description] {
        if (alive.expired()) {
            return;
        }
        if (auto strong = delegate.lock()) {
            strong->recorderDidFinishRecordingWithError(*this, Error(KXErrorDomain, code, description));
        }
    });
}

void KXMediaRecorder::start() {
    if (m_session) {
        return;
    }
    if (!hasCaptureDevices()) {
        fail(NoDeviceErrorCode, m_kind == Kind::Audio ? QStringLiteral("No microphone is available.")
                                                      : QStringLiteral("No camera is available."));
        return;
    }
    if (m_kind != Kind::Image && m_maxSeconds <= 0) {
        fail(KXErrorInvalidParameter, QStringLiteral("The message size limit allows no recording."));
        return;
    }
    m_session = std::make_unique<Session>();
    auto* session = m_session.get();
    std::weak_ptr<bool> alive = m_alive;
    if (m_kind != Kind::Image) {
        session->audio = std::make_unique<QAudioInput>(*audioInput(m_audioId));
        session->capture.setAudioInput(session->audio.get());
    }
    if (m_kind != Kind::Audio) {
        session->camera = std::make_unique<QCamera>(*camera(m_videoId));
        session->capture.setCamera(session->camera.get());
        session->camera->start();
    }
    if (m_kind == Kind::Image) {
        session->image = std::make_unique<QImageCapture>();
        session->capture.setImageCapture(session->image.get());
        session->path = newRecordingPath(QStringLiteral(".jpg"));
        QObject::connect(session->image.get(), &QImageCapture::imageSaved, session->image.get(),
                         [this, alive](int, const QString& path) {
                             if (alive.expired()) {
                                 return;
                             }
                             dropSession();
                             if (auto delegate = m_delegate.lock()) {
                                 delegate->recorderDidFinishRecordingToFileAtURL(*this, QUrl::fromLocalFile(path));
                             }
                         });
        QObject::connect(session->image.get(), &QImageCapture::errorOccurred, session->image.get(),
                         [this, alive](int, QImageCapture::Error, const QString& text) {
                             if (!alive.expired()) {
                                 fail(KXErrorMediaStartFailure, text);
                             }
                         });
        if (session->path.isEmpty() || session->image->captureToFile(session->path) < 0) {
            fail(KXErrorMediaStartFailure, QStringLiteral("The photo could not be taken."));
        }
        return;
    }
    session->recorder = std::make_unique<QMediaRecorder>();
    session->capture.setRecorder(session->recorder.get());
    if (m_bitRate > 0) {
        session->recorder->setAudioBitRate(m_bitRate * 8);
    }
    session->path = newRecordingPath(m_kind == Kind::Audio ? QStringLiteral(".m4a") : QStringLiteral(".mp4"));
    session->recorder->setOutputLocation(QUrl::fromLocalFile(session->path));
    QObject::connect(session->recorder.get(), &QMediaRecorder::recorderStateChanged, session->recorder.get(),
                     [this, alive](QMediaRecorder::RecorderState state) {
                         if (alive.expired() || !m_session) {
                             return;
                         }
                         auto delegate = m_delegate.lock();
                         if (state == QMediaRecorder::RecordingState && !m_session->started) {
                             m_session->started = true;
                             if (delegate) {
                                 delegate->recorderDidStartRecordingToFileAtURL(*this,
                                                                                QUrl::fromLocalFile(m_session->path));
                             }
                         } else if (state == QMediaRecorder::StoppedState && m_session->started) {
                             const QUrl url = m_session->recorder->actualLocation();
                             dispatchMain([this, alive, url] {
                                 if (alive.expired()) {
                                     return;
                                 }
                                 dropSession();
                                 if (auto strong = m_delegate.lock()) {
                                     strong->recorderDidFinishRecordingToFileAtURL(*this, url);
                                 }
                             });
                         }
                     });
    QObject::connect(session->recorder.get(), &QMediaRecorder::durationChanged, session->recorder.get(),
                     [this, alive](qint64 milliseconds) {
                         if (!alive.expired() && m_session && milliseconds >= qint64(m_maxSeconds) * 1000) {
                             m_session->recorder->stop();
                         }
                     });
    QObject::connect(session->recorder.get(), &QMediaRecorder::errorOccurred, session->recorder.get(),
                     [this, alive](QMediaRecorder::Error, const QString& text) {
                         if (!alive.expired()) {
                             fail(KXErrorMediaStartFailure, text);
                         }
                     });
    session->recorder->record();
}

void KXMediaRecorder::stop() {
    if (m_session && m_session->recorder) {
        m_session->recorder->stop();
    }
}
