#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

inline const QString VQX3AutomationInstantConnectionCallButtonIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionCallButtonIdentifier");
inline const QString VQX3AutomationInstantConnectionLastNameIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionLastNameIdentifier");
inline const QString VQX3AutomationInstantConnectionNameIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionNameIdentifier");
inline const QString VQX3AutomationInstantConnectionVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionVideoButtonIdentifier");
inline const QString VQX3AutomationInstantConnectionFavoritesButtonIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionFavoritesButtonIdentifier");
inline const QString VQX3AutomationInstantConnectionInfoButtonIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionInfoButtonIdentifier");
inline const QString VQX3AutomationInstantConnectionPresenceStatusIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionPresenceStatusIdentifier");
inline const QString VQX3AutomationInstantConnectionPresenceIconIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionPresenceIconIdentifier");
inline const QString VQX3AutomationInstantConnectionAvatarIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionAvatarIdentifier");
inline const QString VQX3AutomationInstantConnectionWidgetIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionWidgetIdentifier");

class QLabel;
class VQX3PlainButton;
class VQX3Contact;
class VQX3InstantConnectionTableView;
class VQX3MainWindowSession;

// A row of the endpoint list that keeps the list three rows high.
struct VQX3InstantConnectionPhoneFiller {
    bool operator==(const VQX3InstantConnectionPhoneFiller&) const = default;
};

// One contact's quick-connect card in the engagement bar's popover: first and last
// name, the avatar (also as the card's background picture), the presence icon and
// note, the contact's call endpoints, and buttons that call the contact with audio or
// video at once.
class VQX3InstantConnectionWidgetViewController : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3InstantConnectionWidgetViewController");
    // The rows of the endpoint list: the endpoints, invisible fillers up to three rows,
    // and an 8-point separator after a list with at least one endpoint.
    enum class RowKind { Endpoint, Filler, Separator };
    static QList<RowKind> rowModelForEndpointCount(int endpoints);
    static constexpr int MinimumRows = 3;
    static constexpr int SeparatorHeight = 8;
    // A row: an endpoint, a filler, or the separator (none).
    using Row = std::variant<VQX3ContactEndpoint, VQX3InstantConnectionPhoneFiller, std::monostate>;

    // The card calls and shows the main window through `session` (non-null).
    explicit VQX3InstantConnectionWidgetViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                       QWidget* parent = nullptr);
    ~VQX3InstantConnectionWidgetViewController() override;

    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    void setContact(const std::shared_ptr<VQX3Contact>& contact);
    const QList<RowKind>& rowKinds() const { return m_rowKinds; }
    const QList<Row>& tableViewModel() const { return m_tableViewModel; }
    VQX3InstantConnectionTableView* tableView() const { return m_tableView; }
    VQX3PlainButton* audioConnectButton() const { return m_audio; }
    VQX3PlainButton* videoConnectButton() const { return m_video; }
    VQX3PlainButton* favoritesButton() const { return m_favorites; }
    VQX3PlainButton* infoButton() const { return m_info; }
    QLabel* firstNameLabel() const { return m_firstNameLabel; }
    QLabel* lastNameLabel() const { return m_lastNameLabel; }
    QLabel* presenceAvatarImageView() const { return m_presenceAvatarImageView; }
    // The avatar painted faintly behind the whole card.
    QImage backgroundAvatarImageView() const { return m_backgroundAvatarImage; }
    QLabel* presenceStatusLabel() const { return m_presenceStatusLabel; }
    QLabel* presenceStatusIcon() const { return m_presenceStatusIcon; }
    void updateAudioButtonState();
    void updateVideoButtonState();
    void audioConnectButtonClicked();
    void videoConnectButtonClicked();
    // A selected endpoint row brings the main window forward and calls that row's
    // address; a filler does nothing.
    void tableViewSelectionDidChange(int row);

    // Where the calls go; the call session manager's start operations by default.
    using CallStarter = std::function<void(const QString& address, bool video)>;
    void setCallStarter(CallStarter starter) { m_callStarter = std::move(starter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    // The constructor's steps: the contact's views, the buttons, their layout (with the
    // call buttons' actions), and the capability and contact changes heard.
    void makeContactViews();
    void makeButtons();
    void layOutViews();
    void observeCapabilitiesAndContact();
    QString firstEndpointAddress() const;
    void call(const QString& address, bool video);
    void showPicturesAndPresence();

    std::shared_ptr<VQX3Contact> m_contact;
    QList<RowKind> m_rowKinds;
    QList<Row> m_tableViewModel;
    QLabel* m_firstNameLabel;
    QLabel* m_lastNameLabel;
    QLabel* m_presenceStatusLabel;
    QLabel* m_presenceStatusIcon;
    QLabel* m_presenceAvatarImageView;
    QImage m_backgroundAvatarImage;
    VQX3InstantConnectionTableView* m_tableView;
    VQX3PlainButton* m_audio;
    VQX3PlainButton* m_video;
    VQX3PlainButton* m_favorites;
    VQX3PlainButton* m_info;
    CallStarter m_callStarter;
    std::vector<ObserverToken> m_observers;
};
