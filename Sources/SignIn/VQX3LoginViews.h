#pragma once

#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

inline const QString VQX3AutomationLoginCertificateDetailsButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginCertificateDetailsButtonIdentifier");
inline const QString VQX3AutomationLoginCertificateFileIdentifier =
    QStringLiteral("VQX3AutomationLoginCertificateFileIdentifier");
inline const QString VQX3AutomationLoginCertificatesListIdentifier =
    QStringLiteral("VQX3AutomationLoginCertificatesListIdentifier");
inline const QString VQX3AutomationLoginClearButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginClearButtonIdentifier");
inline const QString VQX3AutomationLoginHeaderLabelIdentifier =
    QStringLiteral("VQX3AutomationLoginHeaderLabelIdentifier");
inline const QString VQX3AutomationLoginHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationLoginHeaderViewIdentifier");
inline const QString VQX3AutomationLoginInfoButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginInfoButtonIdentifier");
inline const QString VQX3AutomationLoginLabelIdentifier = QStringLiteral("VQX3AutomationLoginLabelIdentifier");
inline const QString VQX3AutomationLoginInputSeparatorIdentifier =
    QStringLiteral("VQX3AutomationLoginInputSeparatorIdentifier");
inline const QString VQX3AutomationLoginRowViewIdentifier = QStringLiteral("VQX3AutomationLoginRowViewIdentifier");
inline const QString VQX3AutomationLoginRemoveCertificateButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginRemoveCertificateButtonIdentifier");

class QToolButton;
class VQX3LineView;

// Pictures of the sign-in and signed-out windows, drawn in theme colours: "login-x",
// "login-info", "window-settings-n", "login-error", "avatar-multiuser-60-n",
// "lorimel-logo" and the spinner frames "login-progress-0" .. "login-progress-7".
namespace VQX3LoginImages {
QImage imageNamed(const QString& name, int size);
} // namespace VQX3LoginImages

// The status line at the top of the sign-in and signed-out windows: a plain message,
// a loading message with a spinner, or an error with a failure image; an optional
// information button to its right.
class VQX3LoginHeaderView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3LoginHeaderView");
    enum class DisplayState { Message, Loading, Error };
    static constexpr int FrameCount = 8;
    static constexpr int FrameIntervalMs = 180;

    explicit VQX3LoginHeaderView(QWidget* parent = nullptr);

    void showMessage(const QString& message);
    void showLoadingMessage(const QString& message);
    void showError(const QString& message);
    void hiddenInfoButton(bool hidden);

    QLabel* labelTextField() const { return m_label; }
    QLabel* progressBarImageView() const { return m_progress; }
    QLabel* progressErrorImageView() const { return m_error; }
    QPushButton* infoButton() const { return m_infoButton; }
    DisplayState displayState() const { return m_state; }
    bool isRotating() const { return m_timer.isActive(); }
    // The frame counter shared by every header, so that two spinners turn together.
    static int currentFrame();
    // The spinner's pictures, in order: "login-spin", "login-spin1" … "login-spin7".
    static QStringList progressAnimationImageNames();
    static QPixmap loginSpinnerFrame(int frame);

signals:
    void infoButtonClicked();

private:
    void setState(DisplayState state, const QString& message);
    void advanceFrame();
    void layoutParts();
    void resizeEvent(QResizeEvent* event) override;
    // The spinner turns only while the header shows: a hidden window's would wake the
    // program for nothing.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QLabel* m_label = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_infoButton = nullptr;
    QTimer m_timer;
    DisplayState m_state = DisplayState::Message;
};

// The primary button of the sign-in and signed-out windows: the program's hover button,
// rounded, in a theme colour (0.7 under the pointer, 0.4 disabled) with a white title
// in capitals; its title follows its button type: "SIGN IN", "NEXT", "CANCEL" or "RETRY".
class VQX3LoginConfigurationButton : public VQX3HoverButton {
    Q_OBJECT
public:
    enum class ButtonType : int { SignIn = 0, Next = 1, Cancel = 2, Retry = 3 };

    explicit VQX3LoginConfigurationButton(QWidget* parent = nullptr);

    ButtonType buttonType() const { return m_buttonType; }
    void setButtonType(ButtonType type);
    // Always drawn in capitals; the accessible name is the title as given.
    void setTitle(const QString& title);
    QString title() const { return buttonTitle(); }
    // The background the button shows in its present state.
    QColor currentBackgroundColor() const { return layerBackgroundColor(); }
    double cornerRadius() const { return layerCornerRadius(); }
    void setCornerRadius(double radius) { setLayerCornerRadius(radius); }
    // The theme colour of the normal state; hover draws it at 0.7, disabled at 0.4.
    void setBackgroundColorKey(const QString& key);

protected:
    // The hover button's look, and a ring while it has the keyboard focus.
    void paintEvent(QPaintEvent* event) override;

private:
    ButtonType m_buttonType = ButtonType::Next;
};

// A plain text button drawn in a theme colour (Back, Cancel, Skip, certificate links).
class VQX3LoginLinkButton : public QPushButton {
    Q_OBJECT
public:
    explicit VQX3LoginLinkButton(QWidget* parent = nullptr);
    void setTitle(const QString& title, const QString& colorKey);
};

// The input container of the sign-in window: the label at the leading edge, 7 points
// after it the input field, the 16-point clear button at the trailing edge, all
// centred vertically, and a 1-point separator whose top is on the label's bottom.
class VQX3LoginInputView : public VQX3InputView {
    Q_OBJECT
public:
    static constexpr int LabelToFieldSpacing = 7;
    static constexpr int ClearButtonSize = 16;

    explicit VQX3LoginInputView(QWidget* parent = nullptr);
    VQX3LineView* separatorView() const { return m_separatorView; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeSeparator();
    VQX3LineView* m_separatorView = nullptr;
};

// The row of the profile table: one label showing the profile's title. A table names
// the rows it is made of by their identifier, which each row also carries.
class VQX3LoginRowView : public QWidget {
    Q_OBJECT
public:
    inline static const QString Identifier = QStringLiteral("VQX3LoginRowViewIdentifier");
    inline static const char* const IdentifierProperty = "VQX3RowViewIdentifier";

    explicit VQX3LoginRowView(QWidget* parent = nullptr);
    QLabel* labelTextField() const { return m_labelTextField; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);
    QPointer<QLabel> m_labelTextField;
};

// Rows of the client-identity steps.
class VQX3LoginCertificateLabelView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3LoginCertificateLabelView(const QString& text, QWidget* parent = nullptr);
    QLabel* textField() const { return m_textField; }

private:
    QLabel* m_textField = nullptr;
};

class VQX3LoginCertificateFileView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3LoginCertificateFileView(const QString& file, QWidget* parent = nullptr);
    QLabel* certificateFileTextField() const { return m_textField; }
    QPushButton* removeCertificateButton() const { return m_removeButton; }
    void setRemoveCertificateButtonHandler(std::function<void()> handler) { m_handler = std::move(handler); }

private:
    QLabel* m_textField = nullptr;
    QPushButton* m_removeButton = nullptr;
    std::function<void()> m_handler;
};

class VQX3LoginCertificateButtonView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3LoginCertificateButtonView(const QString& text, QWidget* parent = nullptr);
    QPushButton* button() const { return m_button; }
    void setButtonHandler(std::function<void()> handler) { m_handler = std::move(handler); }

private:
    QPushButton* m_button = nullptr;
    std::function<void()> m_handler;
};

// A pop-up list of keychain identities with a details button. The first entry is the
// empty one ("No certificate selected"); identities without a display name are not
// listed, and an identity is selected only when the list shows it.
class VQX3LoginCertificatesListView : public QWidget {
    Q_OBJECT
public:
    using SelectionChangeHandler = std::function<void(const QVariantMap& identity)>;
    using DetailsButtonHandler = std::function<void(const QVariantMap& identity)>;

    explicit VQX3LoginCertificatesListView(QWidget* parent = nullptr);

    void configureWithIdentities(const QList<QVariantMap>& identities, const QVariantMap& selectedIdentity,
                                 SelectionChangeHandler selectionChangeHandler, DetailsButtonHandler detailsHandler);
    QVariantMap selectedIdentity() const { return m_selectedIdentity; }
    bool hideDetailsButton() const { return m_hideDetailsButton; }
    void setHideDetailsButton(bool hide) { m_hideDetailsButton = hide; }
    QComboBox* selectionButton() const { return m_selectionButton; }
    QPushButton* detailsButton() const { return m_detailsButton; }
    // The display name the list shows for an identity; empty when it has none.
    static QString displayName(const QVariantMap& identity);

private:
    void selectionChanged(int index);
    void updateDetailsWidth();

    QComboBox* m_selectionButton = nullptr;
    QPushButton* m_detailsButton = nullptr;
    QList<QVariantMap> m_shown;
    QVariantMap m_selectedIdentity;
    bool m_hideDetailsButton = false;
    bool m_configuring = false;
    SelectionChangeHandler m_selectionChangeHandler;
    DetailsButtonHandler m_detailsButtonHandler;
};
