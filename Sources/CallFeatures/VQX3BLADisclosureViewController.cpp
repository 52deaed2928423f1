#include "VQX3BLADisclosureViewController.h"

#include "VQX3BLAItemViewController.h"
#include "VQX3BLAOwnerServices.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/CallFeatures/VQX3CallFeaturesSession.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/Core/VQX3UserDetailsNotifications.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3StatefulIconMenuItemView.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
// The section answers its entry views; they hold their delegate weakly.
class MenuItemViewDelegate : public VQX3LineAppearanceMenuItemViewDelegate {
public:
    explicit MenuItemViewDelegate(VQX3BLADisclosureViewController* section) : m_section(section) {}
    bool shouldCloseMenuOnMenuItemClick(QAction* item) override {
        return !m_section || m_section->shouldCloseMenuOnMenuItemClick(item);
    }

private:
    QPointer<VQX3BLADisclosureViewController> m_section;
};
} // namespace

VQX3BLADisclosureViewController::VQX3BLADisclosureViewController(std::shared_ptr<VQX3CallFeaturesSession> session,
                                                                 const QString& title, VQX3FeaturePanelSection section,
                                                                 void*, QWidget* parent)
    : VQX3DisclosureViewController(title, static_cast<qint64>(section), parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationFeatureSectionIdentifier + QString::number(featureType()));
    scrollView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's background shows through the rows.
    scrollView()->viewport()->setAutoFillBackground(false);
    contentView()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(contentView());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* callAs = new QWidget(contentView());
    callAs->setFixedHeight(42);
    auto* callAsRow = new QHBoxLayout(callAs);
    callAsRow->setContentsMargins(24, 0, 8, 0);
    auto* label = new VQX3TextLabel(VQX3LocalizedString("VQX3FeaturesManagerCallAs", "Call as..."), callAs);
    QFont small = label->font();
    small.setPixelSize(VQX3FontExtension::scaledPixelSize(10));
    label->setFont(small);
    label->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    callAsRow->addWidget(label);
    m_popupButton = new VQX3HoverButton(callAs);
    m_popupButton->setObjectName(VQX3AutomationBLACallAsButtonIdentifier);
    m_popupButton->setAccessibleName(VQX3LocalizedString("VQX3FeaturesManagerCallAs", "Call as..."));
    m_popupButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_popupButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    callAsRow->addWidget(m_popupButton, 1);
    column->addWidget(callAs);
    m_stack = new QVBoxLayout;
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->addStretch(1);
    column->addLayout(m_stack, 1);
    m_menu = new QMenu(this);
    m_menu->setObjectName(VQX3AutomationBLACallAsMenuIdentifier);
    m_menuItemViewDelegate = std::make_shared<MenuItemViewDelegate>(this);
    connect(m_popupButton, &QAbstractButton::clicked, this, [this] { openLineAppearancePopup(); });
    setupBridgedLineAppearanceItemViews();
    QPointer<VQX3BLADisclosureViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    // The groups change with the connection: the rows follow them.
    m_tokens.push_back(center.addObserver(
        VQX3ConnectionStateChangeNotification,
        guardedObserver(self, &VQX3BLADisclosureViewController::setupBridgedLineAppearanceItemViews)));
    // The menu shows the engine's choice and flag: it is redrawn when either changes,
    // whoever changed it.
    for (const QString& name : {VQX3CallSessionManagerDidChangeActiveLineAppearanceGroupNotification,
                                VQX3CallSessionManagerDidChangeAutoRevertToDefaultLineAppearanceGroupNotification}) {
        m_tokens.push_back(
            center.addObserver(name, guardedObserver(self, &VQX3BLADisclosureViewController::updateMenuItemsStates)));
    }
    // A new own name or new owner names: the menu is made again.
    for (const QString& name : {VQX3UserDetailsDidChangeNotification, VQX3ContactReloadedNotification}) {
        m_tokens.push_back(
            center.addObserver(name, guardedObserver(self, &VQX3BLADisclosureViewController::setupPopupButtonMenu)));
    }
    for (const QString& name : {VQX3CallDidEndNotification, VQX3CallSessionManagerDidCreateCallNotification,
                                VQX3IncomingCall, VQX3CallDidStartNotification}) {
        m_tokens.push_back(center.addObserver(name, [self](const Notification&) {
            if (self) {
                self->updateLineAppearanceCalls();
                self->updateMenuItemsStates();
            }
        }));
    }
}

QList<VQX3BLAItemViewController*> VQX3BLADisclosureViewController::bridgedLineViewControllers() const {
    QList<VQX3BLAItemViewController*> rows;
    for (const auto& row : m_rows) {
        if (row) {
            rows << row.data();
        }
    }
    return rows;
}

double VQX3BLADisclosureViewController::contentViewHeight() const {
    double height = 42;
    for (auto* row : bridgedLineViewControllers()) {
        height += row->contentViewHeight();
    }
    return height;
}

void VQX3BLADisclosureViewController::setupBridgedLineAppearanceItemViews() {
    auto manager = m_session->callSessionManager();
    const auto groups =
        manager ? manager->bridgedLineAppearanceGroups() : QList<std::shared_ptr<VQX3LineAppearanceGroup>>();
    QList<QPointer<VQX3BLAItemViewController>> rows;
    auto old = m_rows;
    for (const auto& group : groups) {
        const QString owner = VQX3CallSessionManager::normalizedOwnerNumber(group->lineOwnerAddress());
        VQX3BLAItemViewController* row = nullptr;
        for (auto& candidate : old) {
            if (candidate &&
                VQX3CallSessionManager::normalizedOwnerNumber(candidate->lineAppearanceGroup()->lineOwnerAddress()) ==
                    owner &&
                candidate->lineAppearanceGroup()->lineAppearances().size() == group->lineAppearances().size()) {
                row = candidate.data();
                candidate = nullptr;
                break;
            }
        }
        if (!row) {
            row = new VQX3BLAItemViewController(m_session, group, this, contentView());
        }
        rows << row;
    }
    for (const auto& gone : old) {
        if (gone) {
            gone->hide();
            gone->deleteLater();
        }
    }
    m_rows = rows;
    setupPopupButtonMenu();
    for (auto* row : bridgedLineViewControllers()) {
        m_stack->removeWidget(row);
    }
    int index = 0;
    for (auto* row : bridgedLineViewControllers()) {
        m_stack->insertWidget(index++, row);
    }
    updateContentViewSize();
}

void VQX3BLADisclosureViewController::updateLineAppearanceCalls() {
    bool changed = false;
    for (auto* row : bridgedLineViewControllers()) {
        changed = row->updateLineAppearanceCalls() || changed;
    }
    if (changed) {
        updateContentViewSize();
    }
}

void VQX3BLADisclosureViewController::setupPopupButtonMenu() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("setupPopupButtonMenu"));
    m_menu->clear();
    m_lineAppearanceMenuItems.clear();
    const QString ownName = VQX3BLAOwnerServices::owner().ownDisplayName();
    auto* own = lineAppearanceMenuItem(cocoaFormat(VQX3LocalizedString("VQX3BLASelfLineAppearance", "%@ (Me)"),
                                                   ownName.isNull() ? QString("") : ownName),
                                       QImage(), QImage(), m_menu);
    m_menu->addAction(own);
    own->setObjectName(VQX3AutomationBLAOwnLineItemIdentifier);
    connect(own, &QAction::triggered, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("selectLineAppearance:"));
        VQX3Log::info("[%@] Going back to using own default line appearance group.. { Called from: %@ }", ClassName,
                      ClassName);
        if (auto manager = m_session->callSessionManager()) {
            manager->setActiveLineAppearanceGroup(nullptr);
        }
    });
    m_lineAppearanceMenuItems << own;
    m_menu->addSeparator();
    for (auto* row : bridgedLineViewControllers()) {
        auto group = row->lineAppearanceGroup();
        // The owner's contact by name, else the owner's address.
        const QString owner = group->lineOwnerAddress();
        VQX3Log::info("[%@] Adding line appearance menu item for address '%@'.. { Called from: %@ }", ClassName, owner,
                      ClassName);
        auto& owners = VQX3BLAOwnerServices::owner();
        const QString name = owners.hasContact(owner) ? owners.displayName(owner) : QString();
        auto* item = lineAppearanceMenuItem(!name.isEmpty() ? name : owner,
                                            VQX3ToolkitImages::imageNamed(QStringLiteral("bla-call-n")),
                                            VQX3ToolkitImages::imageNamed(QStringLiteral("bla-call-h")), m_menu);
        m_menu->addAction(item);
        item->setObjectName(VQX3AutomationBLALineItemIdentifier);
        item->setData(group->lineOwnerAddress());
        std::weak_ptr<VQX3LineAppearanceGroup> weakGroup = group;
        connect(item, &QAction::triggered, this, [this, weakGroup] {
            auto manager = m_session->callSessionManager();
            VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("selectLineAppearance:"));
            if (auto chosen = weakGroup.lock(); chosen && manager) {
                manager->setActiveLineAppearanceGroup(chosen);
                VQX3Log::info("[%@] Selecting '%@' as the new active line appearance group.. { Called from: %@ }",
                              ClassName, chosen->lineOwnerAddress(), ClassName);
            }
        });
        m_lineAppearanceMenuItems << item;
    }
    m_menu->addSeparator();
    // Made once and kept by the section, so that it outlives the menu's rebuilds.
    if (m_autoRevertMenuItem) {
        m_menu->addAction(m_autoRevertMenuItem);
        updateMenuItemsStates();
        return;
    }
    m_autoRevertMenuItem = lineAppearanceMenuItem(
        VQX3LocalizedString("VQX3BLAAutoRevertToMe", "Auto-revert back to \"Me\" after one call"), QImage(), QImage(),
        this);
    m_menu->addAction(m_autoRevertMenuItem);
    m_autoRevertMenuItem->setObjectName(VQX3AutomationBLAAutoRevertItemIdentifier);
    connect(m_autoRevertMenuItem, &QAction::triggered, this, [this] {
        auto manager = m_session->callSessionManager();
        if (manager) {
            const bool revert = !manager->autoRevertToDefaultLineAppearance();
            VQX3Log::info("[%@] Changing auto revert to own line appearance group to '%hhd'.. { Called from: %@ }",
                          ClassName, revert, ClassName);
            manager->setAutoRevertToDefaultLineAppearance(revert);
        }
        // The change comes back as the engine's notification; a change that did not
        // take leaves the check mark where the engine's flag is.
        m_autoRevertMenuItem->setChecked(manager && manager->autoRevertToDefaultLineAppearance());
    });
    updateMenuItemsStates();
}

void VQX3BLADisclosureViewController::updateMenuItemsStates() {
    auto manager = m_session->callSessionManager();
    if (!manager || !m_autoRevertMenuItem) {
        return;
    }
    const auto active = manager->activeLineAppearanceGroup();
    const QString activeOwner =
        active ? VQX3CallSessionManager::normalizedOwnerNumber(active->lineOwnerAddress()) : QString();
    QString face;
    QImage faceImage;
    for (int i = 0; i < m_lineAppearanceMenuItems.size(); ++i) {
        QAction* item = m_lineAppearanceMenuItems.at(i);
        const bool own = i == 0;
        const bool checked =
            own ? !active
                : active && VQX3CallSessionManager::normalizedOwnerNumber(item->data().toString()) == activeOwner;
        item->setChecked(checked);
        if (!own) {
            const auto group = manager->lineAppearanceGroupWithOwner(item->data().toString());
            item->setEnabled(group && manager->freeLineAppearanceInGroup(group));
        }
        if (checked) {
            face = item->text();
            faceImage = own ? QImage() : VQX3ToolkitImages::imageNamed(QStringLiteral("bla-call-n"));
        }
    }
    m_autoRevertMenuItem->setChecked(manager->autoRevertToDefaultLineAppearance());
    m_popupButton->setButtonTitle(face + QStringLiteral(" \u25be"));
    m_popupButton->setNormalImage(faceImage);
    m_popupButton->setHoverImage(faceImage.isNull() ? QImage()
                                                    : VQX3ToolkitImages::imageNamed(QStringLiteral("bla-call-h")));
}

void VQX3BLADisclosureViewController::openLineAppearancePopup() {
    ++m_popupRequests;
    updateMenuItemsStates();
    m_menu->popup(m_popupButton->mapToGlobal(QPoint(0, m_popupButton->height())));
}

void VQX3BLADisclosureViewController::setTemporaryLineAppearanceGroup(
    const std::shared_ptr<VQX3LineAppearanceGroup>& group) {
    auto manager = m_session->callSessionManager();
    if (!group || !manager) {
        return;
    }
    VQX3Log::info("[%@] Settings line apperance with address '%@' as the temporary one.. { Called from: %@ }",
                  ClassName, group->lineOwnerAddress(), ClassName);
    manager->setAutoRevertToDefaultLineAppearance(true);
    manager->setActiveLineAppearanceGroup(group);
}

void VQX3BLADisclosureViewController::showContactDetailsForOwner(const QString& ownerAddress) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showContactDetailsForContact:"));
    if (auto* details = VQX3BLAOwnerServices::contactDetails()) {
        details->showContactDetails(ownerAddress);
    }
}

void VQX3BLADisclosureViewController::requestContentViewSizeUpdateWithAdditionalSizeUpdate(
    std::function<void()> update) {
    updateContentViewSizeWithAdditionalSizeUpdateBlock(std::move(update), {});
}

QAction* VQX3BLADisclosureViewController::lineAppearanceMenuItem(const QString& title, const QImage& icon,
                                                                 const QImage& alternateIcon, QObject* owner) {
    auto* item = new QWidgetAction(owner);
    item->setText(title);
    if (!icon.isNull()) {
        item->setIcon(QIcon(QPixmap::fromImage(icon)));
    }
    item->setCheckable(true);
    auto* view = new VQX3StatefulIconMenuItemView(title, icon, alternateIcon, m_menuItemViewDelegate);
    item->setDefaultWidget(view);
    // The entry's check mark and enabled look are the item's.
    connect(item, &QAction::toggled, view, &VQX3StatefulIconMenuItemView::setChecked);
    connect(item, &QAction::enabledChanged, view, &VQX3StatefulIconMenuItemView::setEnabled);
    return item;
}

VQX3StatefulIconMenuItemView* VQX3BLADisclosureViewController::menuItemView(QAction* item) {
    auto* widgetItem = qobject_cast<QWidgetAction*>(item);
    return widgetItem ? qobject_cast<VQX3StatefulIconMenuItemView*>(widgetItem->defaultWidget()) : nullptr;
}
