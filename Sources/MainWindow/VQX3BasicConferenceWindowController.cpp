/*
 * Builds and drives the plain window of one conference call: a centred label with the remote name,
 * or the remote number when the name is empty. The label is filled once, in the constructor. The
 * controller owns the window but holds the call session weakly, so an open window does not keep a
 * finished call alive.
 */
#include "VQX3BasicConferenceWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QLabel>
#include <QVBoxLayout>

// m_callId is declared before m_window, so it has its value when the window is made from it. A
// null session gives call 0 and an empty title.
VQX3BasicConferenceWindowController::VQX3BasicConferenceWindowController(
    const std::shared_ptr<VQX3CallSession>& conferenceCallSession)
    : m_callId(conferenceCallSession ? conferenceCallSession->callId() : 0), m_session(conferenceCallSession),
      m_window(std::make_unique<VQX3ConferenceWindow>(m_callId)) {
    m_window->setObjectName(VQX3ConferenceWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3ConferenceWindow.title", "Conference"));
    m_window->setAccessibleName(m_window->windowTitle());
    m_window->resize(640, 480);
    auto* layout = new QVBoxLayout(m_window.get());
    m_title = new QLabel(m_window.get());
    m_title->setObjectName(VQX3AutomationConferenceWindowTitleLabelIdentifier);
    m_title->setAlignment(Qt::AlignCenter);
    if (conferenceCallSession) {
        const QString name = conferenceCallSession->identity().remoteDisplayName();
        m_title->setText(name.isEmpty() ? conferenceCallSession->identity().remoteDisplayNumber() : name);
    }
    m_title->setAccessibleName(m_title->text());
    layout->addWidget(m_title);
}

VQX3BasicConferenceWindowController::~VQX3BasicConferenceWindowController() = default;

VQX3ConferenceWindow* VQX3BasicConferenceWindowController::window() const { return m_window.get(); }

void VQX3BasicConferenceWindowController::showWindow() {
    VQX3Log::info("[%@] Showing the conference window of call %ld", ClassName, m_callId);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void VQX3BasicConferenceWindowController::close() {
    // Set first, because close() delivers the close event within the call.
    m_window->setClosingAllowed(true);
    m_window->close();
}

bool VQX3BasicConferenceWindowController::isVisible() const { return m_window->isVisible(); }
