/*
 * Builds the fixed frame of the sign-in window and turns clicks, the Return key and arriving links
 * into calls to handlers stored in the window. The content area stacks the rows it is given and,
 * when emptied, either parks its views on a shelf or deletes them. Input views report text changes
 * through a small delegate, which makes the window check again whether the login button may be
 * enabled. The login, skip and mode buttons disable the controls before running their handler, and
 * work on a copy of it because the handler may install the next one. Positions are computed by
 * hand: the constraint setters store a number and lay the frame out again. The two popovers are
 * created on first use and then kept.
 */
#include "VQX3LoginConfigurationWindowController.h"

#include "VQX3ConfigurationMethodViewController.h"
#include "VQX3LoginTooltipPopupViewController.h"
#include "VQX3LoginURLNotifications.h"
#include "VQX3LoginViews.h"
#include "VQX3LoginViewsProvider.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include "Sources/Toolkit/VQX3Tables.h"

#include <QStandardItemModel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Passes text changes from the input views to the window. The delegate is held by shared_ptr and
// may outlive the window, so it keeps a QPointer, which Qt clears when the window is destroyed,
// and drops calls that come later.
class LoginWindowInputDelegate : public VQX3InputViewDelegate {
public:
    explicit LoginWindowInputDelegate(VQX3LoginConfigurationWindowController* window) : m_window(window) {}
    void inputTextDidChange(VQX3InputView*) override {
        if (m_window) {
            m_window->inputTextDidChange();
        }
    }

private:
    QPointer<VQX3LoginConfigurationWindowController> m_window;
};

void loginWindowLogCalled(const char* selector) {
    VQX3Log::info("[%@] Called method: %@", VQX3LoginConfigurationWindowController::ClassName,
                  QString::fromLatin1(selector));
}

// Every control inside, at any depth.
void loginWindowEnableControls(QWidget* view, bool enable) {
    // Only the direct children are listed here; deeper ones are reached by the recursion below.
    // Children that are not widgets, such as layouts, are skipped.
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) {
            continue;
        }
        // A matching control is switched as a whole and not searched further, since Qt disables
        // the children of a disabled widget too. Other widgets, such as labels and plain
        // containers, keep their own state and are only searched.
        if (qobject_cast<QAbstractButton*>(widget) || widget->inherits("QLineEdit") || widget->inherits("QComboBox") ||
            widget->inherits("QAbstractItemView")) {
            widget->setEnabled(enable);
        } else {
            loginWindowEnableControls(widget, enable);
        }
    }
}

} // namespace

// --- Content area

VQX3LoginContentView::VQX3LoginContentView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationLoginContentContainerViewIdentifier);
}

// Takes over the row's view and places it below the rows added before it, so the order of calls is
// the order on screen. A row without a view is ignored.
void VQX3LoginContentView::addRow(const Row& row) {
    if (!row.view) {
        return;
    }
    row.view->setParent(this);
    // Qt hides a widget when its parent changes, so the view must be shown again after setParent,
    // also when it comes back from the shelf.
    row.view->show();
    m_rows.append(row);
    relayout();
}

// Empties the area for the next step. Views marked reusable move to the shelf and live on; the
// others are destroyed. The rows are cleared first, so that a layout pass can't place a view that
// has already left.
void VQX3LoginContentView::removeAllSubviews(QWidget* shelf) {
    m_rows.clear();
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->hide();
        if (child->property(VQX3LoginViewsProvider::ReusableProperty).toBool()) {
            child->setParent(shelf);
        } else {
            // Detaching takes effect at once while the deletion waits for the event loop. The old
            // inputs are therefore no longer found by enableLoginButton, and a view whose own
            // click led here is not destroyed while its signal is still being delivered.
            child->setParent(nullptr);
            child->deleteLater();
        }
    }
}

// Row widths, and the height of a filling row, depend on the size of this view, so each resize by
// the window's relayoutFrame has to place the rows again.
void VQX3LoginContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Stacks the rows from the top, each centred horizontally. A side margin of zero or more takes
// precedence over the width multiplier: in a view 400 wide, a margin of 20 gives a row of 360 at x
// 20, while a negative margin with a multiplier of 0.85 gives 340 at x 30.
void VQX3LoginContentView::relayout() {
    const int w = width();
    int y = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        // A row whose view is gone takes no room at all, as its spacing is added only after this
        // check.
        if (!row.view) {
            continue;
        }
        y += row.spacingBefore;
        int rowWidth = row.sideMargin >= 0 ? std::max(row.minimumWidth, w - 2 * row.sideMargin)
                                           : static_cast<int>(w * row.widthMultiplier);
        // The minimum width may exceed the space left by the margins, but never the view itself:
        // in a view 300 wide, a minimum of 350 ends up as 300.
        rowWidth = std::min(rowWidth, w);
        // A fixed height wins; otherwise the view is asked for its height at this width. Qt
        // answers -1 for a widget whose height does not depend on its width, and then the size
        // hint is used.
        int h = row.height >= 0 ? row.height : row.view->heightForWidth(rowWidth);
        if (h < 0) {
            h = row.view->sizeHint().height();
        }
        // A filling row takes what is left down to the bottom edge, whatever height was found
        // above. Rows after it would start at or below that edge, so it belongs last.
        if (row.fillsHeight) {
            h = std::max(0, height() - y);
        }
        row.view->setGeometry((w - rowWidth) / 2, y, rowWidth, h);
        y += h;
    }
}

// --- Window

VQX3LoginConfigurationWindowController::VQX3LoginConfigurationWindowController(std::shared_ptr<VQXLClient> client,
                                                                               QWidget* parent)
    : QWidget(parent, Qt::Window), m_client(std::move(client)) {
    setObjectName(WindowIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel"));
    setAccessibleName(VQX3LocalizedString("VQX3LoginConfigurationWindowController.accessibility", "Sign in"));
    setFixedSize(WindowWidth, WindowHeight);
    setAutoFillBackground(true);
    // Child widgets inherit this palette, so the step views get the same colours without setting
    // them. The title replaces its text colour further down.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    palette.setColor(QPalette::Base, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    palette.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    setPalette(palette);
    // The delegate must exist before the views provider, which receives it in its constructor.
    m_inputDelegate = std::make_shared<LoginWindowInputDelegate>(this);
    m_viewsProvider = std::make_unique<VQX3LoginViewsProvider>(m_inputDelegate);

    // A hidden parent for views that are out of use: they stay invisible, yet are still owned and
    // finally deleted by the window.
    m_shelf = new QWidget(this);
    m_shelf->hide();

    m_logo = new QLabel(this);
    m_logo->setPixmap(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("lorimel-logo"), 52)));
    m_logo->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel"), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                    QStringLiteral("VQX3MainWindowTitleFontSize")));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_title->setPalette(titlePalette);

    m_header = new VQX3LoginHeaderView(this);
    connect(m_header, &VQX3LoginHeaderView::infoButtonClicked, this,
            &VQX3LoginConfigurationWindowController::infoButtonClicked);
    m_content = new VQX3LoginContentView(this);

    m_loginButton = new VQX3LoginConfigurationButton(this);
    m_loginButton->setObjectName(VQX3AutomationLoginButtonIdentifier);
    m_loginButton->setTitle(VQX3LocalizedString("VQX3LoginConfigurationWindowController.next.text", "NEXT"));
    connect(m_loginButton, &QAbstractButton::clicked, this,
            &VQX3LoginConfigurationWindowController::loginButtonClicked);

    m_backCancelButton = new VQX3LoginLinkButton(this);
    m_backCancelButton->setObjectName(VQX3AutomationLoginBackButtonIdentifier);
    m_backCancelButton->setTitle(VQX3LocalizedString("VQX3LoginConfigurationWindowController.back.text", "Back"),
                                 QStringLiteral("VQX3MidBlue"));
    connect(m_backCancelButton, &QPushButton::clicked, this,
            &VQX3LoginConfigurationWindowController::backCancelButtonClicked);
    m_skipButton = new VQX3LoginLinkButton(this);
    m_skipButton->setObjectName(VQX3AutomationLoginSkipButtonIdentifier);
    m_skipButton->setTitle(VQX3LocalizedString("VQX3LoginConfigurationWindowController.skip.text", "Skip"),
                           QStringLiteral("VQX3MidBlue"));
    connect(m_skipButton, &QPushButton::clicked, this, &VQX3LoginConfigurationWindowController::skipButtonClicked);
    // Back and skip start hidden, so a step that offers them has to show them.
    m_backCancelButton->hide();
    m_skipButton->hide();

    m_settingsButton = new QPushButton(this);
    m_settingsButton->setObjectName(VQX3AutomationLoginSettingsButtonIdentifier);
    m_settingsButton->setFlat(true);
    m_settingsButton->setIcon(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("window-settings-n"), 40)));
    m_settingsButton->setIconSize(QSize(20, 20));
    m_settingsButton->setFixedSize(26, 26);
    m_settingsButton->setCursor(Qt::PointingHandCursor);
    m_settingsButton->setToolTip(
        VQX3LocalizedString("VQX3LoginConfigurationWindowController.settings.tooltip", "Configuration method"));
    m_settingsButton->setAccessibleName(m_settingsButton->toolTip());
    m_settingsButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_settingsButton, &QPushButton::clicked, this,
            &VQX3LoginConfigurationWindowController::settingsButtonClicked);

    // The observer is given a guarded pointer instead of a bare one, because a link can arrive at
    // a time unrelated to the life of this window.
    QPointer<VQX3LoginConfigurationWindowController> guard(this);
    m_urlObserver = NotificationCenter::defaultCenter().addObserver(
        VQX3ProtocolHandlerDidAddURLToBufferNotification,
        guardedObserver(guard, &VQX3LoginConfigurationWindowController::protocolHandlerDidAddURLToBufferNotification));
    // The size was set before the children existed, and Qt holds back the resize event of a hidden
    // widget until it is shown. This call gives the frame a valid layout before that, and it must
    // come last because relayoutFrame uses all the child widgets without checking them.
    relayoutFrame();
}

// Defined in this file, where the views provider and the popover are complete types, as a
// unique_ptr needs to delete its object.
VQX3LoginConfigurationWindowController::~VQX3LoginConfigurationWindowController() = default;

void VQX3LoginConfigurationWindowController::setContentContainerViewTopConstraint(int value) {
    m_contentTop = value;
    relayoutFrame();
}

// The value is the room kept free below the content area. It moves the login button as well, whose
// position is measured from the same edge.
void VQX3LoginConfigurationWindowController::setContentContainerViewBottomConstraint(int value) {
    m_contentBottom = value;
    relayoutFrame();
}

void VQX3LoginConfigurationWindowController::setLoginHeaderViewTopConstraint(int value) {
    m_headerTop = value;
    relayoutFrame();
}

// A height of zero hides the header, and the content then moves up into its place.
void VQX3LoginConfigurationWindowController::setLoginHeaderHeightConstraint(int value) {
    m_headerHeight = value;
    relayoutFrame();
}

// Return and Enter act as a click on the login button wherever the focus is, provided the focused
// control did not consume the key itself.
void VQX3LoginConfigurationWindowController::keyPressEvent(QKeyEvent* event) {
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Qt reports Enter on the number pad with KeypadModifier set, so that flag is masked out. With
    // Shift, Ctrl or another modifier, the key goes to the base class.
    if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_loginButton->isVisibleTo(this) && m_loginButton->isEnabled()) {
            m_loginButton->click();
        }
        // The key counts as handled even when the button is hidden or disabled, so it is not
        // passed on to the base class.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQX3LoginConfigurationWindowController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayoutFrame();
}

void VQX3LoginConfigurationWindowController::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // A hairline between the brand block and the step.
    QPainter painter(this);
    painter.fillRect(QRect(40, LogoAreaHeight - 1, width() - 80, 1),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}

// Places the frame from both ends: logo, title, header and content from the top, buttons from the
// bottom. With a height of 500 and a bottom constraint of 100, the content ends at 400, the login
// button covers 414 to 448 and the links start at 470. A bottom constraint below 78 would let the
// login button reach down into the row of links.
void VQX3LoginConfigurationWindowController::relayoutFrame() {
    const int w = width();
    const int h = height();
    m_settingsButton->move(w - 6 - m_settingsButton->width(), 4);
    m_logo->setGeometry(0, 22, w, 56);
    m_title->setGeometry(0, 80, w, 24);
    const int headerY = LogoAreaHeight + m_headerTop;
    m_header->setGeometry(20, headerY, w - 40, m_headerHeight);
    m_header->setVisible(m_headerHeight > 0);
    const int contentY = headerY + m_headerHeight + m_contentTop;
    const int contentBottom = h - m_contentBottom;
    // Large constraints can make the top of the content pass its bottom; the height then stays at
    // zero instead of going negative.
    m_content->setGeometry(0, contentY, w, std::max(0, contentBottom - contentY));
    const int buttonWidth = 220;
    m_loginButton->setGeometry((w - buttonWidth) / 2, h - m_contentBottom + 14, buttonWidth, 34);
    // The links are sized to their titles first, since the skip link is aligned to the right by
    // its own width. A title changed later takes effect on the position only at the next layout.
    m_backCancelButton->adjustSize();
    m_skipButton->adjustSize();
    const int linkY = h - 30;
    m_backCancelButton->move(20, linkY);
    m_skipButton->move(w - 20 - m_skipButton->width(), linkY);
}

// Replaces the button whose clicks reach the window. The previous one is disconnected first, so it
// can no longer answer, and setting the same button twice does not make one click count double. A
// null button only removes the old one.
void VQX3LoginConfigurationWindowController::setRazuRuModeButton(QAbstractButton* button) {
    if (m_razuRuModeButton) {
        disconnect(m_razuRuModeButton, nullptr, this, nullptr);
    }
    m_razuRuModeButton = button;
    if (button) {
        connect(button, &QAbstractButton::clicked, this,
                &VQX3LoginConfigurationWindowController::razuRuModeButtonClicked);
    }
}

// Follows the same replace and disconnect rule as setRazuRuModeButton.
void VQX3LoginConfigurationWindowController::setZrModeButton(QAbstractButton* button) {
    if (m_zrModeButton) {
        disconnect(m_zrModeButton, nullptr, this, nullptr);
    }
    m_zrModeButton = button;
    if (button) {
        connect(button, &QAbstractButton::clicked, this, &VQX3LoginConfigurationWindowController::zrModeButtonClicked);
    }
}

namespace {
// A click on a profile row runs that profile's menu action.
class ProfileTableClicks : public VQX3ClickableTableViewDelegate {
public:
    explicit ProfileTableClicks(std::function<void(qint64)> clicked) : m_clicked(std::move(clicked)) {}
    void tableViewDidClickedRow(VQX3ClickableTableView*, qint64 row) override { m_clicked(row); }

private:
    std::function<void(qint64)> m_clicked;
};
} // namespace

// Fills the provider's selection table with one row per entry of the profiles menu. Rows are
// appended and a click is matched to the menu by row number, so the table has to arrive empty and
// its model has to be a QStandardItemModel, as the cast is not checked.
VQX3ClickableTableView* VQX3LoginConfigurationWindowController::makeProfilesTable() {
    auto* table = m_viewsProvider->selectionTableView();
    auto* model = static_cast<QStandardItemModel*>(table->model());
    // One row view per profile, under the identifier the table names for its rows; its
    // label shows the title in capitals. The row's 30 points stand above the spacing.
    const QString identifier = table->property(VQX3LoginRowView::IdentifierProperty).toString();
    for (const MenuItem& item : m_discoveryProfilesMenu) {
        auto* cell = new QStandardItem();
        // Enabled only: the row can be clicked, but it is neither selectable nor editable.
        cell->setFlags(Qt::ItemIsEnabled);
        model->appendRow(cell);
        auto* rowView = new VQX3LoginRowView();
        rowView->setProperty(VQX3LoginRowView::IdentifierProperty, identifier);
        rowView->setContentsMargins(0, 0, 0, VQX3LoginViewsProvider::RowSpacing);
        rowView->labelTextField()->setText(item.title.toUpper());
        // Assistive tools get the title as it was written, not the capitals shown on screen.
        rowView->setAccessibleName(item.title);
        // The item must already be in the model here, because an item outside it has no valid
        // index and the widget would not be attached. The table owns the row view from now on.
        table->setIndexWidget(model->indexFromItem(cell), rowView);
    }
    QPointer<VQX3LoginConfigurationWindowController> guard(this);
    m_profilesTableClicks = std::make_shared<ProfileTableClicks>([guard](qint64 row) {
        if (!guard) {
            return;
        }
        // The menu is read at the time of the click, so the row is checked against its current
        // size. The local copy keeps the running action alive even if that action replaces the
        // window's menu.
        const QList<MenuItem> menu = guard->m_discoveryProfilesMenu;
        if (row >= 0 && row < menu.size() && menu.at(row).action) {
            menu.at(row).action();
        }
    });
    table->setTableViewDelegate(m_profilesTableClicks);
    return table;
}

// Switches the frame's buttons and the controls in the content area together. The click methods
// only switch them off before a handler runs; turning them on again is left to the code that deals
// with the answer. Switching on does not guarantee an enabled login button, since empty inputs
// still hold it back.
void VQX3LoginConfigurationWindowController::enableInteraction(bool enable) {
    loginWindowLogCalled("enableInteraction:");
    VQX3Log::debug("[%@] enabling login screen controls '%hhd'", ClassName, enable);
    m_settingsButton->setEnabled(enable);
    m_skipButton->setEnabled(enable);
    m_backCancelButton->setEnabled(enable);
    enableLoginButton(enable);
    loginWindowEnableControls(m_content, enable);
}

// Enables the login button only if asked to and if no input is empty. Only direct children of the
// content area count, so inputs parked on the shelf don't matter, and a step without inputs
// passes. The text is not trimmed, so a single space counts as filled.
void VQX3LoginConfigurationWindowController::enableLoginButton(bool enable) {
    bool filled = true;
    const QList<VQX3InputView*> inputs = m_content->findChildren<VQX3InputView*>(QString(), Qt::FindDirectChildrenOnly);
    for (VQX3InputView* input : inputs) {
        if (!input->inputTextField() || !input->inputTextField()->text().isEmpty()) {
            continue;
        }
        // The password may stay empty when the step allows it; every other input is still
        // required.
        if (input == m_passwordContainerView && m_emptyPasswordAllowed) {
            continue;
        }
        filled = false;
    }
    m_loginButton->setEnabled(enable && filled);
}

void VQX3LoginConfigurationWindowController::performLoginButtonAction() {
    // Without a handler the click must end here, before the controls are disabled, or nothing
    // would follow that could enable them again.
    if (!m_loginButtonHandler) {
        return;
    }
    enableInteraction(false);
    // The handler may build the next step and so replace the stored handler. Running a copy keeps
    // the function and its captured values alive until it returns.
    const Handler handler = m_loginButtonHandler;
    handler();
}

// Passing true is only a request: enableLoginButton looks at the inputs again, so clearing a field
// disables the button.
void VQX3LoginConfigurationWindowController::inputTextDidChange() { enableLoginButton(true); }

// Shows the translated description instead of the raw error. As an error message it also changes
// the login button to RETRY. The flag for the info button depends on the code alone: false for
// code 0, true for other codes.
void VQX3LoginConfigurationWindowController::showError(const Error& error) {
    showMessage(VQX3ErrorTranslator::descriptionForError(error), MessageError);
    m_header->hiddenInfoButton(error.code() != 0);
}

void VQX3LoginConfigurationWindowController::showMessage(const QString& message, MessageType type) {
    showMessage(message, type, false);
}

// Chooses the button title by type: an error gets RETRY, other types get a null text, which leaves
// the title as it is. A progress message after an error thus does not take RETRY away.
void VQX3LoginConfigurationWindowController::showMessage(const QString& message, MessageType type,
                                                         bool forceUppercase) {
    showMessage(message, type, forceUppercase,
                type == MessageError ? VQX3LocalizedString("VQX3RetryButton", "RETRY") : QString());
}

// The other overloads end here. An unknown type leaves the header alone, but a title that was
// passed is still applied.
void VQX3LoginConfigurationWindowController::showMessage(const QString& message, MessageType type, bool forceUppercase,
                                                         const QString& loginButtonTitle) {
    const QString text = forceUppercase ? message.toUpper() : message;
    switch (type) {
    case MessageError:
        m_header->showError(text);
        break;
    case MessageProgress:
        m_header->showLoadingMessage(text);
        break;
    case MessageInformation:
        m_header->showMessage(text);
        break;
    default:
        break;
    }
    // Null means that the title is not to change. An empty text that is not null would be set and
    // leave the button blank.
    if (!loginButtonTitle.isNull()) {
        m_loginButton->setTitle(loginButtonTitle);
    }
}

void VQX3LoginConfigurationWindowController::loginButtonClicked() {
    loginWindowLogCalled("loginButtonClicked:");
    performLoginButtonAction();
}

// Unlike skip and the mode buttons, this one leaves the controls enabled while its handler runs.
void VQX3LoginConfigurationWindowController::backCancelButtonClicked() {
    loginWindowLogCalled("backCancelButtonClicked:");
    if (m_backCancelButtonHandler) {
        const Handler handler = m_backCancelButtonHandler;
        handler();
    }
}

void VQX3LoginConfigurationWindowController::skipButtonClicked() {
    loginWindowLogCalled("skipButtonClicked:");
    // The controls are disabled only when a handler exists, for the same reason as in
    // performLoginButtonAction; the mode buttons below follow this rule too.
    if (m_skipButtonHandler) {
        enableInteraction(false);
        const Handler handler = m_skipButtonHandler;
        handler();
    }
}

void VQX3LoginConfigurationWindowController::razuRuModeButtonClicked() {
    loginWindowLogCalled("razuRuModeButtonClicked:");
    if (m_razuRuModeButtonHandler) {
        enableInteraction(false);
        const Handler handler = m_razuRuModeButtonHandler;
        handler();
    }
}

void VQX3LoginConfigurationWindowController::zrModeButtonClicked() {
    loginWindowLogCalled("zrModeButtonClicked:");
    if (m_zrModeButtonHandler) {
        enableInteraction(false);
        const Handler handler = m_zrModeButtonHandler;
        handler();
    }
}

// Gives both popovers the same look and behaviour; the caller keeps the result. Body and arrow
// share one slightly transparent colour, so they appear as one shape.
std::unique_ptr<VQX3Popover> VQX3LoginConfigurationWindowController::makePopover(const QString& objectName,
                                                                                 qint64 edgeMask, double arrowHeight,
                                                                                 double arrowWidth,
                                                                                 double arrowPosition) {
    auto popover = std::make_unique<VQX3Popover>();
    popover->setObjectName(objectName);
    QColor background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    background.setAlphaF(0.9);
    popover->setPopoverBackgroundColor(background);
    popover->setArrowBackgroundColor(background);
    popover->setEdgeMask(edgeMask);
    popover->setClosesWhenResignsKey(true);
    popover->setArrowHeight(arrowHeight);
    popover->setArrowWidth(arrowWidth);
    popover->setVerticalOffset(-2);
    popover->setPreferredArrowPosition(arrowPosition);
    return popover;
}

void VQX3LoginConfigurationWindowController::settingsButtonClicked() {
    loginWindowLogCalled("settingsButtonClicked:");
    openSettings();
}

// Opens the chooser for the configuration method. It is built on the first call with the client of
// that moment and reused until setClient drops it for a different client.
void VQX3LoginConfigurationWindowController::openSettings() {
    if (!m_methodPopover) {
        m_methodPopover = makePopover(VQX3AutomationLoginConfigurationMethodPopoverIdentifier,
                                      VQX3PopoverPlacement::Below, 12, 26, 1.0);
        m_methodPopover->setAccessibleName(
            VQX3LocalizedString("VQX3LoginConfigurationWindowController.settingsPopover.name", "Configuration method"));
        auto* chooser = new VQX3ConfigurationMethodViewController(m_client);
        // The chooser belongs to the popover it closes, so it gets a guarded pointer and its close
        // request does nothing once the popover is gone.
        QPointer<VQX3Popover> weakPopover(m_methodPopover.get());
        chooser->setCloseHandler([weakPopover] {
            if (weakPopover) {
                weakPopover->closePopover();
            }
        });
        m_methodPopover->setSubViewController(chooser);
        m_methodChooser = chooser;
    }
    // The title is refreshed on each opening because the popover is kept between them, and the
    // chooser is then resized to fit the new text.
    if (m_methodChooser && m_methodPopover->subViewController() == m_methodChooser) {
        m_methodChooser->updateAutomaticConfigurationButtonTitle();
        m_methodChooser->adjustSize();
    }
    m_methodPopover->showRelativeToRect(QRectF(m_settingsButton->rect()), m_settingsButton);
}

void VQX3LoginConfigurationWindowController::infoButtonClicked() {
    loginWindowLogCalled("infoButtonClicked:");
    openInfoPrompt();
}

// This popover takes nothing from the client, so once built it is kept even when the client
// changes.
void VQX3LoginConfigurationWindowController::openInfoPrompt() {
    if (!m_infoPopover) {
        m_infoPopover =
            makePopover(VQX3AutomationLoginInfoPopoverIdentifier, VQX3PopoverPlacement::Above, 8, 18, 0.928);
        m_infoPopover->setAccessibleName(
            VQX3LocalizedString("VQX3LoginConfigurationWindowController.infoPopover.name", "Information"));
        auto* content = new VQX3LoginTooltipPopupViewController;
        m_infoPopover->setSubViewController(content);
    }
    QWidget* anchor = m_header->infoButton();
    m_infoPopover->showRelativeToRect(QRectF(anchor->rect()), anchor);
}

void VQX3LoginConfigurationWindowController::protocolHandlerDidAddURLToBufferNotification(
    const Notification& notification) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("protocolHandlerDidAddURLToBufferNotification:"), ClassName);
    if (isMinimized()) {
        showNormal();
    } else if (isActiveWindow()) {
        raise();
    }
    // A link that arrives while no handler is set is only logged here. The handler runs as a copy,
    // since following a link may lead to a step that replaces it.
    if (m_protocolHandler) {
        const ProtocolHandler handler = m_protocolHandler;
        handler(notification);
    } else {
        VQX3Log::warn("[%@] protocolHandler is nil!. { Called from: %@ }", ClassName,
                      QStringLiteral("protocolHandlerDidAddURLToBufferNotification:"));
    }
}

// The first call centres the window and fades it in; later calls only show it and bring it to the
// front, leaving its position alone.
void VQX3LoginConfigurationWindowController::showWindow() {
    if (!m_appeared) {
        m_appeared = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Subtracting the window's own centre gives its top left corner. On a free area of
            // 1920 by 1080 the centre is (959, 539); a window of 400 by 600 has its centre at
            // (199, 299) and moves to (760, 240).
            move(screen->availableGeometry().center() - rect().center());
        }
        setWindowOpacity(0.0);
        QPointer<VQX3LoginConfigurationWindowController> guard(this);
        // Until this block runs the window is already shown and active, but fully transparent. The
        // delegate is told just before the fade begins. The window may be destroyed during the
        // wait, hence the guard.
        dispatchAfter(1.0, [guard] {
            if (!guard) {
                return;
            }
            if (guard->m_delegate.loginWindowWillAppear) {
                guard->m_delegate.loginWindowWillAppear();
            }
            auto* fade = new QPropertyAnimation(guard.data(), "windowOpacity", guard.data());
            fade->setDuration(200);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            // The animation deletes itself when it ends, and as a child of the window it goes with
            // it if the window is destroyed earlier.
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
    show();
    raise();
    activateWindow();
}

// Setting the same client again keeps the method popover, even an open one. A different client
// discards it, and openSettings builds a new one when next needed.
void VQX3LoginConfigurationWindowController::setClient(std::shared_ptr<VQXLClient> client) {
    if (client != m_client) {
        // The chooser restarts the configuration of the client it was made with.
        m_methodPopover.reset();
    }
    m_client = std::move(client);
}

void VQX3LoginConfigurationWindowController::hideEvent(QHideEvent* event) {
    // The popovers are windows of their own: they go with the window.
    for (VQX3Popover* popover : {m_methodPopover.get(), m_infoPopover.get()}) {
        // Both popovers are null until first opened, and the method popover is null again after a
        // change of client.
        if (popover && popover->isVisible()) {
            popover->closePopover();
        }
    }
    QWidget::hideEvent(event);
}

void VQX3LoginConfigurationWindowController::closeEvent(QCloseEvent* event) {
    // Only the user's close quits; the window manager hides the window instead.
    if (event->spontaneous() && m_delegate.shutdownRequestedByLoginConfigurationWindowController) {
        m_delegate.shutdownRequestedByLoginConfigurationWindowController();
    }
    // The base class accepts the event, so the window closes whether or not the delegate was told.
    QWidget::closeEvent(event);
}
