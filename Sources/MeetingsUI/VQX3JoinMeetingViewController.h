#pragma once

#include "Sources/MainWindow/VQX3NavigationController.h"

#include <QString>

class QPushButton;
class QVBoxLayout;
class VQX3VerdakJoinMeetingViewController;

// The Join Meeting tab: the join-other-meeting form under "Other Meeting Room", and in
// guest meeting-only mode a Back button that signs out and brings back the sign-in
// steps.
class VQX3JoinMeetingViewController : public VQX3NavigatingViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3JoinMeetingViewController");
    explicit VQX3JoinMeetingViewController(QWidget* parent = nullptr);
    ~VQX3JoinMeetingViewController() override;

    bool virtualRoomAccessAllowed() const { return m_virtualRoomAccessAllowed; }
    void setVirtualRoomAccessAllowed(bool allowed);
    VQX3VerdakJoinMeetingViewController* joinMeetingViewController() const { return m_joinMeetingViewController; }
    QPushButton* backButton() const { return m_backButton; }
    void backButtonClicked();

private:
    void setupViews();

    bool m_virtualRoomAccessAllowed = true;
    QVBoxLayout* m_rootStackView = nullptr;
    VQX3VerdakJoinMeetingViewController* m_joinMeetingViewController = nullptr;
    QPushButton* m_backButton = nullptr;
};
