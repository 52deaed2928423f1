#include "VQX3MovementCameraController.h"

#include "VQX3RosterSupport.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace VQX3RosterSupport;

VQX3MovementCameraController::VQX3MovementCameraController(std::weak_ptr<VQX3CallSession> callSession, QWidget* parent)
    : QWidget(parent), m_callSession(std::move(callSession)) {
    setObjectName(VQX3AutomationMovementCameraControllerIdentifier);
    // Its window's "VQX3NavyBlack" shows around the content, clipped to a radius of 5.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    m_titleLabel = new QLabel(VQX3LocalizedString("VQX3CameraControlTitle", "Control Camera"), this);
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, color("VQX3MidGray"));
    m_titleLabel->setPalette(titlePalette);
    column->addWidget(m_titleLabel);
    m_participantsListPopupButton = new QComboBox(this);
    m_participantsListPopupButton->setObjectName(VQX3AutomationCameraControlParticipantsIdentifier);
    m_participantsListPopupButton->setAccessibleName(QStringLiteral("Camera of"));
    column->addWidget(m_participantsListPopupButton);

    m_separatorView = new QWidget(this);
    m_separatorView->setFixedHeight(1);
    m_separatorView->setAutoFillBackground(true);
    {
        QPalette separator = m_separatorView->palette();
        separator.setColor(QPalette::Window, color("VQX3MidGray"));
        m_separatorView->setPalette(separator);
    }
    column->addWidget(m_separatorView);
    buildMovementButtons(column);
    buildErrorView(column);
    connect(m_participantsListPopupButton, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_participantsWithControlableCamera.size()) {
            m_selectedParticipant = m_participantsWithControlableCamera.at(index);
        }
    });
    updatePopupButtonMenu();
    QPointer<VQX3MovementCameraController> guard(this);
    m_participantsToken = NotificationCenter::defaultCenter().addObserver(
        VQX3ConferenceDidUpdateActiveParticipantsNotification, [guard](const Notification& notification) {
            auto session = guard ? guard->m_callSession.lock() : nullptr;
            if (session && notification.object.toLongLong() == session->callId()) {
                guard->updatePopupButtonMenu();
            }
        });
}

// The arrows and the zoom buttons, each sending its direction while it is held.
void VQX3MovementCameraController::buildMovementButtons(QBoxLayout* column) {
    auto* movement = new QWidget(this);
    m_movementControllContainer = movement;
    movement->setAutoFillBackground(true);
    {
        QPalette fill = movement->palette();
        fill.setColor(QPalette::Window, color("VQX3BlueGray"));
        movement->setPalette(fill);
    }
    auto* grid = new QGridLayout(movement);
    struct Button {
        int direction;
        const char* image;
        const char* title;
        const char* operation;
        int row, columnIndex;
    };
    const QList<Button> buttons = {{Up, "moveup", "Move up", "moveUpAction:", 0, 1},
                                   {Down, "movedown", "Move down", "moveDownAction:", 2, 1},
                                   {Left, "moveleft", "Move left", "moveLeftAction:", 1, 0},
                                   {Right, "moveright", "Move right", "moveRightAction:", 1, 2},
                                   {ZoomIn, "zoomin", "Zoom in", "zoomInAction:", 0, 3},
                                   {ZoomOut, "zoomout", "Zoom out", "zoomOutAction:", 2, 3}};
    m_buttons.resize(6);
    for (const auto& b : buttons) {
        auto* button = new VQX3HoverButton(movement);
        const QString name = QString::fromLatin1(b.image);
        button->setNormalImage(image(QStringLiteral("cameractrl-%1-n").arg(name)));
        button->setHoverImage(image(QStringLiteral("cameractrl-%1-h").arg(name)));
        button->setAccessibleName(QString::fromLatin1(b.title));
        button->setObjectName(VQX3AutomationCameraControlButtonIdentifier + QLatin1Char('-') + name);
        button->setFixedSize(32, 32);
        button->setFocusPolicy(Qt::TabFocus);
        // A held button sends its direction again and again; a short click sends it once.
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(RepeatMilliseconds);
        button->setAutoRepeatInterval(RepeatMilliseconds);
        // The pressed image while the button is down.
        const QImage normal = image(QStringLiteral("cameractrl-%1-n").arg(name));
        const QImage hover = image(QStringLiteral("cameractrl-%1-h").arg(name));
        const QImage pressed = image(QStringLiteral("cameractrl-%1-p").arg(name));
        connect(button, &QAbstractButton::pressed, button, [button, pressed] {
            button->setNormalImage(pressed);
            button->setHoverImage(pressed);
        });
        connect(button, &QAbstractButton::released, button, [button, normal, hover] {
            button->setNormalImage(normal);
            button->setHoverImage(hover);
        });
        const int direction = b.direction;
        const QString operation = QString::fromLatin1(b.operation);
        connect(button, &QAbstractButton::clicked, this, [this, direction, operation] {
            VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, operation, ClassName);
            initiateCameraControl(direction);
        });
        grid->addWidget(button, b.row, b.columnIndex);
        m_buttons[b.direction] = button;
    }
    column->addWidget(movement);
}

// The notice shown while no camera can be controlled.
void VQX3MovementCameraController::buildErrorView(QBoxLayout* column) {
    m_errorView = new QWidget(this);
    m_errorView->setAutoFillBackground(true);
    QPalette errorPalette = m_errorView->palette();
    QColor banner = color("VQX3BlueGray");
    banner.setAlphaF(0.83);
    errorPalette.setColor(QPalette::Window, banner);
    errorPalette.setColor(QPalette::WindowText, color("VQX3White"));
    m_errorView->setPalette(errorPalette);
    auto* errorLayout = new QVBoxLayout(m_errorView);
    m_errorViewLabel =
        new QLabel(VQX3LocalizedString("VQX3CameraControlErrorString",
                                       "No cameras avaiable a this time. Please wait or close this window."),
                   m_errorView);
    m_errorViewLabel->setWordWrap(true);
    m_errorViewLabel->setObjectName(VQX3AutomationCameraControlErrorIdentifier);
    errorLayout->addWidget(m_errorViewLabel);
    column->addWidget(m_errorView);
}

bool VQX3MovementCameraController::isErrorViewHidden() const { return m_errorView->isHidden(); }

void VQX3MovementCameraController::updatePopupButtonMenu() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("updatePopupButtonMenu"));
    auto session = m_callSession.lock();
    m_participantsWithControlableCamera = session
                                              ? session->participants().conferenceParticipantsWithControlableCamera()
                                              : QList<std::shared_ptr<KXActiveParticipant>>();
    m_participantsListPopupButton->clear();
    int selectedIndex = -1;
    for (int i = 0; i < m_participantsWithControlableCamera.size(); ++i) {
        const auto& participant = m_participantsWithControlableCamera.at(i);
        m_participantsListPopupButton->addItem(participant->displayName());
        if (m_selectedParticipant && participant->participantId() == m_selectedParticipant->participantId()) {
            selectedIndex = i;
        }
    }
    // The list and the camera steered always agree: the choice is found again by id,
    // and one who left is no longer steered.
    if (selectedIndex >= 0) {
        m_selectedParticipant = m_participantsWithControlableCamera.at(selectedIndex);
        m_participantsListPopupButton->setCurrentIndex(selectedIndex);
    } else {
        m_selectedParticipant.reset();
        m_participantsListPopupButton->setCurrentIndex(-1);
    }
    setErrorViewHidden(!m_participantsWithControlableCamera.isEmpty());
}

void VQX3MovementCameraController::selectCameraControlableParticipant(
    const std::shared_ptr<KXActiveParticipant>& participant) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("selectCameraControlableParticipant:"));
    if (!participant) {
        return;
    }
    for (int i = 0; i < m_participantsWithControlableCamera.size(); ++i) {
        if (m_participantsWithControlableCamera.at(i)->participantId() == participant->participantId() &&
            i < m_participantsListPopupButton->count()) {
            m_selectedParticipant = m_participantsWithControlableCamera.at(i);
            m_participantsListPopupButton->setCurrentIndex(i);
            return;
        }
    }
}

void VQX3MovementCameraController::setErrorViewHidden(bool hidden) {
    m_errorView->setHidden(hidden);
    for (auto* button : std::as_const(m_buttons)) {
        button->setEnabled(hidden);
    }
    m_participantsListPopupButton->setEnabled(hidden);
}

void VQX3MovementCameraController::initiateCameraControl(int direction) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("initiateCameraControl:"));
    if (!m_selectedParticipant || !allowed(m_selectedParticipant->cameraRemoteControlCapability())) {
        VQX3Log::debug("[%@] Camera controlable capability not allowed. { Called from: %@ }", ClassName, ClassName);
        return;
    }
    QPointer<VQX3MovementCameraController> guard(this);
    m_selectedParticipant->initiateCameraControl(direction, [guard, direction](const std::optional<Error>& error) {
        if (guard && error) {
            VQX3Log::error("[%@] Camera control error: %@ for cameraControl: %ld. { Called from: %@ }", ClassName,
                           error->localizedDescription(), qlonglong(direction), ClassName);
        }
    });
}
