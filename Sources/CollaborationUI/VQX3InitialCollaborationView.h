#pragma once

#include <QWidget>

class QLabel;

inline const QString VQX3AutomationInitialCollaborationViewIdentifier =
    QStringLiteral("VQX3AutomationInitialCollaborationViewIdentifier");
inline const QString VQX3AutomationInitialCollaborationViewParticipantNameIdentifier =
    QStringLiteral("VQX3AutomationInitialCollaborationViewParticipantNameIdentifier");
inline const QString VQX3AutomationInitialCollaborationViewDescriptionTextFieldIdentifier =
    QStringLiteral("VQX3AutomationInitialCollaborationViewDescriptionTextFieldIdentifier");
inline const QString VQX3AutomationInitialCollaborationViewLineViewIdentifier =
    QStringLiteral("VQX3AutomationInitialCollaborationViewLineViewIdentifier");

// The cover of a received sharing until its first picture: the presenter's name over
// "has something to share" and a short line.
class VQX3InitialCollaborationView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3InitialCollaborationView");

    explicit VQX3InitialCollaborationView(QWidget* parent = nullptr);

    QLabel* participantName() const { return m_participantName; }
    QLabel* descriptionTextField() const { return m_description; }
    QWidget* lineView() const { return m_line; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_participantName = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_line = nullptr;
};
