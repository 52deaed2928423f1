#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// What the far end of a call's collaboration does, as the SDK stand-in hears it.
struct SimulatedSharingEvent {
    enum class Kind : int {
        PeerStartedSharing = 0,
        PeerPausedSharing = 1,
        PeerResumedSharing = 2,
        PeerEndedSharing = 3,
        PeerFrameSize = 4,
        RemoteControlRequested = 5,
        RemoteControlOffered = 6,
        RemoteControlGranted = 7,
        RemoteControlStarted = 8,
        RemoteControlDenied = 9,
        RemoteControlDeclined = 10,
        RemoteControlEnded = 11,
        PointerInput = 12,
        KeyInput = 13,
        CapabilitiesChanged = 14,
        ServiceAvailability = 15,
        WhiteboardStarted = 16,
        WhiteboardEnded = 17,
        WhiteboardSurfaceAdded = 18,
        LibrarySlideShared = 19,
        LibrarySharingEnded = 20,
        SlidesAdded = 21,
        SlidesRemoved = 22,
        PeerCursorPosition = 23,
    };
    Kind kind = Kind::PeerStartedSharing;
    // The far-end participant the event is about.
    QString participant;
    QSize frameSize;
    // Pointer input: the position inside the shared area, the button (0 none, 1 left,
    // 2 middle, 3 right) and whether it went down; key input: the key symbol.
    QPoint position;
    int button = 0;
    bool pressed = false;
    quint32 keysym = 0;
    // ServiceAvailability: available; CapabilitiesChanged: the server refuses requests for
    // remote control from now on.
    bool flag = false;
    QList<quint32> slideNumbers;
    // A frame of the peer's sharing, as decoded (PeerFrameSize); null for a plain one.
    QImage picture;
    // PeerCursorPosition: where the presenter's pointer is, in the shared picture.
    QPointF cursorPosition;
};

// What the far end received of the local user's sharing in one call.
struct SimulatedReceivedFrames {
    qint64 count = 0;
    int width = 0;
    int height = 0;
    // FNV-1a over the pixels of the last frame, row by row without padding.
    quint64 checksum = 0;
};

// Operations whose next request can be made to fail from a test.
enum class SimulatedCollaborationOperation : int {
    StartCollaboration = 0,
    EndCollaboration = 1,
    StartSharing = 2,
    PauseSharing = 3,
    ResumeSharing = 4,
    EndSharing = 5,
    RequestRemoteControl = 6,
    StartRemoteControl = 7,
    EndRemoteControl = 8,
    GrantRemoteControl = 9,
    DenyRemoteControl = 10,
    DeclineRemoteControl = 11,
    StartWhiteboard = 12,
    EndWhiteboard = 13,
    PauseReceiving = 14,
    ResumeReceiving = 15,
    FetchSlide = 16,
    AddCollaboration = 17,
    // The collaboration's participant list: a failed fetch answers with no participants.
    FetchParticipants = 18,
    AcquireCollaborationDetails = 19,
};

// The collaboration side of the simulated deployment: which calls carry a
// collaboration, what the far end does in them, and what it receives of the local
// user's sharing. The SDK's collaboration services listen here; tests and the demo
// drive it through this control API. Main thread, except receiveFrame and
// receivedFrames, which any thread may call.
class SimulatedCollaborationServer {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void collaborationOpened(qint64 callId, int renderType) = 0;
        virtual void collaborationClosed(qint64 callId) = 0;
        virtual void sharingEvent(qint64 callId, const SimulatedSharingEvent& event) = 0;
    };

    SimulatedCollaborationServer() = default;
    SimulatedCollaborationServer(const SimulatedCollaborationServer&) = delete;
    // Going back to the first state keeps the object (and its lock), so that a capture
    // still running hands its frames to a valid server.
    SimulatedCollaborationServer& operator=(SimulatedCollaborationServer&& other);

    void addListener(std::weak_ptr<Listener> listener);

    // --- Calls with a collaboration -------------------------------------------------
    // Render type 1 carries the content over BFCP inside a two-party call. Opened again,
    // a call's collaboration is announced anew and replaces the one before.
    void openCollaboration(qint64 callId, int renderType = 0);
    void closeCollaboration(qint64 callId);
    bool hasCollaboration(qint64 callId) const { return m_open.contains(callId); }
    int renderType(qint64 callId) const { return m_open.value(callId, 0); }
    // The far-end participants of a call's collaboration, by display name.
    void setParticipants(qint64 callId, const QStringList& names) { m_participants.insert(callId, names); }
    QStringList participants(qint64 callId) const { return m_participants.value(callId); }

    // --- The far end's doings ---------------------------------------------------------
    void sendEvent(qint64 callId, const SimulatedSharingEvent& event);
    void peerStartsSharing(qint64 callId, const QString& participant);
    void peerSendsFrameSize(qint64 callId, const QSize& size);
    // One decoded frame of the peer's sharing; its size is the frame size.
    void peerSendsFrame(qint64 callId, const QImage& frame);
    // The peer shares a test picture (colour bars under its name): the start of its
    // sharing and one frame of it.
    void peerSharesTestPicture(qint64 callId, const QString& participant, const QSize& size = QSize(1280, 720));
    static QImage testPicture(const QString& caption, const QSize& size);
    void peerPausesSharing(qint64 callId);
    void peerResumesSharing(qint64 callId);
    void peerEndsSharing(qint64 callId);
    // The presenter's pointer moved over what it shares; heard only while a peer's
    // sharing is received.
    void peerMovesCursor(qint64 callId, const QPointF& position);
    void peerRequestsRemoteControl(qint64 callId, const QString& participant);
    // The controller's pointer and keys, relative to the shared area.
    void peerSendsPointer(qint64 callId, const QPoint& position, int button = 0, bool pressed = false);
    void peerSendsKey(qint64 callId, quint32 keysym, bool pressed);
    void peerEndsRemoteControl(qint64 callId, const QString& participant);

    // --- Failure injection ---------------------------------------------------------------
    // The next request of the operation fails with the code (the SDK's error codes).
    void failNext(SimulatedCollaborationOperation operation, int code = 1);
    // The code to fail this request with, consumed; none when it goes through.
    std::optional<int> takeFailure(SimulatedCollaborationOperation operation);

    // --- What the far end receives -----------------------------------------------------
    // Frames per second the far end asks of a presenter.
    double requestedFrameRate() const { return m_frameRate; }
    void setRequestedFrameRate(double framesPerSecond) { m_frameRate = framesPerSecond; }
    // One frame of the local user's sharing, 32 bits a pixel. Any thread.
    void receiveFrame(qint64 callId, const uchar* bits, int width, int height, int bytesPerLine);
    SimulatedReceivedFrames receivedFrames(qint64 callId) const;
    // The clipboard texts the presenter's far end received from a controller's pastes.
    void receiveClipboard(qint64 callId, const QString& text) { m_clipboard[callId].append(text); }
    QStringList receivedClipboard(qint64 callId) const { return m_clipboard.value(callId); }
    // The pointer and keys a local controller sent ("pointer:x,y,button,pressed", "key:sym,pressed").
    void receiveControllerInput(qint64 callId, const QString& input) { m_controllerInput[callId].append(input); }
    QStringList receivedControllerInput(qint64 callId) const { return m_controllerInput.value(callId); }
    // What the far end saw of the local user's remote-control answers ("grant:<name>", ...).
    void recordAnswer(qint64 callId, const QString& answer) { m_answers[callId].append(answer); }
    QStringList answers(qint64 callId) const { return m_answers.value(callId); }

private:
    void forEachListener(const std::function<void(Listener&)>& work);

    QList<std::weak_ptr<Listener>> m_listeners;
    QHash<qint64, int> m_open;
    QHash<qint64, QStringList> m_participants;
    QHash<int, QList<int>> m_failures;
    double m_frameRate = 15.0;
    mutable std::mutex m_framesLock;
    QHash<qint64, SimulatedReceivedFrames> m_frames;
    QHash<qint64, QStringList> m_clipboard;
    QHash<qint64, QStringList> m_controllerInput;
    QHash<qint64, QStringList> m_answers;
};
