#include "VQX3DialInInformationWindowController.h"

#include "VQX3PerCallWindows.h"

#include "VQX3RosterSupport.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3ErrorTranslator.h"

#include "VQX3ConferencePanelWindow.h"

#include "Sources/Support/VQX3FontExtension.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace VQX3RosterSupport;

VQX3DialInInformationWindowController::VQX3DialInInformationWindowController(std::weak_ptr<VQX3CallSession> callSession)
    : m_callSession(std::move(callSession)) {}

// Every call's menus fetch this controller, and few calls ever show the window: it is
// made when it is first asked for.
QWidget* VQX3DialInInformationWindowController::window() {
    if (!m_window && !m_windowMade) {
        loadWindow();
    }
    return m_window;
}

void VQX3DialInInformationWindowController::loadWindow() {
    m_windowMade = true;
    // Navy, at 0.85, with only its close button; moved by dragging its background.
    auto* window = new VQX3ConferencePanelWindow(0, VQX3AutomationDialInInformationCloseButtonIdentifier);
    m_window = window;
    m_window->setObjectName(VQX3AutomationDialInInformationWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3DialInWindowTitle", "Dial-in Information"));
    m_window->setAccessibleName(m_window->windowTitle());
    m_window->setWindowOpacity(0.85);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, color("VQX3NavyBlack"));
    palette.setColor(QPalette::Base, color("VQX3NavyBlack"));
    palette.setColor(QPalette::Text, color("VQX3White"));
    palette.setColor(QPalette::WindowText, color("VQX3MidGray"));
    m_window->setPalette(palette);
    auto* column = new QVBoxLayout(m_window);
    auto* top = new QHBoxLayout;
    top->addWidget(window->closeButton());
    top->addStretch(1);
    column->addLayout(top);
    const QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    m_titleLabel = new QLabel(m_window->windowTitle(), m_window);
    m_titleLabel->setFont(font);
    column->addWidget(m_titleLabel);
    auto* separator = new QWidget(m_window);
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    QPalette line = separator->palette();
    line.setColor(QPalette::Window, color("VQX3MidGray"));
    separator->setPalette(line);
    column->addWidget(separator);
    m_progressIndicator = new QProgressBar(m_window);
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setAccessibleName(QStringLiteral("Loading"));
    column->addWidget(m_progressIndicator);
    m_textView = new QPlainTextEdit(m_window);
    m_textView->setReadOnly(true);
    m_textView->setFont(font);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setObjectName(VQX3AutomationDialInInformationTextIdentifier);
    m_textView->setAccessibleName(m_window->windowTitle());
    column->addWidget(m_textView, 1);
    m_errorLabel = new QLabel(m_window);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setObjectName(VQX3AutomationDialInInformationErrorIdentifier);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    m_window->resize(320, 220);

    m_callEndToken =
        VQX3PerCallWindows<VQX3DialInInformationWindowController>::closeWithItsCall(m_window, m_callSession);
}

VQX3DialInInformationWindowController::~VQX3DialInInformationWindowController() { delete m_window; }

std::shared_ptr<VQX3DialInInformationWindowController>
VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(
    VQX3CallsSession& userSession, const std::shared_ptr<VQX3CallSession>& callSession) {
    return VQX3PerCallWindows<VQX3DialInInformationWindowController>::forSession(
        userSession, callSession, VQX3CallSessionManager::CallWindowKind::DialInInformation);
}

// Until the window is made it is loading: the information is asked for when it is first shown.
QString VQX3DialInInformationWindowController::text() const { return m_window ? m_textView->toPlainText() : QString(); }

bool VQX3DialInInformationWindowController::isLoading() const { return !m_window || !m_progressIndicator->isHidden(); }

QString VQX3DialInInformationWindowController::errorText() const {
    return !m_window || m_errorLabel->isHidden() ? QString() : m_errorLabel->text();
}

void VQX3DialInInformationWindowController::showWindow() {
    if (!window()) {
        return;
    }
    m_window->show();
    m_window->raise();
    if (!m_loaded) {
        m_loaded = true;
        windowDidLoad();
    }
}

void VQX3DialInInformationWindowController::windowDidLoad() {
    auto session = m_callSession.lock();
    auto conference = session ? session->conference() : nullptr;
    if (!conference) {
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    conference->retrieveDialInInformationWithCompletionHander(
        [this, alive](const QString& information, const std::optional<Error>& error) {
            if (!alive.lock()) {
                return;
            }
            // A failure stops the indicator and says so; it never looks like endless loading.
            m_progressIndicator->hide();
            if (error) {
                VQX3Log::error("[%@] %@. { Called from: %@ }", ClassName, error->localizedDescription(), ClassName);
                m_errorLabel->setText(VQX3ErrorTranslator::descriptionForError(*error));
                m_errorLabel->show();
                return;
            }
            if (information.isEmpty()) {
                VQX3Log::debug("[%@] Dialing information has empty string. { Called from: %@ }", ClassName, ClassName);
            }
            m_textView->setPlainText(information);
        });
}
