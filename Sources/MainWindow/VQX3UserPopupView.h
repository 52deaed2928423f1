#pragma once

#include <QWidget>

#include <optional>

inline const QString VQX3AutomationDashboardLogoutButtonIdentifier =
    QStringLiteral("VQX3AutomationDashboardLogoutButtonIdentifier");
inline const QString VQX3AutomationUserPopupAvatarButtonIdentifier =
    QStringLiteral("VQX3AutomationUserPopupAvatarButtonIdentifier");
inline const QString VQX3AutomationUserPopupHeaderIdentifier =
    QStringLiteral("VQX3AutomationUserPopupHeaderIdentifier");
inline const QString VQX3AutomationUserPopupNameIdentifier = QStringLiteral("VQX3AutomationUserPopupNameIdentifier");
inline const QString VQX3AutomationUserPopupNoteBackgroundIdentifier =
    QStringLiteral("VQX3AutomationUserPopupNoteBackgroundIdentifier");
inline const QString VQX3AutomationUserPopupNoteFieldIdentifier =
    QStringLiteral("VQX3AutomationUserPopupNoteFieldIdentifier");
inline const QString VQX3AutomationDashboardDisplayNameLowerPartIdentifier =
    QStringLiteral("VQX3AutomationDashboardDisplayNameLowerPartIdentifier");
inline const QString VQX3AutomationDashboardDisplayNameUpperPartIdentifier =
    QStringLiteral("VQX3AutomationDashboardDisplayNameUpperPartIdentifier");
inline const QString VQX3AutomationDashboardEndpointNumberIdentifier =
    QStringLiteral("VQX3AutomationDashboardEndpointNumberIdentifier");

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class VQX3ContainerView;

// What the user popup's content reports: sign-out pressed, the note's editing ended.
class VQX3UserPopupViewDelegate {
public:
    virtual ~VQX3UserPopupViewDelegate() = default;
    virtual void logoutButtonClicked() = 0;
    virtual void presenceNoteDidChange(const QString& note) = 0;
};

// The content of the user popup: the header with the user's picture (round, and faded
// behind the whole header), name on two lines and own number; the presence note; the
// slots of the option rows (presence, incoming call features), which take no room
// while empty; and sign-out. It shows what its controller gives it and reports the
// two actions above; it publishes nothing itself.
class VQX3UserPopupView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserPopupView");
    static constexpr int PopupWidth = 270;
    static constexpr int HeaderHeight = 118;
    static constexpr int AvatarSize = 74;

    explicit VQX3UserPopupView(QWidget* parent = nullptr);

    void setUserPopupViewDelegate(VQX3UserPopupViewDelegate* delegate) { m_delegate = delegate; }
    // Builds every element; called once by the controller.
    void setupLayout();

    // A null image shows the default picture.
    void setAvatarImage(const QImage& image);
    void setUserFirstName(const QString& firstName, const QString& lastName);
    // An empty number empties the line and keeps the tooltip it had.
    void setUserNumberString(const QString& number);
    // A note shows in an enabled field; none shows "Presence service unavailable" in a
    // disabled one.
    void setNoteString(const std::optional<QString>& note);
    QString noteString() const;
    void setNoteFieldActive(bool active);
    void setPresenceServiceAvailable(bool available, const std::optional<QString>& note);
    void setSipServiceAvailable(bool available, const std::optional<QString>& note);
    // Shows the note area (whatever the argument).
    void setPresenceServiceVisible(bool visible);

    VQX3ContainerView* presenceContainerView() const { return m_presenceContainer; }
    VQX3ContainerView* callFeaturesContainerView() const { return m_callFeaturesContainer; }
    QToolButton* avatarButton() const { return m_avatarButton; }
    QLabel* nameUpperPartTextField() const { return m_nameUpper; }
    QLabel* nameLowerPartTextField() const { return m_nameLower; }
    QLabel* numberTextField() const { return m_number; }
    // The number's custom tooltip: the whole number.
    QString numberTooltip() const;
    QLineEdit* noteTextField() const { return m_noteField; }
    QWidget* noteBackgroundImageView() const;
    QPushButton* logoutButton() const { return m_logoutButton; }
    bool isNoteFieldActive() const { return m_noteActive; }

    void avatarButtonClicked();
    void logoutButtonClickedAction();
    void controlTextDidBeginEditing();
    void controlTextDidEndEditing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNote(QVBoxLayout* column);
    // The parts of the layout, top to bottom.
    void buildHeader(QVBoxLayout* column);
    VQX3UserPopupViewDelegate* m_delegate = nullptr;
    class Header;
    class NoteBackground;
    Header* m_header = nullptr;
    QToolButton* m_avatarButton = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_nameUpper = nullptr;
    QLabel* m_nameLower = nullptr;
    QLabel* m_number = nullptr;
    NoteBackground* m_noteBackground = nullptr;
    QLineEdit* m_noteField = nullptr;
    VQX3ContainerView* m_presenceContainer = nullptr;
    VQX3ContainerView* m_callFeaturesContainer = nullptr;
    QPushButton* m_logoutButton = nullptr;
    bool m_noteActive = false;
    bool m_editing = false;
};
