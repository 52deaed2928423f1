#pragma once

#include "Sources/Toolkit/VQX3MouseViews.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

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

class QComboBox;
class QLabel;
class QPushButton;

// The client identity row: the identity chosen now (with remove and details), the
// keychain's identities to pick from and the button that imports one from a file.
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
    // entry at selectedIndex (-1: the empty entry) is shown without reporting it.
    void configureWithIdentities(const QList<QVariantMap>& identities, int selectedIndex);

    QLabel* installedCertificateLabel() const { return m_installedLabel; }
    QLabel* installedCertificateFile() const { return m_installedFile; }
    QPushButton* removeButton() const { return m_removeButton; }
    QPushButton* detailsButton() const { return m_detailsButton; }
    QLabel* installNewCertificateLabel() const { return m_installNewLabel; }
    QLabel* selectFromKeychainLabel() const { return m_keychainLabel; }
    QComboBox* keychainCertificatesList() const { return m_list; }
    QPushButton* selectFromFileButton() const { return m_fromFileButton; }
    QList<QVariantMap> listedIdentities() const { return m_listed; }

private:
    std::function<void()> m_remove;
    std::function<void()> m_details;
    std::function<void(const QVariantMap&)> m_selection;
    std::function<void()> m_fromFile;
    QLabel* m_installedLabel = nullptr;
    QLabel* m_installedFile = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_detailsButton = nullptr;
    QLabel* m_installNewLabel = nullptr;
    QLabel* m_keychainLabel = nullptr;
    QComboBox* m_list = nullptr;
    QPushButton* m_fromFileButton = nullptr;
    QList<QVariantMap> m_listed;
    int m_shownIndex = 0;
    bool m_configuring = false;
};
