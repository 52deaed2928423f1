#include "SimulatedCollaborationServer.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>

SimulatedCollaborationServer& SimulatedCollaborationServer::operator=(SimulatedCollaborationServer&& other) {
    m_listeners = std::move(other.m_listeners);
    m_open = std::move(other.m_open);
    m_participants = std::move(other.m_participants);
    m_failures = std::move(other.m_failures);
    m_frameRate = other.m_frameRate;
    m_clipboard = std::move(other.m_clipboard);
    m_answers = std::move(other.m_answers);
    std::lock_guard lock(m_framesLock);
    m_frames = std::move(other.m_frames);
    return *this;
}

void SimulatedCollaborationServer::addListener(std::weak_ptr<Listener> listener) {
    m_listeners.append(std::move(listener));
}

void SimulatedCollaborationServer::forEachListener(const std::function<void(Listener&)>& work) {
    // A listener may add another while it is told; work on a copy.
    const auto listeners = m_listeners;
    for (const auto& weak : listeners) {
        if (auto listener = weak.lock()) {
            work(*listener);
        }
    }
    m_listeners.removeIf([](const std::weak_ptr<Listener>& weak) { return weak.expired(); });
}

void SimulatedCollaborationServer::openCollaboration(qint64 callId, int renderType) {
    m_open.insert(callId, renderType);
    forEachListener([&](Listener& listener) { listener.collaborationOpened(callId, renderType); });
}

void SimulatedCollaborationServer::closeCollaboration(qint64 callId) {
    if (m_open.remove(callId) == 0) {
        return;
    }
    forEachListener([&](Listener& listener) { listener.collaborationClosed(callId); });
}

void SimulatedCollaborationServer::sendEvent(qint64 callId, const SimulatedSharingEvent& event) {
    forEachListener([&](Listener& listener) { listener.sharingEvent(callId, event); });
}

void SimulatedCollaborationServer::peerStartsSharing(qint64 callId, const QString& participant) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::PeerStartedSharing, .participant = participant});
}

void SimulatedCollaborationServer::peerSendsFrameSize(qint64 callId, const QSize& size) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::PeerFrameSize, .frameSize = size});
}

void SimulatedCollaborationServer::peerSendsFrame(qint64 callId, const QImage& frame) {
    sendEvent(callId,
              {.kind = SimulatedSharingEvent::Kind::PeerFrameSize, .frameSize = frame.size(), .picture = frame});
}

void SimulatedCollaborationServer::peerSharesTestPicture(qint64 callId, const QString& participant, const QSize& size) {
    peerStartsSharing(callId, participant);
    peerSendsFrame(callId, testPicture(participant, size));
}

QImage SimulatedCollaborationServer::testPicture(const QString& caption, const QSize& size) {
    QImage picture(size.isEmpty() ? QSize(1280, 720) : size, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x20, 0x20));
    QPainter painter(&picture);
    // Seven colour bars over the upper two thirds, the caption below them.
    static const QRgb bars[] = {0xffc0c0c0, 0xffc0c000, 0xff00c0c0, 0xff00c000, 0xffc000c0, 0xffc00000, 0xff0000c0};
    const int barsHeight = picture.height() * 2 / 3;
    for (int i = 0; i < 7; ++i) {
        const int left = picture.width() * i / 7;
        const int right = picture.width() * (i + 1) / 7;
        painter.fillRect(QRect(left, 0, right - left, barsHeight), QColor::fromRgb(bars[i]));
    }
    QFont font = painter.font();
    font.setPixelSize(std::max(12, picture.height() / 12));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, barsHeight, picture.width(), picture.height() - barsHeight), Qt::AlignCenter, caption);
    return picture;
}

void SimulatedCollaborationServer::peerPausesSharing(qint64 callId) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::PeerPausedSharing});
}

void SimulatedCollaborationServer::peerResumesSharing(qint64 callId) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::PeerResumedSharing});
}

void SimulatedCollaborationServer::peerEndsSharing(qint64 callId) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::PeerEndedSharing});
}

void SimulatedCollaborationServer::peerMovesCursor(qint64 callId, const QPointF& position) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::PeerCursorPosition, .cursorPosition = position});
}

void SimulatedCollaborationServer::peerRequestsRemoteControl(qint64 callId, const QString& participant) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::RemoteControlRequested, .participant = participant});
}

void SimulatedCollaborationServer::peerSendsPointer(qint64 callId, const QPoint& position, int button, bool pressed) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::PointerInput,
                       .position = position,
                       .button = button,
                       .pressed = pressed});
}

void SimulatedCollaborationServer::peerSendsKey(qint64 callId, quint32 keysym, bool pressed) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::KeyInput, .pressed = pressed, .keysym = keysym});
}

void SimulatedCollaborationServer::peerEndsRemoteControl(qint64 callId, const QString& participant) {
    sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::RemoteControlEnded, .participant = participant});
}

void SimulatedCollaborationServer::failNext(SimulatedCollaborationOperation operation, int code) {
    m_failures[static_cast<int>(operation)].append(code);
}

std::optional<int> SimulatedCollaborationServer::takeFailure(SimulatedCollaborationOperation operation) {
    auto it = m_failures.find(static_cast<int>(operation));
    if (it == m_failures.end() || it->isEmpty()) {
        return std::nullopt;
    }
    return it->takeFirst();
}

void SimulatedCollaborationServer::receiveFrame(qint64 callId, const uchar* bits, int width, int height,
                                                int bytesPerLine) {
    quint64 hash = 14695981039346656037ULL;
    const int rowBytes = width * 4;
    for (int y = 0; y < height; ++y) {
        const uchar* row = bits + qint64(y) * bytesPerLine;
        for (int x = 0; x < rowBytes; ++x) {
            if ((x & 3) == 3) {
                continue; // the unused byte of each pixel
            }
            hash = (hash ^ row[x]) * 1099511628211ULL;
        }
    }
    std::lock_guard lock(m_framesLock);
    auto& frames = m_frames[callId];
    ++frames.count;
    frames.width = width;
    frames.height = height;
    frames.checksum = hash;
}

SimulatedReceivedFrames SimulatedCollaborationServer::receivedFrames(qint64 callId) const {
    std::lock_guard lock(m_framesLock);
    return m_frames.value(callId);
}
