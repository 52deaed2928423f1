#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

inline const QString VQX3AutomationLoginPasswordTextFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginPasswordTextFieldIdentifier");
inline const QString VQX3AutomationLoginPopUpIdentifier = QStringLiteral("VQX3AutomationLoginPopUpIdentifier");
inline const QString VQX3AutomationLoginTableIdentifier = QStringLiteral("VQX3AutomationLoginTableIdentifier");
inline const QString VQX3AutomationLoginTextFieldIdentifier = QStringLiteral("VQX3AutomationLoginTextFieldIdentifier");

class QComboBox;
class QLineEdit;
class VQX3ClickableTableView;
class QPushButton;
class VQX3HoverButton;
class VQX3InputView;
class VQX3InputViewDelegate;
class VQX3LoginCertificateButtonView;
class VQX3LoginCertificateFileView;
class VQX3LoginCertificateLabelView;
class VQX3LoginCertificatesListView;
class VQX3LoginConfigurationButton;

// The controls factory of one sign-in window. The plain text field, the password
// field, the certificate rows (one per text or file name) and the identity list are
// made once and handed out again with their label, text or handler replaced; the
// pop-up button, the profile table and the mode buttons are new on every request.
// Reused controls carry the property ReusableProperty, so that emptying the content
// area keeps them.
class VQX3LoginViewsProvider {
public:
    // The selection table's rows: 30 high, 5 apart.
    static constexpr int RowHeight = 30;
    static constexpr int RowSpacing = 5;
    inline static const char* const ReusableProperty = "VQX3LoginReusable";

    // The input containers report their edits to the delegate.
    explicit VQX3LoginViewsProvider(std::weak_ptr<VQX3InputViewDelegate> inputDelegate);
    ~VQX3LoginViewsProvider();
    VQX3LoginViewsProvider(const VQX3LoginViewsProvider&) = delete;
    VQX3LoginViewsProvider& operator=(const VQX3LoginViewsProvider&) = delete;

    // A new pop-up showing the titles, the first title equal to the name selected (the
    // first item when none is; nothing for an empty list).
    QComboBox* popUpButtonWithMenu(const QStringList& titles, const QString& selectedItemName);
    VQX3ClickableTableView* selectionTableView();
    VQX3InputView* textFieldWithLabel(const QString& label, const QString& text);
    VQX3InputView* passwordTextFieldWithLabel(const QString& label, const QString& text);
    // A new input container around the field (label, field, clear button, separator).
    VQX3InputView* textFieldContainerViewWithInpuTextField(QLineEdit* field);
    // nullptr for a null text or name.
    VQX3LoginCertificateLabelView* certificateLabelViewWithText(const QString& text);
    VQX3LoginCertificateFileView* certificateFileViewWithFile(const QString& file,
                                                              std::function<void()> removeCertificateButtonHandler);
    VQX3LoginCertificateButtonView* certificateButtonViewWithText(const QString& text,
                                                                  std::function<void()> buttonHandler);
    // nullptr without identities (an empty list still gives the list).
    VQX3LoginCertificatesListView*
    certificatesListViewWithIdentities(const std::optional<QList<QVariantMap>>& identities,
                                       const QVariantMap& selectedIdentity,
                                       std::function<void(const QVariantMap&)> selectionChangeHandler,
                                       std::function<void(const QVariantMap&)> detailsButtonHandler);
    // A hover button on a rounded background of the colour (paler under the pointer and
    // while disabled) whose white title keeps its colour while disabled.
    VQX3HoverButton* applicationModeButtonWithTitle(const QString& title, const QString& colorKey);

    VQX3InputView* textFieldContainerView() const { return m_textField; }
    void setTextFieldContainerView(VQX3InputView* view) { m_textField = view; }
    VQX3InputView* passwordFieldContainerView() const { return m_passwordField; }
    void setPasswordFieldContainerView(VQX3InputView* view) { m_passwordField = view; }
    VQX3LoginCertificatesListView* certificatesListView() const { return m_certificatesList; }
    void setCertificatesListView(VQX3LoginCertificatesListView* view) { m_certificatesList = view; }
    // The certificate rows made so far, by their text or file name; never emptied.
    using CertificateLabelViews = QHash<QString, QPointer<VQX3LoginCertificateLabelView>>;
    using CertificateFileViews = QHash<QString, QPointer<VQX3LoginCertificateFileView>>;
    using CertificateButtonViews = QHash<QString, QPointer<VQX3LoginCertificateButtonView>>;
    const CertificateLabelViews& certificateLabelViews() const { return m_certificateLabelViews; }
    void setCertificateLabelViews(CertificateLabelViews views) { m_certificateLabelViews = std::move(views); }
    const CertificateFileViews& certificateFileViews() const { return m_certificateFileViews; }
    void setCertificateFileViews(CertificateFileViews views) { m_certificateFileViews = std::move(views); }
    const CertificateButtonViews& certificateButtonViews() const { return m_certificateButtonViews; }
    void setCertificateButtonViews(CertificateButtonViews views) { m_certificateButtonViews = std::move(views); }

private:
    VQX3InputView* makeInputContainer(bool secure);
    template <typename T>
    static void keep(T* view);

    std::weak_ptr<VQX3InputViewDelegate> m_inputDelegate;
    QPointer<VQX3InputView> m_textField;
    QPointer<VQX3InputView> m_passwordField;
    QPointer<VQX3LoginCertificatesListView> m_certificatesList;
    QHash<QString, QPointer<VQX3LoginCertificateLabelView>> m_certificateLabelViews;
    QHash<QString, QPointer<VQX3LoginCertificateFileView>> m_certificateFileViews;
    QHash<QString, QPointer<VQX3LoginCertificateButtonView>> m_certificateButtonViews;
    // Owns the reusable controls while they are not shown.
    std::unique_ptr<class QWidget> m_store;
};
