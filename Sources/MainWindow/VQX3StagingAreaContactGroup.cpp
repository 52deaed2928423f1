// The staging area as the editor of contact groups: a new group's name and members,
// or the contacts to add to the group selected before.
#include "VQX3StagingAreaViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The contact service's group errors that are about the name the user typed.
constexpr qint64 GroupAlreadyExists = 1601;
constexpr qint64 GroupNameInvalid = 1606;
constexpr qint64 GroupNameExceedsMaxLength = 1610;
constexpr qint64 InvalidCharactersInGroupName = 1611;
// The SDK's time-out.
constexpr qint64 TimedOut = 4;
// How long the clear button of the name field takes to fade in or out, in milliseconds.
constexpr int ClearButtonFadeDuration = 200;

} // namespace

// Puts a grey row with the name field and its clear button where the bare field stood in the
// column, then wires the signals that keep both buttons in step with the text. The field, the
// create button and the people count label must exist before this runs, since it uses them without
// a check. Everything starts hidden.
void VQX3StagingAreaViewController::setupContactGroupEditing() {
    // The name row: the field and its clear button.
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    // The position is read before the field is taken out, so the row lands in the same slot. If
    // the strip's layout is no vertical box, or the field is not in it, this stays -1 and the row
    // is a plain child outside the layout.
    const int place = column ? column->indexOf(m_groupNameField) : -1;
    m_contactGroupNameView = new QWidget(this);
    m_contactGroupNameView->setObjectName(VQX3AutomationStagingAreaGroupNameRowIdentifier);
    m_contactGroupNameView->setAutoFillBackground(true);
    QPalette rowPalette = m_contactGroupNameView->palette();
    rowPalette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_contactGroupNameView->setPalette(rowPalette);
    auto* row = new QHBoxLayout(m_contactGroupNameView);
    row->setContentsMargins(5, 5, 5, 5);
    if (column && place >= 0) {
        column->removeWidget(m_groupNameField);
        column->insertWidget(place, m_contactGroupNameView);
    }
    m_groupNameField->setParent(m_contactGroupNameView);
    m_groupNameField->setPlaceholderText(VQX3LocalizedString("VQX3StagingArea.enterGroupName", "Enter Group Name"));
    // No frame of its own, blue-grey text in the search font, the placeholder in mid grey.
    m_groupNameField->setFrame(false);
    m_groupNameField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_groupNameField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3SearchFieldFontSize")));
    QPalette namePalette = m_groupNameField->palette();
    namePalette.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    namePalette.setColor(QPalette::PlaceholderText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    // A transparent base lets the row's light grey show through, so field and row look like one
    // surface.
    namePalette.setColor(QPalette::Base, Qt::transparent);
    m_groupNameField->setPalette(namePalette);
    m_groupNameField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_groupNameField, 1);
    m_clearGroupNameButton = new VQX3HoverButton(m_contactGroupNameView);
    m_clearGroupNameButton->setObjectName(VQX3AutomationStagingAreaClearGroupNameButtonIdentifier);
    m_clearGroupNameButton->setButtonTitle(QString());
    m_clearGroupNameButton->setAlternateDisabledMode(false);
    m_clearGroupNameButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("us-clear-n")));
    m_clearGroupNameButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("us-clear-h")));
    m_clearGroupNameButton->setAccessibleName(VQX3LocalizedString("VQX3StagingArea.clearGroupName", "Clear name"));
    m_clearGroupNameButton->setFocusPolicy(Qt::StrongFocus);
    m_clearGroupNameButton->setFixedSize(20, 20);
    // Transparent and out of the way until the field holds text.
    auto* clearOpacity = new QGraphicsOpacityEffect(m_clearGroupNameButton);
    // This effect is what setClearGroupNameButtonVisibility() animates. The button owns it from
    // setGraphicsEffect() on, and without it the button would switch at once instead of fading.
    clearOpacity->setOpacity(0.0);
    m_clearGroupNameButton->setGraphicsEffect(clearOpacity);
    m_clearGroupNameButton->hide();
    row->addWidget(m_clearGroupNameButton);
    // While people are added to a group the row is hidden but keeps its place.
    QSizePolicy keepsPlace = m_contactGroupNameView->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    m_contactGroupNameView->setSizePolicy(keepsPlace);
    // With a fixed height of 0 the hidden row takes up no height yet. Once it is given a real
    // height, the retained size keeps that height reserved even while the row is hidden.
    m_contactGroupNameView->setFixedHeight(0);
    m_contactGroupNameView->hide();
    m_createGroupButton->hide();
    m_peopleCountLabel->hide();

    // textChanged is sent for changes made by code as well as for typing, so text set or cleared
    // from elsewhere updates both buttons too.
    connect(m_groupNameField, &QLineEdit::textChanged, this, [this](const QString& text) {
        setClearGroupNameButtonVisibility(!text.isEmpty());
        enableCreateGroupButton(isValidContactGroup());
    });
    connect(m_clearGroupNameButton, &QAbstractButton::clicked, this, [this] { clearGroupNameField(); });
    connect(m_createGroupButton, &QAbstractButton::clicked, this, [this] { contactsGroupButtonAction(); });
}

void VQX3StagingAreaViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The name field takes the focus only when a new group is being made. Without a delegate the
    // state is unknown and the focus stays where it is.
    if (m_delegate && m_delegate->stagingAreaState() == VQX3StagingAreaState::NewContactGroup) {
        m_groupNameField->setFocus(Qt::OtherFocusReason);
    }
}

// Clearing a field that is already empty sends no textChanged, so the two steps after it are made
// explicitly. That way the create button is judged again even when the text did not change.
void VQX3StagingAreaViewController::clearGroupNameField() {
    m_groupNameField->clear();
    setClearGroupNameButtonVisibility(false);
    enableCreateGroupButton(isValidContactGroup());
}

void VQX3StagingAreaViewController::setClearGroupNameButtonVisibility(bool visible) {
    // Called for each change of the text, but only the step between empty and not empty matters.
    // Typing "abc" starts one fade at "a"; "b" and "c" return here.
    if (visible == m_clearGroupNameButtonShown) {
        return;
    }
    m_clearGroupNameButtonShown = visible;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_clearGroupNameButton->graphicsEffect());
    if (!effect) {
        m_clearGroupNameButton->setVisible(visible);
        return;
    }
    // A fade deletes itself when it stops, so this test relies on the member turning null by then.
    // Stopped before its end, a fade does not send finished, so an interrupted fade-out cannot
    // hide the button that is about to fade in.
    if (m_clearGroupNameButtonFade) {
        m_clearGroupNameButtonFade->stop();
        delete m_clearGroupNameButtonFade;
    }
    // A faded-out button leaves the keyboard order; it comes back before fading in.
    if (visible) {
        m_clearGroupNameButton->show();
    }
    // No start value is set, so the fade begins at the opacity the button has now. Text typed
    // while the button is fading out at 0.4 makes it go from 0.4 to 1.0 without a jump.
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(ClearButtonFadeDuration);
    fade->setEndValue(visible ? 1.0 : 0.0);
    m_clearGroupNameButtonFade = fade;
    const QPointer<VQX3HoverButton> button(m_clearGroupNameButton);
    connect(fade, &QPropertyAnimation::finished, this, [button, visible] {
        if (button && !visible) {
            button->hide();
        }
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Both group states need at least one staged contact, and a new group also needs a name that is
// not blank. Three contacts with the name "  " give false; the same three for a selected group
// give true without a name. In other states, or without a delegate, the answer is false.
bool VQX3StagingAreaViewController::isValidContactGroup() const {
    if (m_stagedContacts.isEmpty()) {
        return false;
    }
    const VQX3StagingAreaState state = m_delegate ? m_delegate->stagingAreaState() : VQX3StagingAreaState::Default;
    return (state == VQX3StagingAreaState::NewContactGroup &&
            !VQX3NSString::isBlankOrEmpty(m_groupNameField->text())) ||
           state == VQX3StagingAreaState::AddToSelectedGroup;
}

// Just 1 takes the singular, so 0 reads "0 People". The %ld in the localized text is replaced as
// plain text, not formatted. The create button is judged again here because a new count often
// means that the first contact came or the last one went.
void VQX3StagingAreaViewController::updateContactGroupNumberLabelWithNumber(int count) {
    const QString text = count == 1 ? VQX3LocalizedString("VQX3StagingArea.peopleCountLabel.person", "%ld Person")
                                    : VQX3LocalizedString("VQX3StagingArea.peopleCountLabel.people", "%ld People");
    m_peopleCountLabel->setText(QString(text).replace(QStringLiteral("%ld"), QString::number(count)));
    enableCreateGroupButton(isValidContactGroup());
}

// The create button is switched through here so that a disabled strip wins over a valid group:
// while m_viewDisabled is set, a changed name or count cannot enable it.
void VQX3StagingAreaViewController::enableCreateGroupButton(bool enable) {
    m_createGroupButton->setEnabled(enable && !m_viewDisabled);
}

// Made on first use and kept from then on. The tint's own alpha is overridden with 0.1, so the
// staged contacts stay visible beneath it.
VQX3OverlayView* VQX3StagingAreaViewController::disabledOverlayView() {
    if (!m_disabledOverlayView) {
        m_disabledOverlayView = VQX3OverlayView::addOverlayToView(this);
        m_disabledOverlayView->setObjectName(VQX3AutomationStagingAreaDisabledOverlayIdentifier);
        QColor tint = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3StagingAreaOverlayDisabledColor"));
        tint.setAlphaF(0.1);
        m_disabledOverlayView->setBackgroundColor(tint);
        m_disabledOverlayView->setBorderWidth(0);
    }
    return m_disabledOverlayView;
}

void VQX3StagingAreaViewController::setViewEnabled(bool enabled) {
    // Set before the last line of this method, because enableCreateGroupButton() reads it. In the
    // other order, enabling the strip would leave the create button disabled.
    m_viewDisabled = !enabled;
    disabledOverlayView()->setHidden(enabled);
    m_collectionView->setEnabled(enabled);
    m_cancelButton->setEnabled(enabled);
    m_groupNameField->setReadOnly(!enabled);
    m_clearGroupNameButton->setEnabled(enabled);
    enableCreateGroupButton(enabled && isValidContactGroup());
}

// Picks out the errors the user can mend by changing the name. For these,
// contactsGroupButtonAction() puts the focus back into the name field.
bool VQX3StagingAreaViewController::isAGroupNameRelatedError(const Error& error) {
    switch (error.code()) {
    case GroupAlreadyExists:
    case GroupNameInvalid:
    case GroupNameExceedsMaxLength:
    case InvalidCharactersInGroupName:
        return true;
    default:
        return false;
    }
}

// Collects each contact once, then either creates a group or adds to the selected one, depending
// on the delegate's state. Creating takes the app's contacts, adding takes their SDK objects,
// which is why two lists are filled in the same pass. In any other state nothing happens.
void VQX3StagingAreaViewController::contactsGroupButtonAction() {
    QList<VQX3ContactPtr> members;
    QList<std::shared_ptr<KXContact>> sdkMembers;
    for (const auto& entry : m_stagedContacts) {
        // Only people with a contact become members; a staged bare number does not.
        if (entry->contact() && !members.contains(entry->contact())) {
            members << entry->contact();
            if (auto sdk = entry->contact()->kxContact()) {
                sdkMembers << sdk;
            }
        }
    }
    const VQX3StagingAreaState state = m_delegate ? m_delegate->stagingAreaState() : VQX3StagingAreaState::Default;
    // The answers may come after the strip is gone, so both completions check this pointer before
    // touching a member.
    const QPointer<VQX3StagingAreaViewController> guard(this);
    if (state == VQX3StagingAreaState::NewContactGroup) {
        const QString name = m_groupNameField->text().trimmed();
        VQX3Log::debug("[%@] Creating group with name %@ and %ld members", ClassName, name, qlonglong(members.size()));
        const auto manager = contactsManager();
        if (!manager) {
            return;
        }
        // The contacts manager reports a failure itself.
        manager->createContactGroupWithName(name, members, [guard](const std::optional<Error>& error) {
            if (!guard) {
                return;
            }
            // Name and contacts are cleared after success only. On failure both stay, so the user
            // can try again without gathering the people anew.
            if (!error) {
                guard->clearGroupNameField();
                guard->clearStagingArea();
                if (guard->m_delegate) {
                    guard->m_delegate->hideStagingArea();
                }
            } else if (isAGroupNameRelatedError(*error)) {
                guard->m_groupNameField->setFocus(); // the user corrects the name
            }
        });
        return;
    }
    if (state != VQX3StagingAreaState::AddToSelectedGroup || !m_delegate) {
        return;
    }
    // If the delegate's value holds no contact group, this yields null and the action ends without
    // a message.
    const auto group = m_delegate->selectedContactsGroup().value<std::shared_ptr<ContactGroup>>();
    if (!group) {
        return;
    }
    // Held weakly so that the pending request does not keep the group alive through this
    // completion. If the group has gone by then, just the step that stores its expanded state is
    // skipped.
    const std::weak_ptr<ContactGroup> weakGroup = group;
    group->addContactsWithContacts(
        sdkMembers, [guard, weakGroup, alerts = &m_session->alertHandler()](const std::optional<Error>& error) {
            if (!guard) {
                return;
            }
            // A failure ends here with an alert and leaves the contacts staged and the group
            // selected. A time-out gets the general connection text instead of the translator's.
            if (error) {
                const QString message =
                    error->code() == TimedOut
                        ? VQX3LocalizedString("VQX3UnexpectedError",
                                              "Unexpected error caused by a connection or server problem")
                        : VQX3ErrorTranslator::descriptionForError(error);
                alerts->showAlertWithMessage(message, VQX3AlertImageType::Error, VQX3AlertButtonType::Dismiss);
                return;
            }
            if (auto added = weakGroup.lock()) {
                VQX3ListDefaults::setContactGroupExpanded(true, added->name());
            }
            guard->clearStagingArea();
            if (guard->m_delegate) {
                guard->m_delegate->hideStagingArea();
                guard->m_delegate->clearSelectedGroup();
            }
        });
}
