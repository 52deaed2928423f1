/*
 * Drives the settings window, which has a category list on the left and a stack of setting screens
 * on the right. showSettings takes the model to edit, and refreshTableViewsWithSelectedCategoryKey
 * feeds its top-level items to the left list and picks a category. Choosing a category resets the
 * right stack to one screen, opening a row pushes another, and Back pops one. The tables read from
 * m_master and m_right, so a change to either shows up only after reloadData on its table. Edits
 * collect in m_settingsModel, and actions that close the window go through closeSettingsWindow,
 * which also reports to the opener. Asynchronous callbacks hold the controller weakly and do
 * nothing once it is gone.
 */
#include "VQX3ConfigurationViewController.h"

#include "VQX3CellWithCredentials.h"
#include "VQX3ConfigurationCellIdentifiers.h"
#include "VQX3ConfigurationWindow.h"
#include "VQX3SettingsCells.h"
#include "VQX3SettingsHosts.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3UnifiedPortalNotifications.h"
#include "Sources/DeviceUI/VQX3CellWithCheckBox.h"
#include "Sources/DeviceUI/VQX3CellWithVideoDevice.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Names the window over which the sign-out, Accounts and unsaved-changes questions are to appear.
// The factory reset question passes the conference window's identifier instead.
const QString ConfigurationWindowIdentifier = QStringLiteral("VQX3ConfigurationWindowIdentifier");

} // namespace

// The object must already be owned by a shared_ptr when build and observe run, because both call
// weak_from_this, which yields an empty pointer before that. Cell factories are registered before
// the data sources are attached, so a table that asks for a cell finds its identifier known. The
// tables receive raw pointers; m_master and m_right hold the data sources, so they must not be
// replaced without setting the tables' source again.
std::shared_ptr<VQX3ConfigurationViewController> VQX3ConfigurationViewController::create(QWidget* parent) {
    std::shared_ptr<VQX3ConfigurationViewController> controller(new VQX3ConfigurationViewController);
    controller->build(parent);
    controller->observe();
    controller->setupTableViewCell();
    controller->m_master = VQX3ConfigurationMasterSettingDataSource::create(controller);
    controller->m_right = VQX3ConfigurationRightSettingDataSource::create(controller);
    controller->m_leftMenuTableView->setDataSource(controller->m_master.get());
    controller->m_rightMenuTableView->setDataSource(controller->m_right.get());
    return controller;
}

VQX3ConfigurationViewController::~VQX3ConfigurationViewController() = default;

VQX3ConfigurationViewWithSettings* VQX3ConfigurationViewController::configurationViewWithSettings() const {
    return m_header;
}

// Builds the widget tree under the given parent: left table, one-pixel divider, then a column with
// the header row, a line and the right table. The widgets belong to their Qt parents, not to the
// controller, so they go away with the view.
void VQX3ConfigurationViewController::build(QWidget* parent) {
    auto* root = new VQX3ConfigurationView(parent);
    m_view = root;
    m_view->setObjectName(VQX3AutomationConfigurationViewIdentifier);
    auto* columns = new QHBoxLayout(m_view);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    m_leftMenuTableView = new VQX3ConfigurationMenuTableView(m_view);
    m_leftMenuTableView->setObjectName(VQX3AutomationConfigurationLeftMenuTableViewIdentifier);
    m_leftMenuTableView->setAccessibleName(VQX3LocalizedString("VQX3ConfigurationWindow.categories", "Categories"));
    m_leftMenuTableView->setFixedWidth(VQX3FontExtension::scaledLength(190));
    columns->addWidget(m_leftMenuTableView);
    auto* divider = new VQX3LineView(m_view);
    divider->setFixedWidth(1);
    divider->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    columns->addWidget(divider);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    auto* header = new VQX3ConfigurationViewWithSettings(m_view);
    m_header = header;
    header->setObjectName(VQX3AutomationConfigurationViewWithSettingsIdentifier);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 6, 10, 6);
    m_backButton = new VQX3HoverButton(header);
    m_backButton->setObjectName(VQX3AutomationConfigurationBackButtonIdentifier);
    m_backButton->setButtonTitle(VQX3LocalizedString("VQX3Common.Back", "Back"));
    m_backButton->setFocusPolicy(Qt::StrongFocus);
    m_titleLabel = header->configurationTitleLabel();
    m_titleLabel->setObjectName(VQX3AutomationConfigurationTitleLabelIdentifier);
    m_titleLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                         QStringLiteral("VQX3DefaultMediumFontSize")));
    m_doneButton = new VQX3HoverButton(header);
    m_doneButton->setObjectName(VQX3AutomationConfigurationDoneButtonIdentifier);
    m_doneButton->setButtonTitle(VQX3LocalizedString("VQX3Common.Done", "Done"));
    m_doneButton->setFocusPolicy(Qt::StrongFocus);
    // Both header buttons share one colour, and the hover colour is the same blue at 70 percent
    // opacity, so a change of the palette key moves both together.
    const QColor blue = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    QColor hover = blue;
    hover.setAlphaF(0.7);
    for (VQX3HoverButton* button : {m_backButton.data(), m_doneButton.data()}) {
        button->setNormalTitleColor(blue);
        button->setHoverTitleColor(hover);
        button->setMinimumWidth(60);
        button->setMinimumHeight(24);
    }
    headerRow->addWidget(m_backButton);
    // The stretch factor of 1 gives the title all spare width, which keeps Back and Done at the
    // two ends of the row even while Back is hidden.
    headerRow->addWidget(m_titleLabel, 1);
    headerRow->addWidget(m_doneButton);
    right->addWidget(header);
    auto* line = new VQX3LineView(m_view);
    line->setFixedHeight(1);
    line->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    m_lineView = line;
    header->setLineView(line);
    root->setDoneButton(m_doneButton);
    root->setBackButton(m_backButton);
    right->addWidget(line);
    m_rightMenuTableView = new VQX3ConfigurationMenuTableView(m_view);
    m_rightMenuTableView->setObjectName(VQX3AutomationConfigurationRightMenuTableViewIdentifier);
    m_rightMenuTableView->setAccessibleName(VQX3LocalizedString("VQX3ConfigurationWindow.settings", "Settings"));
    right->addWidget(m_rightMenuTableView, 1);
    columns->addLayout(right, 1);
    // Back has nothing to return to until a second screen is on the right stack;
    // showSubSettingsForRow and configurationRightDataSourceDidClickedRow show it again.
    m_backButton->hide();

    // The lambdas capture a weak pointer because a shared one would keep the controller alive for
    // as long as the buttons exist. With m_view as context object, Qt drops the connections when
    // the view is destroyed.
    std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
    QObject::connect(m_doneButton, &QAbstractButton::clicked, m_view, [weak] {
        if (auto self = weak.lock()) {
            self->doneActionButton();
        }
    });
    QObject::connect(m_backButton, &QAbstractButton::clicked, m_view, [weak] {
        if (auto self = weak.lock()) {
            self->backActionButton();
        }
    });
}

// Maps each cell identifier to a factory that makes a new cell on demand. The two tables are
// registered separately, so an identifier used in both, such as VQX3MenuTableCellViewIdentifier,
// has to be listed for each. A new kind of row needs its identifier added here for the table that
// shows it.
void VQX3ConfigurationViewController::setupTableViewCell() {
    using Table = VQX3ConfigurationMenuTableView;
    const auto registerCell = [](Table* table, const QString& identifier, Table::CellFactory factory) {
        table->registerCellWithIdentifier(identifier, std::move(factory));
    };
    registerCell(m_leftMenuTableView, VQX3MenuTableCellViewIdentifier, [] { return new VQX3MenuTableCellView; });
    registerCell(m_leftMenuTableView, VQX3MenuTableButtonCellViewIdentifier,
                 [] { return new VQX3MenuTableButtonCellView; });

    Table* right = m_rightMenuTableView;
    registerCell(right, VQX3MenuTableCellViewIdentifier, [] { return new VQX3MenuTableCellView; });
    registerCell(right, VQX3TextFieldCellIdentifier,
                 [] { return new VQX3CellWithTextField(VQX3CellWithTextField::Kind::Plain); });
    registerCell(right, VQX3SecureTextFieldCellIdentifier,
                 [] { return new VQX3CellWithTextField(VQX3CellWithTextField::Kind::Secure); });
    registerCell(right, VQX3HyperlinkTextFieldCellIdentifier,
                 [] { return new VQX3CellWithTextField(VQX3CellWithTextField::Kind::Hyperlink); });
    // These three identifiers differ for the data source, but all of them are served by the same
    // pop-up cell class.
    for (const QString& identifier :
         {VQX3PopUpButtonCellIdentifier, VQX3PopUpRightButtonCellIdentifier, VQX3CellPresenceFollowerIdentifier}) {
        registerCell(right, identifier, [] { return new VQX3CellWithPopUpButton; });
    }
    registerCell(right, VQX3CellWithTCDeviceIdentifier, [] { return new VQX3CellWithTCDevice; });
    registerCell(right, VQX3CheckBoxCellIdentifier, [] { return new VQX3CellWithCheckBox; });
    registerCell(right, VQX3LabelCellIdentifier, [] { return new VQX3CellWithLabel; });
    registerCell(right, VQX3CredentialsCellIdentifier, [] { return new VQX3CellWithCredentials; });
    for (const QString& identifier : {VQX3AudioDeviceCellIdentifier, VQX3MutedAudioDeviceCellIdentifier}) {
        registerCell(right, identifier, [] { return new VQX3CellWithAudioDevice; });
    }
    registerCell(right, VQX3VideoDeviceCellIdentifier, [] { return new VQX3CellWithVideoDevice; });
    registerCell(right, VQX3CertificateCellIdentifier, [] { return new VQX3CellWithCertificate; });
    registerCell(right, VQX3CellWithTextFieldAndButtonIdentifier, [] { return new VQX3CellWithTextFieldAndButton; });
    registerCell(right, VQX3CellWithSpinnerIdentifier, [] { return new VQX3CellWithSpinner; });
    registerCell(right, VQX3MenuFollowersProviderTableCellViewIdentifier, [] { return new VQX3MenuTableCellView; });
}

// Four notifications about credentials and the portal connection redraw the Accounts category, and
// a newly received configuration redraws Support. Both go through refreshVisibleCategory, so a
// notification for a category that is not selected changes nothing.
void VQX3ConfigurationViewController::observe() {
    std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : {QStringLiteral("VQXLClientDidRequestCredentialNotification"),
                                QStringLiteral("VQXLClientDidAcceptCredentialNotification"),
                                QStringLiteral("VQXLClientDidCancelCredentialNotification"),
                                VQX3UnifiedPortalManagerDidChangeConnectionStatusNotification}) {
        // The returned observer is kept in m_observers for the controller's lifetime, and the
        // callback locks the weak pointer first, so a notification that comes too late is ignored.
        m_observers.push_back(center.addObserver(name, [weak](const Notification&) {
            if (auto self = weak.lock()) {
                self->refreshVisibleCategory(QStringLiteral("accountsCategoryTitleKey"));
            }
        }));
    }
    m_observers.push_back(
        center.addObserver(QStringLiteral("VQXLClientReceivedNewConfiguration"), [weak](const Notification&) {
            if (auto self = weak.lock()) {
                self->refreshVisibleCategory(QStringLiteral("supportCategoryTitleKey"));
            }
        }));
}

void VQX3ConfigurationViewController::setTitle(const QString& title) {
    if (m_header) {
        m_header->setTitle(title);
    }
}

// Wraps the handler so that it runs only while the controller still exists, and accepts an empty
// handler. Callers read the index as the position in the buttons list, so reordering the buttons
// means changing the handler too.
void VQX3ConfigurationViewController::showAlert(const QString& title, const QString& message,
                                                const QStringList& buttons, const QString& window,
                                                std::function<void(int)> handler) {
    VQX3SettingsAlert alert;
    alert.title = title;
    alert.message = message;
    alert.buttons = buttons;
    alert.preferredWindowIdentifier = window;
    std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
    VQX3SettingsHosts::alerts().showAlert(alert, [weak, handler = std::move(handler)](int index) {
        // This lock is only a check: the temporary shared pointer is released before the handler
        // is called. A handler that uses the controller must therefore take its own lock, as those
        // in this class do.
        if (weak.lock() && handler) {
            handler(index);
        }
    });
}

// --- Showing

void VQX3ConfigurationViewController::showSettings(const std::shared_ptr<VQX3SettingsModel>& model,
                                                   const QString& categoryKey, const QString& subcategoryKey,
                                                   CompletionHandler handler, bool keepHandler) {
    // The steps below depend on their order: the marks are cleared and the Outlook item is filled
    // in before the baseline is taken, and the model is complete before the tables are refreshed.
    m_settingsModel = model;
    // The window edits a private copy: only what the user changes in it counts as
    // changed, not the marks the client's own data carried when it was copied.
    if (m_settingsModel && m_settingsModel->vqxlSettingsModel()) {
        m_settingsModel->vqxlSettingsModel()->clearUpdatedFlags();
    }
    // Runs before the baseline is taken, because it writes into the local settings. Done later,
    // the value set here could count as a change by the user and bring up the question about
    // unsaved changes.
    setupOutlookAddOnConfiguration();
    // A snapshot of the local settings as they were on opening; hasUnsavedChanges compares against
    // it. Without a model or local settings it is an empty map.
    m_localBaseline = m_settingsModel && m_settingsModel->localSettingsModel()
                          ? m_settingsModel->localSettingsModel()->toDictionary()
                          : QVariantMap();
    // A handler that is passed in always replaces the old one. An empty one clears the old handler
    // when keepHandler is false and leaves it in place when keepHandler is true, which lets a
    // reload keep the opener's callback.
    if (!keepHandler || handler) {
        m_completionHandler = std::move(handler);
    }
    m_right->resetClientIdentitySelection();
    refreshTableViewsWithSelectedCategoryKey(categoryKey, subcategoryKey);
    VQX3SettingsHosts::devices().clearTempDevicesSettings();
}

// Derives the Outlook add-on item from two values in the library data: it is locked unless EWS is
// enabled, and its value follows enableOutlookAddon. The two are independent, so with ewsEnabled
// false and enableOutlookAddon true the item is locked but still switched on. Without either half
// of the model, or without the item, nothing is changed.
void VQX3ConfigurationViewController::setupOutlookAddOnConfiguration() {
    if (!m_settingsModel || !m_settingsModel->localSettingsModel() || !m_settingsModel->vqxlSettingsModel()) {
        return;
    }
    const auto addon = m_settingsModel->localSettingsModel()->outlookAddon();
    if (!addon) {
        return;
    }
    const auto data = m_settingsModel->vqxlSettingsModel();
    addon->setLocked(!data->valueForKeyPath(QStringLiteral("ewsConfiguration.ewsEnabled")).toBool());
    addon->setValue(
        data->valueForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.enableOutlookAddon")).toBool());
}

// Reloads the left list from the view model and shows a category, looked up by title key and not
// by the translated title. An empty or unknown key keeps the row selected before, or row 0 if
// there was none. An unknown subcategory key stops at the category's own screen. Screens opened
// below the category are dropped, because showMasterSettingsForRow rebuilds the stack.
void VQX3ConfigurationViewController::refreshTableViewsWithSelectedCategoryKey(const QString& categoryKey,
                                                                               const QString& subcategoryKey) {
    const auto top = m_settingsModel && m_settingsModel->viewModel()
                         ? m_settingsModel->viewModel()->subItems()
                         : QList<std::shared_ptr<VQX3XSDConfigurationItem>>();
    // Set before anything is shown, since showMasterSettingsForRow reads its rows from m_master
    // and not from the local list.
    m_master->setSettings(top);
    int category = -1;
    int subcategory = -1;
    if (!categoryKey.isEmpty()) {
        VQX3Log::info("[%@] looking for key '%@' in top level categories.", ClassName, categoryKey);
        for (int i = 0; i < top.size(); ++i) {
            if (top[i]->titleKey() == categoryKey) {
                category = i;
                VQX3Log::info("[%@] key found at index '%lu'.", ClassName, static_cast<qulonglong>(i));
                break;
            }
        }
        if (category >= 0 && !subcategoryKey.isEmpty()) {
            const auto& subs = top[category]->subItems();
            for (int i = 0; i < subs.size(); ++i) {
                if (subs[i]->titleKey() == subcategoryKey) {
                    subcategory = i;
                    break;
                }
            }
        }
    }
    // Read before reloadData, so the choice does not depend on what the reload does to the
    // selection. If the new list is shorter and the row no longer exists, showMasterSettingsForRow
    // empties the right side.
    const int remembered = m_leftMenuTableView->selectedRow() >= 0 ? m_leftMenuTableView->selectedRow() : 0;
    m_leftMenuTableView->reloadData();
    if (category < 0) {
        showMasterSettingsForRow(remembered);
    } else {
        showMasterSettingsForRow(category);
        // The subcategory can be opened only after its category is on the stack, because
        // showSubSettingsForRow takes its index relative to the last screen. For category 2 and
        // subcategory 1 the stack ends as top[2], then the second sub-item of top[2].
        if (subcategory >= 0) {
            showSubSettingsForRow(subcategory);
        }
    }
}

// Starts the right stack afresh with a single screen for the given category. A row outside the
// list, which includes any row of an empty list, leaves the right side empty instead.
void VQX3ConfigurationViewController::showMasterSettingsForRow(int row) {
    const auto top = m_master->settings();
    if (row < 0 || row >= top.size()) {
        m_right->removeAllSettingsScreenConfigurationItems();
        m_rightMenuTableView->reloadData();
        m_backButton->hide();
        return;
    }
    m_leftMenuTableView->selectRow(row);
    m_rightMenuTableView->deselectAll();
    setTitle(top[row]->title());
    // The stack is cleared before the push, so exactly one screen remains and Back can be hidden
    // whatever depth was open before.
    m_right->removeAllSettingsScreenConfigurationItems();
    m_right->addSettingsScreenConfigurationItem(top[row]);
    m_rightMenuTableView->reloadData();
    m_backButton->hide();
}

// Pushes a sub-item of the current screen. The row is an index into that screen's sub-items, not a
// table row; the two differ below an expanded list, so clicks arrive through
// configurationRightDataSourceDidClickedRow.
void VQX3ConfigurationViewController::showSubSettingsForRow(int row) {
    const auto screen = m_right->lastSettingsScreenConfigurationItem();
    if (!screen || row < 0 || row >= screen->subItems().size()) {
        return;
    }
    const auto item = screen->subItems()[row];
    // Items that carry certificate information get one fixed heading in place of their own title.
    setTitle(item->certificateInfo()
                 ? VQX3LocalizedString("VQX3ConfigurationViewController.securityCertificate", "Security Certificate")
                 : item->title());
    m_right->addSettingsScreenConfigurationItem(item);
    m_rightMenuTableView->reloadData();
    m_backButton->show();
    // The button appears without the hover look, whatever state it was in when last hidden.
    m_backButton->setHover(false);
}

void VQX3ConfigurationViewController::configurationRightDataSourceDidClickedRow(int row) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("configurationRightDataSourceDidClickedRow:"));
    // The clicked row's own item decides, also below an expanded list, where table rows
    // and the screen's sub-items no longer line up.
    const auto item = m_right->configItemForRow(row);
    const auto screen = m_right->lastSettingsScreenConfigurationItem();
    if (!item || !screen) {
        return;
    }
    // Looks for this very item object among the direct sub-items. Suppose the first of two
    // sub-items is expanded into two rows: a click on table row 3 yields the second sub-item,
    // found here at position 1. A row inside the expanded part is not a direct sub-item and gives
    // -1.
    const qsizetype position = screen->subItems().indexOf(item);
    if (position >= 0) {
        showSubSettingsForRow(int(position));
        return;
    }
    // Nested items are pushed straight onto the stack under their own title, since they have no
    // index that showSubSettingsForRow could use.
    setTitle(item->title());
    m_right->addSettingsScreenConfigurationItem(item);
    m_rightMenuTableView->reloadData();
    m_backButton->show();
}

void VQX3ConfigurationViewController::configurationRightDataSourceDidToggleSection() {
    // The click that toggled runs inside a cell of this table: rebuild on the next turn.
    QPointer<VQX3ConfigurationMenuTableView> table = m_rightMenuTableView;
    dispatchMain([table] {
        if (table) {
            table->reloadData();
        }
    });
}

// Pops one screen and restores the heading of the one below it. Devices are released first,
// because the screen being left may have been showing the camera.
void VQX3ConfigurationViewController::backActionButton() {
    releaseDevices();
    m_right->removeLastSettingsScreenConfigurationItem();
    m_rightMenuTableView->reloadData();
    // Counted after the removal: going from 3 screens to 2 keeps Back visible, going from 2 to 1
    // hides it.
    if (m_right->settingsScreenConfigurationItemsCount() < 2) {
        m_backButton->hide();
    }
    const int selected = m_leftMenuTableView->selectedRow();
    if (selected >= 0 && selected < m_master->settings().size()) {
        if (const auto top = m_right->lastSettingsScreenConfigurationItem()) {
            setTitle(top->title());
        }
    }
    VQX3SettingsHosts::devices().clearTempDevicesSettings();
}

// Stops the video capturer only while calls permit a camera preview in the settings. Otherwise the
// capturer is left untouched. Called wherever the current screen is left through Back or the left
// list.
void VQX3ConfigurationViewController::releaseDevices() {
    if (VQX3SettingsHosts::calls().allowsSettingsCameraPreview()) {
        VQX3SettingsHosts::devices().stopVideoCapturer();
    }
}

// Recognises the screen by its displayed title, not by a title key, so the text looked up here has
// to match the one used for the item's title. Both tables are reloaded in any case, also when no
// screen is left.
void VQX3ConfigurationViewController::updateActiveRecordingState() {
    const auto top = m_right->lastSettingsScreenConfigurationItem();
    // Leaves the Audio/Video screen only when there is a screen to go back to.
    if (top &&
        top->title() == VQX3LocalizedString("VQX3ConfigurationUtils.audioVideoCategoryTitleKey", "Audio/Video") &&
        m_right->settingsScreenConfigurationItemsCount() >= 2) {
        backActionButton();
    }
    m_rightMenuTableView->reloadData();
    m_leftMenuTableView->reloadData();
}

// Redraws a category after a notification, provided it is the one selected on the left. The model
// is not replaced, so edits already stored in it survive, but a deeper screen is closed and the
// user is back at the category itself.
void VQX3ConfigurationViewController::refreshVisibleCategory(const QString& key) {
    const int selected = m_leftMenuTableView->selectedRow();
    const auto top = m_master->settings();
    if (selected < 0 || selected >= top.size() || top[selected]->titleKey() != key) {
        return;
    }
    VQX3Log::info("[%@] Refreshing %@ screen!. { Called from: %@ }", ClassName, key, QStringLiteral("notification"));
    // The empty key makes the refresh fall back to the selected row, which the check above has
    // just matched to the wanted category.
    refreshTableViewsWithSelectedCategoryKey(QString());
}

// Grafts the presence part of a freshly built model onto the one being edited, so the user's edits
// elsewhere are kept. Three things move over: the presence section of the library data, the
// providers of the follower lists, and the presence item in the view model. The first two are
// taken over even if the item is then not found in one of the models.
void VQX3ConfigurationViewController::updatePresenceSettings(const std::shared_ptr<VQX3SettingsModel>& fresh) {
    if (!fresh || !m_settingsModel || !fresh->viewModel() || !m_settingsModel->viewModel()) {
        return;
    }
    // The edited data takes the fresh presence settings, which the fresh presence rows edit.
    const auto data = m_settingsModel->vqxlSettingsModel();
    if (const auto section = fresh->vqxlSettingsModel() ? fresh->vqxlSettingsModel()->presenceConfiguration() : nullptr;
        data && section) {
        data->setSection(section->key(), section);
    }
    const auto local = m_settingsModel->localSettingsModel();
    if (const auto freshLocal = fresh->localSettingsModel(); local && freshLocal) {
        for (const QString& key :
             {VQX3ConfigFollowersProvider::FollowingMeConfigKey, VQX3ConfigFollowersProvider::BlockedByMeConfigKey,
              VQX3ConfigFollowersProvider::PendingByMeConfigKey}) {
            // A list for which the fresh model has no provider keeps the provider it had.
            if (const auto provider = freshLocal->subitemsProvider(key)) {
                local->setSubitemsProvider(key, provider);
            }
        }
    }
    const auto services = VQX3ConfigurationUtils::configItemWithTitle(QStringLiteral("servicesCategoryTitleKey"),
                                                                      fresh->viewModel()->subItems());
    const auto presence = services ? VQX3ConfigurationUtils::configItemWithTitle(
                                         QStringLiteral("presenceCategoryTitleKey"), services->subItems())
                                   : nullptr;
    const auto oldServices = VQX3ConfigurationUtils::configItemWithTitle(QStringLiteral("servicesCategoryTitleKey"),
                                                                         m_settingsModel->viewModel()->subItems());
    const auto oldPresence = oldServices ? VQX3ConfigurationUtils::configItemWithTitle(
                                               QStringLiteral("presenceCategoryTitleKey"), oldServices->subItems())
                                         : nullptr;
    if (!presence || !oldPresence) {
        return;
    }
    // The list is copied, changed and set back, so the new presence item takes the old one's
    // position among the services and the other services keep their item objects.
    auto subs = oldServices->subItems();
    subs[subs.indexOf(oldPresence)] = presence;
    oldServices->setSubItems(subs);
    // The left and the right data source each hold items of their own, so both must be given the
    // changed list; otherwise screens already on the stack could go on showing the old presence
    // item.
    m_master->setSettings(m_settingsModel->viewModel()->subItems());
    m_right->refreshPresenceSettingItemsWithNewItems(m_settingsModel->viewModel()->subItems());
    const auto top = m_right->lastSettingsScreenConfigurationItem();
    // An open presence screen was built from the replaced item, so the stack is rebuilt as
    // Services, then Presence. On any other screen a reload is enough and the user stays where
    // they are.
    if (top && top->titleKey() == QLatin1String("presenceCategoryTitleKey")) {
        refreshTableViewsWithSelectedCategoryKey(QStringLiteral("servicesCategoryTitleKey"),
                                                 QStringLiteral("presenceCategoryTitleKey"));
    } else {
        m_rightMenuTableView->reloadData();
    }
}

// --- Left list and the unified-login prompt

bool VQX3ConfigurationViewController::unifiedSettingsChanged() const {
    const auto edited = m_settingsModel ? m_settingsModel->vqxlSettingsModel() : nullptr;
    const auto client = VQX3SettingsHosts::configuration().client();
    const auto current =
        client && client->configurationManager() ? client->configurationManager()->configurationData() : nullptr;
    if (!edited || !current) {
        return false;
    }
    if (edited->valueForKeyPath(QStringLiteral("unifiedLoginConfiguration.ssoEnabled")).toBool() !=
        current->valueForKeyPath(QStringLiteral("unifiedLoginConfiguration.ssoEnabled")).toBool()) {
        return true;
    }
    // The per-service settings are compared as integers because they can hold more than on and
    // off: 1 against 2 is a change, though both would be true as booleans.
    for (const char* path : {"sipConfiguration.sipSso", "qibConfiguration.esmSso", "ldapConfiguration.dirSso",
                             "vornuKexcoreConfiguration.vyrSso", "conferenceConfiguration.unifiedPortalSso"}) {
        const QString key = QString::fromLatin1(path);
        if (edited->valueForKeyPath(key).toLongLong() != current->valueForKeyPath(key).toLongLong()) {
            return true;
        }
    }
    return false;
}

// Shows the clicked category at once, except when Accounts is chosen while unified login settings
// have unsaved differences. The user must then decide first, and the category changes only from
// the alert's handler.
void VQX3ConfigurationViewController::configurationMasterDataSourceDidClickedRow(int row) {
    const auto top = m_master->settings();
    if (row < 0 || row >= top.size()) {
        return;
    }
    const auto client = VQX3SettingsHosts::configuration().client();
    // A missing client counts as Initial, so the question is skipped. In the Initial and
    // Configuring states the user can go to Accounts without being asked to sign out.
    const VQXLClientState state = client ? client->state() : VQXLClientState::Initial;
    if (state != VQXLClientState::Initial && state != VQXLClientState::Configuring &&
        top[row]->titleKey() == QLatin1String("accountsCategoryTitleKey") && unifiedSettingsChanged()) {
        VQX3Log::info("[%@] unified settings changed and user wants to access Accounts. Showing dialog...", ClassName);
        std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
        showAlert(QString(),
                  VQX3LocalizedString("VQX3ConfigurationViewController.accountsRelogin",
                                      "We need to sign you out to apply your changes."),
                  {VQX3LocalizedString("VQX3ConfigurationViewController.applyChanges", "Apply Changes"),
                   VQX3LocalizedString("VQX3ConfigurationViewController.continueEditing", "Continue Editing"),
                   VQX3LocalizedString("VQX3ConfigurationViewController.undoChanges", "Undo Changes")},
                  ConfigurationWindowIdentifier, [weak, row](int index) {
                      auto self = weak.lock();
                      if (!self) {
                          return;
                      }
                      if (index == 0) {
                          VQX3Log::info("[%@] unified settings changed and user wants to access Accounts. User chose "
                                        "to relogin.",
                                        ClassName);
                          // Saved before the sign-in is restarted, so that the new session can
                          // start from the changed settings.
                          self->saveSettings();
                          VQX3SettingsHosts::application().relogin();
                      } else if (index == 1) {
                          // Continue Editing changes nothing: the screen shown before stays open
                          // with its edits.
                          VQX3Log::info("[%@] unified settings changed and user wants to access Accounts. User chose "
                                        "to cancel opening Accounts.",
                                        ClassName);
                      } else {
                          // Every index other than 0 and 1 takes this branch, not just that of the
                          // Undo Changes button.
                          VQX3Log::info("[%@] unified settings changed and user wants to access Accounts. User chose "
                                        "to revert unified settings changes.",
                                        ClassName);
                          if (self->m_settingsModel) {
                              self->m_settingsModel->restoreUnifiedConfigurationToDefaults();
                          }
                          // With the unified settings put back there is no reason left to ask, so
                          // the original click is completed here with the captured row.
                          self->releaseDevices();
                          self->showMasterSettingsForRow(row);
                      }
                  });
        return;
    }
    releaseDevices();
    showMasterSettingsForRow(row);
}

// --- Window actions

void VQX3ConfigurationViewController::performFactoryReset() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("performFactoryReset"));
    std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
    // Asked over a conference window when one is shown, else the main window.
    showAlert(QString(),
              VQX3LocalizedString("VQX3ConfigurationRightSettingDataSource.title.clearConfiguration",
                                  "Reset application to the same state as a new install?"),
              {VQX3LocalizedString("VQX3ConfigurationRightSettingDataSource.button.reset", "Reset"),
               VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
              VQX3ConferenceWindowIdentifier, [weak](int index) {
                  auto self = weak.lock();
                  if (!self || index != 0) {
                      return;
                  }
                  // The strong pointer taken above keeps the controller alive through the close,
                  // even if the opener lets go of it in its callback. Closing first means the
                  // opener receives the edited data before the configuration is reset.
                  self->closeSettingsWindow();
                  VQX3SettingsHosts::configuration().resetConfiguration();
              });
}

// Closes the window, records how the configuration was started, then starts it, after a sign-out
// if the client was signed in. No member is used once the window is closed, and the sign-out
// callback captures only the method, so the later steps do not need the controller.
void VQX3ConfigurationViewController::reconfigure(int method, bool signedIn) {
    closeSettingsWindow();
    if (auto flags = VQX3SettingsHosts::configuration().signInFlags()) {
        flags->setReconfiguring(true);
        flags->setConfigurationCancellable(true);
        // Remembers whether there was a session to return to, in case the user cancels the
        // configuration.
        flags->setLoginAfterCancelledConfiguration(signedIn);
        if (signedIn) {
            // Cleared before the sign-out below is requested, so the flag is already off when the
            // sign-out completes and the interactive configuration starts.
            flags->setAutoRelogin(false);
        }
    }
    if (!signedIn) {
        VQX3SettingsHosts::application().startInteractiveConfiguration(method);
        return;
    }
    VQX3SettingsHosts::application().logoutWithCompletionHandler(
        [method] { VQX3SettingsHosts::application().startInteractiveConfiguration(method); });
}

// Decides how much to ask before configuring anew. Without a signed-in client it starts directly;
// with calls that a sign-out would end it asks first; otherwise it signs out without a question.
void VQX3ConfigurationViewController::startClientReconfigurationWithMethod(int method) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("startClientReconfigurationWithMethod:"));
    const auto client = VQX3SettingsHosts::configuration().client();
    // Only the SignedIn state counts. A client in any other state is handled like a missing one
    // and no sign-out is requested.
    const bool signedIn = client && client->state() == VQXLClientState::SignedIn;
    if (!signedIn) {
        reconfigure(method, false);
        return;
    }
    // With shared control enabled the question is skipped and endAllCalls is not called, even if
    // such calls exist.
    if (VQX3SettingsHosts::calls().logoutAffectingCallsExist() &&
        !VQX3SettingsHosts::calls().isSharedControlEnabled()) {
        std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
        showAlert(
            VQX3LocalizedString("VQX3ConfigurationViewController.logoutRequired", "Logout required"),
            VQX3LocalizedString("VQX3PresenceView.logoutCallAlertMessage", "All active calls will be disconnected"),
            {VQX3LocalizedString("VQX3ConfigurationViewController.configureAlertButton", "Configure"),
             VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
            ConfigurationWindowIdentifier, [weak, method](int index) {
                auto self = weak.lock();
                if (!self || index != 0) {
                    return;
                }
                // Calls are ended before reconfigure requests the sign-out, so the sign-out does
                // not start with them still running.
                VQX3SettingsHosts::calls().endAllCalls();
                self->reconfigure(method, true);
            });
        return;
    }
    reconfigure(method, true);
}

void VQX3ConfigurationViewController::didClickConnectButton() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("didClickConnectButton"));
    // The save has to come first: closeSettingsWindow neither saves nor asks, and the factory
    // reloads the current configuration right after it.
    saveSettings();
    closeSettingsWindow();
    if (auto factory = VQX3SettingsHosts::configuration().configFactory()) {
        factory->reloadCurrentConfig();
    }
    // Sign out and in again: the automatic sign-in is set only once the sign-out is
    // confirmed, so declining it leaves no sign-in pending for a later sign-out.
    VQX3SettingsHosts::application().relogin();
}

void VQX3ConfigurationViewController::showInApplicationTutorial() {
    VQX3SettingsHosts::mainWindow().showInApplicationTutorial();
}

// Closes the window on the program's own initiative: the opener's handler runs first, then the
// window is closed without the question about unsaved changes. Callers that want the edits kept
// must save beforehand.
void VQX3ConfigurationViewController::closeSettingsWindow() {
    // The opener gets the edited library data whether or not the edits were saved.
    if (auto handler = std::exchange(m_completionHandler, {})) {
        handler(VQX3ConfigurationWindowResult::ClosedItself,
                m_settingsModel ? m_settingsModel->vqxlSettingsModel() : nullptr);
    }
    if (m_view && m_view->window()) {
        // While the flag is set, askBeforeClosing lets the close through. The former value is
        // restored rather than false, so in a nested close the inner call puts back true and the
        // outer one remains marked; only the outermost puts back false.
        const bool was = std::exchange(m_closingItself, true);
        m_view->window()->close();
        m_closingItself = was;
    }
}

// The library data reports changes through its own updated mark, cleared in showSettings, while
// local settings are compared by content with the baseline. A local option switched on and off
// again therefore does not count as a change.
bool VQX3ConfigurationViewController::hasUnsavedChanges() const {
    if (!m_settingsModel) {
        return false;
    }
    const auto data = m_settingsModel->vqxlSettingsModel();
    const auto local = m_settingsModel->localSettingsModel();
    return (data && data->updated()) || (local && local->toDictionary() != m_localBaseline);
}

// Returns true when the question was put to the user, so the pending close must not go ahead; the
// handler closes the window itself if needed. False means nothing has to be asked, either because
// the program is closing the window or because nothing was changed.
bool VQX3ConfigurationViewController::askBeforeClosing() {
    if (m_closingItself || !hasUnsavedChanges()) {
        return false;
    }
    VQX3Log::info("[%@] The settings window is closed with unsaved changes: asking whether to save them.", ClassName);
    std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
    showAlert(VQX3LocalizedString("VQX3ConfigurationViewController.unsavedChanges.title",
                                  "Save the changes you made in the settings?"),
              VQX3LocalizedString("VQX3ConfigurationViewController.unsavedChanges.message",
                                  "If you close without saving, your changes are lost."),
              {VQX3LocalizedString("VQX3ConfigurationViewController.unsavedChanges.save", "Save"),
               VQX3LocalizedString("VQX3ConfigurationViewController.unsavedChanges.discard", "Don't Save"),
               VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
              ConfigurationWindowIdentifier, [weak](int index) {
                  auto self = weak.lock();
                  if (!self) {
                      return;
                  }
                  // Only the first two buttons act. Cancel falls through both tests, so the window
                  // stays open with the edits intact.
                  if (index == 0) {
                      // Saved as Done saves: a change that needs a new sign-in still asks first.
                      self->doneActionButton();
                  } else if (index == 1) {
                      VQX3Log::info("[%@] The user closed the settings without saving.", ClassName);
                      if (self->m_view && self->m_view->window()) {
                          // The edits are still unsaved at this point, so without the flag this
                          // close would bring up the same question again. Unlike
                          // closeSettingsWindow, this path does not call the completion handler
                          // itself.
                          const bool was = std::exchange(self->m_closingItself, true);
                          self->m_view->window()->close();
                          self->m_closingItself = was;
                      }
                  }
              });
    return true;
}
