#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationInstantConnectionCallButtonIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionCallButtonIdentifier");
inline const QString VQX3AutomationInstantConnectionLastNameIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionLastNameIdentifier");
inline const QString VQX3AutomationInstantConnectionNameIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionNameIdentifier");
inline const QString VQX3AutomationInstantConnectionVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionVideoButtonIdentifier");
inline const QString VQX3AutomationInstantConnectionWidgetIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionWidgetIdentifier");

class QLabel;
class QPushButton;
class QVBoxLayout;
class VQX3Contact;

// One contact's quick-connect card in the engagement bar's popover: first and last name,
// the contact's call endpoints (the list keeps the room of three), and buttons that
// call the contact with audio or video at once.
class VQX3InstantConnectionWidgetViewController : public QWidget {
public:
    // The rows of the endpoint list: the endpoints, invisible fillers up to three rows,
    // and an 8-point separator after a list with at least one endpoint.
    enum class RowKind { Endpoint, Filler, Separator };
    static QList<RowKind> rowModelForEndpointCount(int endpoints);
    static constexpr int MinimumRows = 3;
    static constexpr int SeparatorHeight = 8;

    explicit VQX3InstantConnectionWidgetViewController(QWidget* parent = nullptr);
    ~VQX3InstantConnectionWidgetViewController() override;

    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    void setContact(const std::shared_ptr<VQX3Contact>& contact);
    const QList<RowKind>& tableViewModel() const { return m_rows; }
    QList<QPushButton*> endpointButtons() const { return m_endpointButtons; }
    QPushButton* audioConnectButton() const { return m_audio; }
    QPushButton* videoConnectButton() const { return m_video; }
    void updateAudioButtonState();
    void updateVideoButtonState();

    // Where the calls go; the call session manager's start operations by default.
    using CallStarter = std::function<void(const QString& address, bool video)>;
    void setCallStarter(CallStarter starter) { m_callStarter = std::move(starter); }

private:
    QString firstEndpointAddress() const;
    void call(const QString& address, bool video);

    std::shared_ptr<VQX3Contact> m_contact;
    QList<RowKind> m_rows;
    QLabel* m_firstName;
    QLabel* m_lastName;
    QVBoxLayout* m_list;
    QList<QWidget*> m_rowWidgets;
    QList<QPushButton*> m_endpointButtons;
    QPushButton* m_audio;
    QPushButton* m_video;
    CallStarter m_callStarter;
};
