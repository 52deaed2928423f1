#include "VQX3DialBarViewController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ContentOpacity.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QVariantAnimation>

namespace {

constexpr int AnimationMilliseconds = 300;
// Places a frame of the field's slide (see event).
const QEvent::Type SlideFrameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The bar's image buttons: plain buttons whose inner button is of the toggle type (a
// click flips its on state), reached by the keyboard.
VQX3PlainButton* makeButton(QWidget* parent, const QString& objectName, const QImage& normal, const QImage& hover,
                            const QString& fallbackName) {
    auto* button = new VQX3PlainButton(parent);
    button->setObjectName(objectName);
    button->setButtonType(VQX3PlainButtonUnderlayingButton::Toggle);
    button->setNormalImage(normal);
    button->setHoverImage(hover);
    button->setAccessibleFallbackName(fallbackName); // read when the button has no tooltip
    button->setFixedSize(28, 28);
    button->underlyingButton()->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Keeps the field never narrower than its placeholder beside the magnifier and the
// clear button, its padding and its border (the style's small icons, with the room the
// field gives each), in whatever font the field has once it is shown.
class PlaceholderWidth : public QObject {
public:
    explicit PlaceholderWidth(QLineEdit* field) : QObject(field), m_field(field) { fit(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_field && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
                                   event->type() == QEvent::Polish || event->type() == QEvent::Show)) {
            fit();
        }
        return false;
    }

private:
    void fit() {
        const int sideIcon = m_field->style()->pixelMetric(QStyle::PM_SmallIconSize) + 10;
        const int padding = 2 * 6 + 2 * 1 + 6;
        m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(m_field->placeholderText()) + 2 * sideIcon +
                                 padding);
    }
    QLineEdit* m_field;
};

// The main window's bar: a number goes to the call sessions, an emptied field ends the
// contacts' search, New Contact goes to the main window's form.
class MainWindowActions final : public VQX3DialBarViewController::Actions {
public:
    MainWindowActions(std::weak_ptr<VQX3CallSessionManager> sessions, std::weak_ptr<VQX3ContactsManager> contacts,
                      std::weak_ptr<VQX3WindowManager> windows, std::weak_ptr<VQXLClient> client)
        : m_sessions(std::move(sessions)), m_contacts(std::move(contacts)), m_windows(std::move(windows)),
          m_client(std::move(client)) {}
    bool dial(const QString& number) override {
        auto calls = m_sessions.lock();
        if (!calls) {
            return false;
        }
        calls->startCallWithNumber(number);
        return true;
    }
    void cancelSearch() override {
        if (auto manager = m_contacts.lock()) {
            manager->cancelSearch();
        }
    }
    void addContact() override {
        auto windows = m_windows.lock();
        if (auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(
                windows ? windows->mainWindowController() : nullptr)) {
            full->didClickAddButton();
        }
    }
    bool hasBridgedLines() override {
        auto calls = m_sessions.lock();
        return calls && !calls->bridgedLineAppearanceGroups().isEmpty();
    }
    std::shared_ptr<VQX3ContactsManager> contactsManager() override { return m_contacts.lock(); }
    VQXLApplicationMode applicationMode() override {
        auto client = m_client.lock();
        return client ? client->applicationMode() : VQXLApplicationMode::Full;
    }

private:
    std::weak_ptr<VQX3CallSessionManager> m_sessions;
    std::weak_ptr<VQX3ContactsManager> m_contacts;
    std::weak_ptr<VQX3WindowManager> m_windows;
    std::weak_ptr<VQXLClient> m_client;
};

} // namespace

VQX3DialBarViewController::VQX3DialBarViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationDialBarViewIdentifier);
    // The bar fills itself: what lies beneath it is not drawn on each frame of its fades.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(6);
    makeSearchField(row);
    connectSearchField();
    makeButtons(row);
    makeAddMenu();
    observeContacts();
    // Sees the bar's layout requests before its layout does (see eventFilter).
    installEventFilter(this);
}

void VQX3DialBarViewController::makeSearchField(QHBoxLayout* row) {
    auto* field = new VQX3TextField(this);
    m_searchField = field;
    m_searchField->setObjectName(VQX3AutomationDialBarSearchFieldIdentifier);
    // Focusing the bar (as the window does when a search starts) keeps the keys in the field.
    setFocusProxy(m_searchField);
    const QString placeholder = VQX3LocalizedString("VQX3DialBar.searchPlaceholder", "Search or dial");
    m_searchField->setPlaceholderText(placeholder);
    m_searchField->setAccessibleName(placeholder);
    // The toolkit's delayed tooltip, which typing in the field closes.
    field->setCustomTooltip(
        VQX3LocalizedString("VQX3SearchField.tooltip", "Search for someone (F3) or enter a number to call"));
    m_searchField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3SearchFieldFontSize")));
    m_searchField->setClearButtonEnabled(true);
    // The field's own buttons are read by what they do.
    if (auto* clear = m_searchField->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(VQX3LocalizedString("VQX3DialBar.clearSearch", "Clear search"));
    }
    QAction* magnifier = m_searchField->addAction(
        QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-search")))),
        QLineEdit::LeadingPosition);
    magnifier->setText(VQX3LocalizedString("VQX3DialBar.search", "Search"));
    connect(magnifier, &QAction::triggered, m_searchField, [this] { focusSearchBar(); });
    field->setRoundedFrame({VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")).darker(110),
                            VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")),
                            VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")), 4,
                            QMargins(6, 3, 6, 3)});
    m_searchField->installEventFilter(new PlaceholderWidth(m_searchField));
    row->addWidget(m_searchField, 1);
}

void VQX3DialBarViewController::connectSearchField() {
    // Return calls a number; a name is left to the search over the field, which searches
    // it once the typing pauses.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        const QString number = m_searchField->text().trimmed();
        if (isDialable(number) && m_actions->dial(number)) {
            // What was typed may have been searched for as well: the lists leave the search
            // (the search over the field ends with the call it hears of).
            emit numberDialled(number);
            clearSearch();
        }
    });
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.trimmed().isEmpty()) {
            m_actions->cancelSearch();
            collapseSearchBar();
            return;
        }
        expandSearchBar();
    });
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && m_expanded) {
            collapseSearchBar(); // cleared by its clear button or by the program
        }
    });
}

void VQX3DialBarViewController::makeButtons(QHBoxLayout* row) {
    // The keypad button: its on state shows that the main window's dial pad is open.
    m_dialPadButton = makeButton(this, VQX3AutomationDialBarDialPadButtonIdentifier,
                                 VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-dial-normal")),
                                 VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-dial-hover")),
                                 VQX3LocalizedString("VQX3KeypadTooltip", "Keypad"));
    m_dialPadButton->setCustomToolTip(VQX3LocalizedString("VQX3KeypadTooltip", "Keypad"));
    // The main window, the bar's delegate, opens or closes its dial pad on the click.
    connect(m_dialPadButton->underlyingButton(), &QAbstractButton::clicked, this,
            [] { VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("dialPadButtonAction:")); });
    row->addWidget(m_dialPadButton, 0, Qt::AlignTop);
    updateDialpadVisibility();

    // The add and filter buttons, in the space the field gives up while it is collapsed.
    m_buttons = new QWidget(this);
    m_buttons->setObjectName(VQX3AutomationDialBarButtonsIdentifier);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, AddButtonRightSpaceAlone, 0);
    // With the filter button the add button's right space is the gap and the filter.
    buttons->setSpacing(AddButtonRightSpaceWithFilter - FilterButtonWidth);
    buttons->addStretch(1);
    m_addButton = makeButton(m_buttons, VQX3AutomationDialBarAddButtonIdentifier,
                             VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-add-normal")),
                             VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-add-hover")),
                             VQX3LocalizedString("VQX3DialBar.add", "Add contact or group"));
    m_filterButton = makeButton(m_buttons, VQX3AutomationDialBarFilterButtonIdentifier,
                                VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-filter-normal")),
                                VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-filter-hover")),
                                VQX3LocalizedString("VQX3CallLogOwnerFilterButton.tooltip", "Filter Call Domain"));
    m_filterButton->setCustomToolTip(VQX3LocalizedString("VQX3CallLogOwnerFilterButton.tooltip", "Filter Call Domain"));
    m_filterButton->hide();
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_filterButton);
    row->addWidget(m_buttons, 0, Qt::AlignTop);
    setRightSpace(CollapsedRightSpace);
    m_addButton->setAction([this](VQX3PlainButton*) { addButtonAction(); });
    m_filterButton->setAction([this](VQX3PlainButton*) { filterButtonAction(); });
}

void VQX3DialBarViewController::makeAddMenu() {
    // The add menu does not enable its items by itself.
    m_addContactsMenu = new QMenu(this);
    m_addContactsMenu->setObjectName(VQX3AutomationDialBarAddMenuIdentifier);
    m_createContactMenuItem =
        m_addContactsMenu->addAction(VQX3LocalizedString("VQX3ContactButton.createContact", "New Contact"));
    m_createContactMenuItem->setObjectName(VQX3AutomationDialBarCreateContactMenuItemIdentifier);
    m_createContactMenuItem->setToolTip(VQX3LocalizedString("VQX3NewContactButton.tooltip", "Create a new Contact"));
    m_createContactGroupMenuItem =
        m_addContactsMenu->addAction(VQX3LocalizedString("QX3ContactButton.createGroup", "New Group"));
    m_createContactGroupMenuItem->setObjectName(VQX3AutomationDialBarCreateContactGroupMenuItemIdentifier);
    m_addContactsMenu->setToolTipsVisible(true);
    connect(m_createContactMenuItem, &QAction::triggered, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("addNewContactAction"));
        m_actions->addContact();
    });
    connect(m_createContactGroupMenuItem, &QAction::triggered, this, [] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("addNewGroupAction"));
        NotificationCenter::defaultCenter().post(VQX3StartContactsGroupModeNotification);
    });
}

void VQX3DialBarViewController::observeContacts() {
    QPointer<VQX3DialBarViewController> guard(this);
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(VQX3ContactServiceDidChangeCapabilitiesNotification,
                                             guardedObserver(guard, &VQX3DialBarViewController::updateCapabilities)));
    m_observers.push_back(center.addObserver(ContactGroupManager::DidChangeNotification,
                                             guardedObserver(guard, &VQX3DialBarViewController::updateNewGroupItem)));
    updateNewGroupItem();
}

VQX3DialBarViewController::VQX3DialBarViewController(std::weak_ptr<VQX3CallSessionManager> sessions,
                                                     std::weak_ptr<VQX3ContactsManager> contacts,
                                                     std::weak_ptr<VQX3WindowManager> windows,
                                                     std::weak_ptr<VQXLClient> client, QWidget* parent)
    : VQX3DialBarViewController(parent) {
    m_windows = windows;
    setActions(std::make_shared<MainWindowActions>(std::move(sessions), std::move(contacts), std::move(windows),
                                                   std::move(client)));
}

VQX3DialBarViewController::~VQX3DialBarViewController() {
    // The buttons may outlive the bar for a moment (deleted later): they send nothing.
    for (VQX3PlainButton* button : {m_dialPadButton, m_addButton, m_filterButton}) {
        if (button) {
            button->releaseActionAndTarget();
        }
    }
}

void VQX3DialBarViewController::setActions(std::shared_ptr<Actions> actions) {
    m_actions = actions ? std::move(actions) : std::make_shared<Actions>();
    updateCapabilities();
    if (!m_qibSearchActive) {
        updateDialpadVisibility();
    }
}

std::shared_ptr<VQX3ContactsManager> VQX3DialBarViewController::contactsManager() const {
    return m_actions->contactsManager();
}

bool VQX3DialBarViewController::isDialable(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    if (trimmed.contains(QLatin1Char('@'))) {
        return !trimmed.contains(QLatin1Char(' ')) && !trimmed.startsWith(QLatin1Char('@')) &&
               !trimmed.endsWith(QLatin1Char('@'));
    }
    bool digit = false;
    for (const QChar c : trimmed) {
        if (c.isDigit()) {
            digit = true;
        } else if (!QStringLiteral("+*#,()-. ").contains(c)) {
            return false;
        }
    }
    return digit;
}

QString VQX3DialBarViewController::titleForOwnerType(qint64 type) {
    if (type == PersonalOwnerType) {
        return VQX3LocalizedString("VQX3CallLogOwnerTypePersonal", "Your History");
    }
    if (type == BridgedLineOwnerType) {
        return VQX3LocalizedString("VQX3CallLogOwnerTypeBLA", "Bridged Line Calls");
    }
    return QString();
}

QString VQX3DialBarViewController::newGroupTooltip(unsigned groups, unsigned maximum) {
    if (groups < maximum) {
        return VQX3LocalizedString("VQX3NewGroupButton.tooltip", "Create a new Group");
    }
    return CocoaFormat::format(VQX3LocalizedString("VQX3NewGroupButton.tooltip.maxContactGroupReached",
                                                   "You have already reached the maximum %lu groups allowed."),
                               {QVariant::fromValue<qulonglong>(maximum)});
}

// --- Buttons ---------------------------------------------------------------------------

void VQX3DialBarViewController::updateButtonsVisibilityWithFilterButtonVisible(bool filterButtonVisible,
                                                                               bool addButtonVisible) {
    auto contacts = contactsManager();
    const bool canAdd = contacts && KXCapability::isAllowed(contacts->addContactCapability());
    m_addButtonRequested = addButtonVisible;
    m_addButton->setVisible(addButtonVisible && !m_expanded);
    m_addButton->setEnabled(canAdd);
    m_filterButton->setVisible(filterButtonVisible && m_actions->hasBridgedLines());
    m_buttons->layout()->setContentsMargins(0, 0, m_filterButton->isVisibleTo(m_buttons) ? 0 : AddButtonRightSpaceAlone,
                                            0);
}

void VQX3DialBarViewController::updateCapabilities() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("contactServiceDidChangeCapabilities:"));
    auto contacts = contactsManager();
    const bool groups = contacts && contacts->createContactGroupCapabilityAllowed();
    const bool add = contacts && KXCapability::isAllowed(contacts->addContactCapability());
    if (groups) {
        m_addButton->setCustomToolTip(QString());
        m_addButton->setEnabled(true);
        m_createContactMenuItem->setEnabled(add);
        updateNewGroupItem();
    } else {
        m_addButton->setCustomToolTip(VQX3LocalizedString("VQX3NewContactButton.tooltip", "Create a new Contact"));
        m_addButton->setEnabled(add);
    }
}

void VQX3DialBarViewController::updateNewGroupItem() {
    auto contacts = contactsManager();
    const auto service = contacts ? contacts->contactService() : nullptr;
    const unsigned groups = contacts ? static_cast<unsigned>(contacts->sortedContactGroups().size()) : 0;
    const unsigned maximum = service ? service->maxNumberOfContactGroups() : 0;
    m_createContactGroupMenuItem->setToolTip(newGroupTooltip(groups, maximum));
    m_createContactGroupMenuItem->setEnabled(
        newGroupAllowed(groups, maximum, contacts && contacts->createContactGroupCapabilityAllowed()));
}

void VQX3DialBarViewController::addButtonAction() {
    auto contacts = contactsManager();
    if (contacts && contacts->contactGroupCapabilityAllowed()) {
        updateNewGroupItem();
        m_addContactsMenu->popup(m_addButton->mapToGlobal(QPoint(0, m_addButton->height())));
        return;
    }
    m_actions->addContact();
}

void VQX3DialBarViewController::filterButtonAction() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("filterButtonAction:"));
    if (m_callLogOwnerFilterMenu) {
        m_callLogOwnerFilterMenu->deleteLater();
    }
    m_callLogOwnerFilterMenu = new QMenu(this);
    m_callLogOwnerFilterMenu->setObjectName(VQX3AutomationDialBarOwnerFilterMenuIdentifier);
    const qint64 filter = VQX3MainWindowHosts::callHistory().callLogOwnerFilter().value_or(0);
    for (const qint64 type : {PersonalOwnerType, BridgedLineOwnerType}) {
        QAction* item = m_callLogOwnerFilterMenu->addAction(titleForOwnerType(type));
        item->setData(type);
        item->setCheckable(true);
        item->setChecked((filter & type) != 0);
        connect(item, &QAction::triggered, this, [this, item] { callLogOwnerFilterMenuItemSelected(item); });
    }
    m_callLogOwnerFilterMenu->popup(m_filterButton->mapToGlobal(QPoint(0, m_filterButton->height())));
}

void VQX3DialBarViewController::callLogOwnerFilterMenuItemSelected(QAction* item) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callLogOwnerFilterMenuItemSelected:"));
    auto& history = VQX3MainWindowHosts::callHistory();
    const std::optional<qint64> shown = item ? history.callLogOwnerFilter() : std::nullopt;
    if (!shown) {
        return;
    }
    const qint64 type = item->data().toLongLong();
    qint64 filter = *shown;
    // The item's mark as it was shown decides: a marked type leaves the filter.
    const bool wasMarked = (filter & type) != 0;
    filter = wasMarked ? (filter & ~type) : (filter | type);
    history.setCallLogOwnerFilter(filter);
}

// --- The field -------------------------------------------------------------------------

void VQX3DialBarViewController::focusSearchBar() {
    m_searchField->setFocus(Qt::ShortcutFocusReason);
    m_searchField->end(false);
}

void VQX3DialBarViewController::cancelSearch() {
    clearSearch();
    emit searchCancelled();
}

void VQX3DialBarViewController::clearSearch() {
    m_searchField->clear();
    m_actions->cancelSearch();
    collapseSearchBar();
}

void VQX3DialBarViewController::updateDialpadVisibility() {
    m_dialPadButton->setVisible(m_actions->applicationMode() == VQXLApplicationMode::Full);
}

void VQX3DialBarViewController::searchBarForMessages() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("searchBarForMessages"));
    expandSearchBar();
    focusSearchBar();
    m_qibSearchActive = true;
    m_dialPadButton->hide();
}

void VQX3DialBarViewController::endMessagesSearch() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("endMessagesSearch"));
    m_qibSearchActive = false;
    cancelSearch();
    updateDialpadVisibility();
}

void VQX3DialBarViewController::setRightSpace(int space) {
    m_rightSpace = space;
    m_buttons->setFixedWidth(std::max(0, space - 34)); // the keypad button and its spacing come first
}

void VQX3DialBarViewController::expandSearchBar() {
    if (m_expanded) {
        return;
    }
    m_expanded = true;
    animateButtons(true);
}

void VQX3DialBarViewController::collapseSearchBar() {
    if (!m_expanded) {
        return;
    }
    m_expanded = false;
    m_addButton->setVisible(m_addButtonRequested);
    animateButtons(false);
}

void VQX3DialBarViewController::animateButtons(bool expand) {
    if (auto* running = qobject_cast<QVariantAnimation*>(m_slide.animation.data())) {
        running->stop(); // the other way's slide ends where this one starts
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(AnimationMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const int from = m_rightSpace;
    const int to = expand ? ExpandedRightSpace : CollapsedRightSpace;
    setRightSpace(from);
    m_slide.animation = animation;
    m_slide.startSpace = from;
    takeSlideStart();
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to, expand](const QVariant& value) {
        const double progress = value.toDouble();
        m_rightSpace = from + static_cast<int>((to - from) * progress);
        // Placed with the frame's other changes (see event).
        if (!m_slide.placementPosted) {
            m_slide.placementPosted = true;
            QCoreApplication::postEvent(this, new QEvent(SlideFrameEvent), Qt::HighEventPriority);
        }
        // The buttons fade as they are drawn: an opacity effect would render them off the
        // screen on every frame.
        for (VQX3PlainButton* button : {m_addButton, m_filterButton}) {
            VQX3ContentOpacity::set(button, expand ? 1.0 - progress : progress);
        }
    });
    connect(animation, &QVariantAnimation::finished, this, [this, expand, to] {
        m_slide.animation = nullptr;
        setRightSpace(to);
        if (layout()) {
            // The layout takes the field and the buttons back, and the bar follows what
            // changed in it meanwhile (rows of the search opened below the field): a
            // layout that was off has no request of its own pending.
            layout()->setEnabled(true);
            layout()->invalidate();
            QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        }
        if (expand && m_expanded) {
            VQX3Log::debug("[%@] expandSearchBar animation finished", ClassName);
            m_addButton->hide();
            emit searchBarAnimationFinished();
        } else if (!expand) {
            VQX3Log::debug("[%@] collapseSearchBar animation finished", ClassName);
            emit searchBarAnimationFinished();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3DialBarViewController::takeSlideStart() {
    if (layout()) {
        // Where the layout puts the field and the buttons with the slide's first space.
        // Then the slide alone places them until it ends: the layout would put them back
        // at the start on each frame that changes a size inside the field's place.
        layout()->setEnabled(true);
        layout()->invalidate();
        layout()->activate();
        layout()->setEnabled(false);
    }
    m_slide.field = fieldPlace()->geometry();
    m_slide.dialPad = m_dialPadButton->geometry();
    m_slide.buttons = m_buttons->geometry();
}

QWidget* VQX3DialBarViewController::fieldPlace() const {
    QWidget* place = m_searchField;
    while (place->parentWidget() && place->parentWidget() != this) {
        place = place->parentWidget();
    }
    return place->parentWidget() == this ? place : m_searchField;
}

void VQX3DialBarViewController::placeSlide() {
    // The buttons keep their right edge; what they give up or take goes to the field's
    // place (where a view holds the field, the view lays the field out within itself).
    const int width = std::max(0, m_rightSpace - 34);
    const int shift = width - std::max(0, m_slide.startSpace - 34);
    fieldPlace()->setGeometry(m_slide.field.adjusted(0, 0, -shift, 0));
    m_dialPadButton->move(m_slide.dialPad.topLeft() - QPoint(shift, 0));
    m_buttons->setGeometry(m_slide.buttons.adjusted(-shift, 0, 0, 0));
}

bool VQX3DialBarViewController::eventFilter(QObject* watched, QEvent* event) {
    // While the slide runs it places the field and the buttons itself (its layout is off
    // meanwhile): a frame of a width animation inside the field's place asks the bar to
    // lay out, which would put them back where the slide started. The slide's end lays
    // the bar out.
    if (watched == this && event->type() == QEvent::LayoutRequest && m_slide.animation) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool VQX3DialBarViewController::event(QEvent* event) {
    if (event->type() == SlideFrameEvent) {
        // A frame of the slide is placed once the frame's animations have all run and
        // before any layout request they posted is delivered: the field's place then lays
        // the field out once, at the frame's width and with the frame's sizes of what
        // stands beside it (the call buttons widening), not once for each change.
        m_slide.placementPosted = false;
        if (m_slide.animation) {
            placeSlide();
        }
        return true;
    }
    if (event->type() == QEvent::LayoutRequest && layout()) {
        const int height = std::max(int(PreferredEnhancedSearchHeight), layout()->minimumSize().height());
        if (height != m_preferredHeight) {
            m_preferredHeight = height;
            updateGeometry();
            // The main window holds the bar in a place of a fixed height: it follows,
            // animated by the main window when the bar is its own.
            QWidget* place = parentWidget();
            if (place && place->minimumHeight() == place->maximumHeight()) {
                auto windows = m_windows.lock();
                auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(
                    windows ? windows->mainWindowController() : nullptr);
                if (full && full->dialBarViewController() == this) {
                    full->didChangeEnhancedSearch();
                } else {
                    place->setFixedHeight(height);
                }
            }
        }
    }
    const bool handled = QWidget::event(event);
    if (m_slide.animation && event->type() == QEvent::Resize) {
        // The bar was resized: the slide goes on from where the layout puts the field and
        // the buttons at the new size with the slide's first space.
        const int space = m_rightSpace;
        setRightSpace(m_slide.startSpace);
        takeSlideStart();
        m_rightSpace = space;
        placeSlide();
    }
    return handled;
}

void VQX3DialBarViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}
