#pragma once

#include "Sources/Toolkit/VQX3MouseViews.h"

#include <QList>
#include <QVariantMap>

#include <functional>

inline const QString VQX3AutomationClientCertificateDetailsButtonIdentifier =
    QStringLiteral("VQX3AutomationClientCertificateDetailsButtonIdentifier");
inline const QString VQX3AutomationClientCertificateInstalledCertificateFileIdentifier =
    QStringLiteral("VQX3AutomationClientCertificateInstalledCertificateFileIdentifier");
inline const QString VQX3AutomationClientCertificateKeychainListIdentifier =
    QStringLiteral("VQX3AutomationClientCertificateKeychainListIdentifier");
inline const QString VQX3AutomationClientCertificateRemoveButtonIdentifier =
    QStringLiteral("VQX3AutomationClientCertificateRemoveButtonIdentifier");
inline const QString VQX3AutomationClientCertificateSelectFromFileButtonIdentifier =
    QStringLiteral("VQX3AutomationClientCertificateSelectFromFileButtonIdentifier");
inline const QString VQX3AutomationCellWithClientIdentityCertificateIdentifier =
    QStringLiteral("VQX3AutomationCellWithClientIdentityCertificateIdentifier");

class QLabel;
class QPushButton;
class VQX3LineView;
class VQX3LoginCertificateButtonView;
class VQX3LoginCertificateFileView;
class VQX3LoginCertificateLabelView;
class VQX3LoginCertificatesListView;

// The client identity row: the identity chosen now (with remove and details), the
// keychain's identities to pick from and the button that imports one from a file. Mouse
// events stop here rather than reaching the table row below.
class VQX3CellWithClientIdentityCertificate : public VQX3MouseEventConsumingView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithClientIdentityCertificate");
    explicit VQX3CellWithClientIdentityCertificate(QWidget* parent = nullptr);

    void setRemoveHandler(std::function<void()> handler) { m_remove = std::move(handler); }
    void setDetailsHandler(std::function<void()> handler) { m_details = std::move(handler); }
    // Called with the chosen entry (empty for the empty first entry) when it changes.
    void setSelectionChangeHandler(std::function<void(const QVariantMap&)> handler) {
        m_selection = std::move(handler);
    }
    void setSelectFromFileHandler(std::function<void()> handler) { m_fromFile = std::move(handler); }

    // The installed row's text, and whether remove and Details show.
    void showInstalled(const QString& text, bool hasSelection);
    // The list: an empty first entry, then every identity with a common name; the
    // selected identity's entry (the empty entry for none) is shown without reporting it.
    void configureWithIdentities(const QList<QVariantMap>& identities, const QVariantMap& selectedIdentity);

    QLabel* installedCertificateLabel() const { return m_installedLabel; }
    VQX3LoginCertificateFileView* installedCertificateFile() const { return m_installedFile; }
    QPushButton* removeButton() const;
    VQX3LoginCertificateButtonView* installedCertificateDetails() const { return m_installedDetails; }
    QPushButton* detailsButton() const;
    VQX3LineView* separator() const { return m_separator; }
    QLabel* installNewCertificateLabel() const { return m_installNewLabel; }
    VQX3LoginCertificateLabelView* selectFromKeychainLabel() const { return m_keychainLabel; }
    VQX3LoginCertificatesListView* keychainCertificatesList() const { return m_list; }
    VQX3LoginCertificateButtonView* selectFromFileButton() const { return m_fromFileButton; }
    // The identities the list offers, in its order after the empty entry.
    QList<QVariantMap> listedIdentities() const { return m_listed; }

private:
    std::function<void()> m_remove;
    std::function<void()> m_details;
    std::function<void(const QVariantMap&)> m_selection;
    std::function<void()> m_fromFile;
    QLabel* m_installedLabel = nullptr;
    VQX3LoginCertificateFileView* m_installedFile = nullptr;
    VQX3LoginCertificateButtonView* m_installedDetails = nullptr;
    VQX3LineView* m_separator = nullptr;
    QLabel* m_installNewLabel = nullptr;
    VQX3LoginCertificateLabelView* m_keychainLabel = nullptr;
    VQX3LoginCertificatesListView* m_list = nullptr;
    VQX3LoginCertificateButtonView* m_fromFileButton = nullptr;
    QList<QVariantMap> m_listed;
};
