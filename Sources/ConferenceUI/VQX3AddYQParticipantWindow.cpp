#include "VQX3AddYQParticipantWindow.h"

#include "VQX3AddParticipantWindowDataProvider.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

class ProviderDelegate : public VQX3AddParticipantWindowDataProviderDelegate {
public:
    explicit ProviderDelegate(VQX3AddYQParticipantWindow* owner) : m_owner(owner) {}
    void addParticipantWindowDataProviderDidSelectNumber(const QString& number) override {
        if (m_owner) {
            m_owner->addParticipantWindowDataProviderDidSelectNumber(number);
        }
    }

private:
    QPointer<VQX3AddYQParticipantWindow> m_owner;
};

using Source = VQX3AddParticipantWindowDataProvider::DisplaySource;

} // namespace

VQX3ConferenceAddParticipantWindow::Look VQX3AddYQParticipantWindow::addSomeoneLook() {
    Look look;
    look.title =
        VQX3LocalizedString("VQX3ConferenceAddParticipantViewAddSomeoneToCallButtonTitle", "Add Someone to Call");
    look.buttonTitle = VQX3LocalizedString("VQX3ConferenceAddParticipantViewAddToCallButtonTitle", "Add to Call");
    look.withDialPad = false;
    look.background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    look.border = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black"));
    look.topBar = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    look.panel = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray"));
    look.titleColor = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray"));
    look.titleFont = VQX3FontExtension::fontWithName(
        VQX3FontExtension::fontNameForKeyPath(QStringLiteral("VQX3HelveticaNeue")).toString(), 16);
    QColor veil = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    veil.setAlphaF(0.5f);
    look.disabledVeil = veil;
    return look;
}

VQX3AddYQParticipantWindow::VQX3AddYQParticipantWindow(std::shared_ptr<VQX3MainWindowSession> session, QWidget* parent)
    : VQX3ConferenceAddParticipantWindow(std::move(session), nullptr, parent, addSomeoneLook()) {
    setObjectName(VQX3AutomationAddYQParticipantWindowIdentifier);
    addressComboBoxViewController()->setPlaceholderString(QStringLiteral("Name or Number"));
    m_table = new QListWidget(this);
    m_table->setObjectName(VQX3AutomationAddYQParticipantContactListIdentifier);
    m_table->setAccessibleName(VQX3LocalizedString("VQX3ConferenceAddParticipantViewContactList", "Contacts"));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSpacing(0);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    {
        QPalette palette = m_table->palette();
        palette.setColor(QPalette::Base, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        palette.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
        m_table->setPalette(palette);
    }
    m_body->addWidget(m_table, 1);
    m_providerDelegate = std::make_shared<ProviderDelegate>(this);
    m_dataProvider = VQX3AddParticipantWindowDataProvider::initWithDelegate(m_providerDelegate, m_table, m_session);
    // A click or a double-click on a row only chooses its number; Return or Enter in
    // the list adds as it does anywhere in the window.
    m_table->installEventFilter(this);
}

bool VQX3AddYQParticipantWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isAddKey(*key)) {
            addKeyPressed();
            return true;
        }
    }
    return VQX3ConferenceAddParticipantWindow::eventFilter(watched, event);
}

bool VQX3AddYQParticipantWindow::isAddKey(const QKeyEvent& event) {
    // The keypad's Enter carries the keypad flag only.
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return enter && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void VQX3AddYQParticipantWindow::addKeyPressed() {
    if (isAddToMeetingButtonEnabled()) {
        addDialOutNumberToConference();
    }
}

VQX3AddYQParticipantWindow::~VQX3AddYQParticipantWindow() {
    // The window going away answers a waiting block as cancelled.
    finish(QString(), true);
}

void VQX3AddYQParticipantWindow::setFinishBlock(FinishBlock block) {
    finish(QString(), true);
    m_finishBlock = std::move(block);
}

void VQX3AddYQParticipantWindow::finish(const QString& number, bool cancelled) {
    // Runs once: the block is taken before it is called.
    if (FinishBlock block = std::exchange(m_finishBlock, nullptr)) {
        block(number, cancelled);
    }
}

void VQX3AddYQParticipantWindow::setWindowFrameWithRect(const QRect& rect) {
    VQX3ConferenceAddParticipantWindow::setWindowFrameWithRect(rect);
    m_dataProvider->refreshContactsList();
    m_selectedContactNumber = QStringLiteral("");
    addressComboBoxViewController()->setDataArray(lastDialoutNumbers());
}

QStringList VQX3AddYQParticipantWindow::lastDialoutNumbers() const {
    auto manager = callSessionManager();
    return manager ? manager->lastDialoutYQConferenceNumbers() : QStringList();
}

void VQX3AddYQParticipantWindow::addNumberToLastDialoutNumbersArray(const QString& number) {
    if (auto manager = callSessionManager()) {
        manager->addDialoutNumber(number, true);
    }
}

void VQX3AddYQParticipantWindow::addDialOutNumberToConference() {
    const QString number =
        m_dataProvider->displaySource() == Source::AddByNumber ? textViewInputString() : m_selectedContactNumber;
    if (number.isEmpty() || !isAddToMeetingButtonEnabled()) {
        return; // nothing chosen yet
    }
    finish(number, false);
    addNumberToLastDialoutNumbersArray(number);
    hide();
}

void VQX3AddYQParticipantWindow::editableComboBoxViewControllerDidChangeText(VQX3EditableComboBoxViewController*) {
    m_dataProvider->searchPhrase(textViewInputString());
    if (m_dataProvider->displaySource() == Source::SearchResults && m_selectedContactNumber.isEmpty()) {
        setAddToMeetingButtonEnabled(false);
    } else {
        setAddToMeetingButtonEnabled(!textViewInputString().isEmpty());
    }
}

void VQX3AddYQParticipantWindow::editableComboBoxViewControllerDidFinishEditing(
    VQX3EditableComboBoxViewController* controller) {
    VQX3ConferenceAddParticipantWindow::editableComboBoxViewControllerDidFinishEditing(controller);
    m_dataProvider->searchPhrase(textViewInputString());
    setAddToMeetingButtonEnabled(m_dataProvider->displaySource() == Source::AddByNumber);
}

void VQX3AddYQParticipantWindow::addParticipantWindowDataProviderDidSelectNumber(const QString& number) {
    m_selectedContactNumber = number;
    setAddToMeetingButtonEnabled(!number.isEmpty());
}

void VQX3AddYQParticipantWindow::keyPressEvent(QKeyEvent* event) {
    // Return or Enter without modifiers adds, when the add button is enabled; other keys
    // that reach the window, Escape among them, are ignored.
    if (isAddKey(*event)) {
        addKeyPressed();
        return;
    }
    event->ignore();
}

void VQX3AddYQParticipantWindow::windowWillClose() { finish(QStringLiteral(""), true); }
