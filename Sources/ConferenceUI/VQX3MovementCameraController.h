#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QWidget>

#include <memory>

class QBoxLayout;
class KXActiveParticipant;
class QComboBox;
class QLabel;
class VQX3CallSession;
class VQX3HoverButton;

inline const QString VQX3AutomationMovementCameraControllerIdentifier =
    QStringLiteral("VQX3AutomationMovementCameraControllerIdentifier");
inline const QString VQX3AutomationCameraControlParticipantsIdentifier =
    QStringLiteral("VQX3AutomationCameraControlParticipantsIdentifier");
inline const QString VQX3AutomationCameraControlErrorIdentifier =
    QStringLiteral("VQX3AutomationCameraControlErrorIdentifier");
inline const QString VQX3AutomationCameraControlButtonIdentifier =
    QStringLiteral("VQX3AutomationCameraControlButtonIdentifier");

// The far-end camera panel: the participants whose camera can be steered and six
// direction buttons that repeat every 0.25 s while held.
class VQX3MovementCameraController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MovementCameraController");
    enum Direction : int { Up = 0, Down = 1, Left = 2, Right = 3, ZoomIn = 4, ZoomOut = 5 };
    static constexpr int RepeatMilliseconds = 250;

    explicit VQX3MovementCameraController(std::weak_ptr<VQX3CallSession> callSession, QWidget* parent = nullptr);

    void selectCameraControlableParticipant(const std::shared_ptr<KXActiveParticipant>& participant);
    // Rebuilds the list; the participant chosen stays chosen while it is listed.
    void updatePopupButtonMenu();
    void initiateCameraControl(int direction);
    void setErrorViewHidden(bool hidden);

    std::shared_ptr<KXActiveParticipant> selectedParticipant() const { return m_selectedParticipant; }
    QList<std::shared_ptr<KXActiveParticipant>> participantsWithControlableCamera() const {
        return m_participantsWithControlableCamera;
    }
    QComboBox* participantsListPopupButton() const { return m_participantsListPopupButton; }
    VQX3HoverButton* buttonForDirection(int direction) const { return m_buttons.value(direction); }
    QLabel* errorViewLabel() const { return m_errorViewLabel; }
    bool isErrorViewHidden() const;

private:
    void buildMovementButtons(QBoxLayout* column);
    void buildErrorView(QBoxLayout* column);
    std::weak_ptr<VQX3CallSession> m_callSession;
    QList<std::shared_ptr<KXActiveParticipant>> m_participantsWithControlableCamera;
    std::shared_ptr<KXActiveParticipant> m_selectedParticipant;
    QComboBox* m_participantsListPopupButton = nullptr;
    QList<VQX3HoverButton*> m_buttons;
    QWidget* m_errorView = nullptr;
    QWidget* m_movementControllContainer = nullptr;
    QWidget* m_separatorView = nullptr;
    QLabel* m_errorViewLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    ObserverToken m_participantsToken;
};
