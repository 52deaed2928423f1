#pragma once

#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class VQX3StagingAreaViewControllerDelegate {
public:
    virtual ~VQX3StagingAreaViewControllerDelegate() = default;
    virtual void hideStagingArea() = 0;
    virtual unsigned stagingAreaState() const = 0;
    virtual QVariant selectedContactsGroup() const = 0;
    virtual void clearSelectedGroup() = 0;
    virtual void startAudioConferenceWithNumbers(const QStringList& numbers) = 0;
    virtual void startVideoConferenceWithNumbers(const QStringList& numbers) = 0;
};

// The panel in which the user collects people (contacts or plain numbers) for a call
// or a conference, or names a new contact group, before acting.
class VQX3StagingAreaViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3StagingAreaViewController");
    inline static const QString NibName = QStringLiteral("VQX3StagingArea");
    // The result of adding a number from a link.
    enum AddResult { Added = 0, Invalid = 2 };

    explicit VQX3StagingAreaViewController(QWidget* parent = nullptr);

    void setDelegate(VQX3StagingAreaViewControllerDelegate* delegate) { m_delegate = delegate; }
    VQX3StagingAreaViewControllerDelegate* delegate() const { return m_delegate; }

    // A staged person is a number (text) or a contact (a map whose "number" is called).
    QVariantList participants() const { return m_participants; }
    QStringList numbers() const;
    // Adds the people not staged yet.
    void addParticipantsToStagingArea(const QVariantList& contacts);
    // Replaces the staged people with the link's number; Invalid when the link is not
    // a call link or gives no usable number.
    int addParticipantToStagingAreaFromURL(const QUrl& url);
    void clearStagingArea();
    static bool isURLSupported(const QUrl& url);
    // The call buttons in the default state, the group-name field while a group is made.
    void setupStagingAreaVisibilityForMode();

    QPushButton* audioCallButton() const { return m_audioCallButton; }
    QPushButton* videoCallButton() const { return m_videoCallButton; }
    QLineEdit* groupNameField() const { return m_groupNameField; }

private:
    void refresh();
    VQX3StagingAreaViewControllerDelegate* m_delegate = nullptr;
    QVariantList m_participants;
    QLabel* m_participantsLabel = nullptr;
    QLineEdit* m_groupNameField = nullptr;
    QPushButton* m_audioCallButton = nullptr;
    QPushButton* m_videoCallButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
