/*
 * Drives the messaging window of a signed-in user with clicks, key presses, drags and clipboard
 * contents, and checks what its pane, menus and history list show afterwards. The fixture signs
 * alice in to a simulated server and builds a manager over her service. Opening a conversation
 * through that manager makes the host create the window, so helpers that look up controls need an
 * open conversation first. Results are read back from widgets, the conversation object or the
 * server, often by polling, because many of them arrive through the event loop. The tests outside
 * the fixture check menu entries, row rectangles and pictures without a window.
 */
#include "MenuTesting.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Messaging/VQX3MessagingMenuController.h"
#include "MessagingTestEnvironment.h"
#include "Sources/Messaging/VQX3ChatInputContainer.h"
#include "Sources/Messaging/VQX3ChatInputContainerAttachmentView.h"
#include "Sources/Messaging/VQX3ConversationListViewController.h"
#include "Sources/Messaging/VQX3ConversationViewController.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Messaging/VQX3MessagingFileStore.h"
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"
#include "Sources/Messaging/VQX3MessagingParticipant.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBSendMessageErrorMenuController.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "Sources/Messaging/VQX3Tap2CallContextMenuController.h"
#include "Sources/Messaging/VQX3Tap2CallMainController.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QAccessible>
#include <QTest>
#include <QToolButton>

// Its own namespace: the suite's files are compiled together.
namespace ConversationPaneTesting {
using TestSupport::runUntil;
using Pane = VQX3ConversationViewController;

namespace {
const QString alice = QStringLiteral("alice@demo.lorimel.test");
// Tests fill in the server-side details of gina and hank as they need them, and TearDown empties
// them again. A test that needs a name, a number or a picture therefore sets it before it opens
// the conversation.
const QString gina = QStringLiteral("gina@pane.lorimel.test");
const QString hank = QStringLiteral("hank@pane.lorimel.test");

// One messaging window, made on the first request, as the layer above does it.
class PaneWindowHost : public VQX3ConversationsWindowManaging {
public:
    // Only the first call builds a controller. Later calls ignore the manager they are given and
    // just show the existing window, so one host serves one manager.
    void showConversationsWindowForMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager) override {
        if (!controller) {
            // The window gets a default session of its own, not the fixture's, but it shares the
            // host's environment object. A test can therefore swap a hook in the environment while
            // the window is already open.
            controller = VQX3QIBWindowController::create(
                manager, std::make_shared<TestSupport::DefaultContainerSession>(), environment);
        }
        controller->showWindow();
    }
    // Null until the first conversation has been opened.
    std::shared_ptr<VQX3ConversationsWindowControlling> conversationsWindowController() const override {
        return controller;
    }
    // Does nothing, so a close request that comes through the host leaves the controller in place
    // and its widgets can still be looked up.
    void closeConversationsWindow() override {}
    // With no window yet there is nothing that could be capturing, so the null check answers
    // false.
    bool isMediaCaptureActive() const override { return controller && controller->isMediaCaptureActive(); }
    void stopRecording() override {}
    bool isRecordingWindowVisible() const override { return controller && controller->isRecordingWindowVisible(); }
    void closeRecordingWindow() override {
        if (controller) {
            controller->closeRecordingWindow();
        }
    }
    std::shared_ptr<VQX3QIBWindowController> controller;
    // Made together with the host and before any window, so SetUp can install its hooks before the
    // controller first sees them.
    const std::shared_ptr<PaneTestEnvironment> environment = std::make_shared<PaneTestEnvironment>();
};

// Opening for writing only also truncates, so a second call with the same name replaces the old
// contents. The file is closed when the function returns, which puts the data on disk before the
// caller uses the path.
QString writeFile(const QString& name, const QByteArray& data) {
    const QString path = TestSupport::homeDirectory() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

// A contact with one e-mail address (none for an empty address).
std::shared_ptr<VQX3Contact> contactWith(const QString& mail, const QString& firstName,
                                         std::shared_ptr<const VQX3ContactsMessaging> messaging = {}) {
    KXContactData data;
    // The id is derived from the first name, so "Carol" becomes "pane-Carol". Two contacts with
    // the same first name would share an id.
    data.contactId = QStringLiteral("pane-") + firstName;
    data.firstName = firstName;
    // With an empty address the list stays empty, which gives the drop test a contact that cannot
    // be added to a conversation.
    if (!mail.isEmpty()) {
        data.emailAddresses.append({mail, KXContactEmailAddressType::Work, true});
    }
    return VQX3Contact::create(KXContact::create(data), false, std::move(messaging));
}

// Writes a real, decodable picture, which a thumbnail needs. QImage picks the format from the
// suffix of the name, so the name must end in one that Qt can write, such as "pier.png".
QString writePicture(const QString& name) {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString path = TestSupport::homeDirectory() + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path));
    return path;
}
} // namespace

// Holds the state of one test. GoogleTest builds a new object for each test, so the host, the
// manager and nextChoice start empty every time, while the server belongs to a shared deployment
// and outlives the fixture.
class ConversationPaneTest : public testing::Test {
protected:
    // The order matters: the host and its hooks exist before the manager, which receives the host,
    // and the service is started before the manager is built over it.
    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        // The delay makes the server answer after the request has returned, so tests wait with
        // runUntil instead of checking straight after a call.
        server().setReplyDelay(0.05);
        host = std::make_shared<PaneWindowHost>();
        // Names a microphone that matches no real device, so opening the recording sheet does not
        // depend on the machine running the test. The hook is static and captures nothing, so it
        // may stay installed after the fixture is gone.
        VQX3QIBRecordingViewController::setDeviceProvider([] {
            return VQX3QIBRecordingViewController::Devices{QStringLiteral("no-such-microphone"), {}};
        });
        // Answers at once, inside the call, where a real dialog would answer later. The choice is
        // complete when the click on the menu entry returns, and nextChoice is read at that
        // moment, not when the hook is installed.
        host->environment->fileChooser = [this](QWidget*, std::function<void(const QString&)> chosen) {
            chosen(nextChoice);
        };
        host->environment->availability = [] { return Pane::CallAvailability{true, true, true}; };
        service = std::make_shared<KXMessagingService>(alice);
        service->start();
        manager = VQX3QIBMessagingManager::create(service, session, host);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // loaded manager.
        ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    }

    // Alerts belong to a handler shared by the whole process and are closed first, because later
    // tests count the open ones. The events run after the host is let go so that work still queued
    // for the window is dealt with before the next test.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        host.reset();
        TestSupport::processEvents();
        server().setParticipantDetails(gina, {});
        server().setParticipantDetails(hank, {});
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }

    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }

    // The first address creates the conversation, and alice and the remaining addresses are
    // invited. For {gina, hank}, gina is the creator and {alice, hank} are the invited. The list
    // must not be empty. The checks are EXPECTs because a fatal assertion cannot be used in a
    // function that returns a value.
    std::shared_ptr<VQX3MessagingConversation> openConversationWith(const QStringList& others) {
        QString id;
        EXPECT_EQ(server().createConversation(others.first(), QStringList{alice} + others.mid(1), {}, 0, &id), 0);
        EXPECT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
        auto conversation = manager->conversationWithId(id);
        // The null check comes first, so a conversation that never appeared fails here without the
        // wait dereferencing it.
        EXPECT_TRUE(conversation && runUntil([&] { return conversation->downloaded(); }));
        manager->openConversationWindowForConversation(conversation);
        // The conversation just opened is the selected one of the single window, so pane() and
        // child() now speak about it. Conversations opened earlier stay open as tabs.
        EXPECT_TRUE(host->controller && host->controller->messagingConversation() == conversation);
        return conversation;
    }

    // Needs an open window; before the first conversation is opened the controller is null.
    std::shared_ptr<Pane> pane() const { return host->controller->conversationViewController(); }
    template <typename T>
    T* child(const QString& name) const {
        // Searches the whole widget tree by object name and finds hidden controls too. The result
        // is null when no widget has the name or when the one that has it is of another type.
        return host->controller->window()->findChild<T*>(name);
    }
    // The waiting file's name, as the thumbnail tells it.
    QString attachmentName() const {
        return pane()->chatInputContainer()->attachmentImageView()->accessibleDescription();
    }
    QLabel* status() const { return child<QLabel>(Pane::AttachmentStatusIdentifier); }
    QAbstractButton* send() const { return child<QAbstractButton>(Pane::SendButtonIdentifier); }
    VQX3HoverWithMenuButton* attach() const { return child<VQX3HoverWithMenuButton>(Pane::AttachButtonIdentifier); }
    // Presses the attachment button: the window's attachment menu, or none when the press
    // closed it.
    VQX3MenuWindow* pressAttach() const {
        // The press is a toggle: it opens a closed menu and closes an open one.
        QTest::mouseClick(attach(), Qt::LeftButton);
        VQX3MenuWindow* menu = host->controller->messagingMenu()->attachmentSelectionMenuWindow();
        // The menu's window can outlive its closing, so a pointer alone does not mean the menu is
        // open; visibility decides.
        return menu && menu->isVisible() ? menu : nullptr;
    }
    // Chooses an entry of the attachment menu, as a click on it does.
    void chooseAttachmentEntry(const QString& identifier) const {
        // The menu must be closed beforehand, otherwise this press closes it and the assertion
        // fails. A fatal assertion here only leaves the helper, and the calling test goes on, so
        // callers check the effect themselves.
        VQX3MenuWindow* menu = pressAttach();
        ASSERT_TRUE(menu);
        auto entry = MenuTesting::entry(menu, identifier);
        ASSERT_TRUE(entry) << identifier.toStdString();
        ASSERT_TRUE(entry->enabled()) << identifier.toStdString();
        MenuTesting::choose(menu, identifier);
    }
    // A right click on the tab of the row: the tab's menu, while it shows.
    VQX3MenuWindow* rightClickTab(int row) const {
        // The event goes to the viewport because the rows are drawn there and visualRect gives
        // viewport coordinates. sendEvent delivers it before returning, so the menu can be checked
        // at once. The row must exist, since an invalid index has an empty rectangle.
        QListView* table = host->controller->tabList();
        const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &click);
        VQX3MenuWindow* menu = host->controller->messagingMenu()->rightClickMenuWindow();
        return menu && menu->isVisible() ? menu : nullptr;
    }
    // False as well when the window itself is hidden, because a widget is visible only if its
    // parents are.
    bool showsAttachment() const { return child<QWidget>(Pane::AttachmentViewIdentifier)->isVisible(); }

    // The path that the file chooser hook hands back. It has to be set before the "Attach File"
    // entry is chosen.
    QString nextChoice;
    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<PaneWindowHost> host;
    std::shared_ptr<KXMessagingService> service;
    // The manager receives this same object, so a test can put a contacts manager into it after
    // SetUp.
    const std::shared_ptr<TestSupport::DefaultContainerSession> session =
        std::make_shared<TestSupport::DefaultContainerSession>();
    std::shared_ptr<VQX3QIBMessagingManager> manager;
};

TEST_F(ConversationPaneTest, EveryControlHasANameAndAChosenFileIsSentWithTheMessage) {
    auto conversation = openConversationWith({gina});
    // The attachment view and its thumbnail are still hidden here. They are found all the same, so
    // their names are checked before anything is attached.
    for (const QString& name :
         {Pane::CallButtonIdentifier, Pane::AttachButtonIdentifier, Pane::SendButtonIdentifier, Pane::InputIdentifier,
          Pane::MessageListIdentifier, Pane::AttachmentViewIdentifier, Pane::AttachmentThumbnailIdentifier}) {
        auto* control = child<QWidget>(name);
        ASSERT_TRUE(control) << name.toStdString();
        EXPECT_FALSE(control->accessibleName().isEmpty()) << name.toStdString();
    }
    EXPECT_FALSE(showsAttachment());
    EXPECT_FALSE(send()->isEnabled());

    // A program is refused and named; nothing is attached.
    nextChoice = writeFile(QStringLiteral("setup.sh"), "#!/bin/sh\n");
    // A newly written file has no execute permission, so it is added here to make the script
    // something that could be run.
    QFile::setPermissions(nextChoice, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    chooseAttachmentEntry(VQX3MessagingMenuController::AttachFileItemIdentifier);
    EXPECT_FALSE(showsAttachment());
    EXPECT_TRUE(status()->isVisible());
    EXPECT_TRUE(status()->text().contains(QStringLiteral("setup.sh")));
    EXPECT_FALSE(conversation->attachment());
    EXPECT_FALSE(send()->isEnabled());

    // A document: its name and the picture of its kind; it can be sent without text.
    nextChoice = writeFile(QStringLiteral("minutes.pdf"), "%PDF-1.4\n");
    chooseAttachmentEntry(VQX3MessagingMenuController::AttachFileItemIdentifier);
    ASSERT_TRUE(showsAttachment());
    // Accepting a file also takes away the refusal message left by the script.
    EXPECT_FALSE(status()->isVisible());
    EXPECT_EQ(attachmentName(), QStringLiteral("minutes.pdf"));
    const QPixmap kind = child<QLabel>(Pane::AttachmentThumbnailIdentifier)->pixmap();
    EXPECT_FALSE(kind.isNull()) << "the pdf picture is drawn";
    EXPECT_TRUE(send()->isEnabled());
    QTest::mouseClick(send(), Qt::LeftButton);
    // The composer is emptied as soon as Send is clicked, before the server has answered.
    EXPECT_FALSE(showsAttachment());
    auto* messages = child<QListView>(Pane::MessageListIdentifier);
    // The row carries the file's name in brackets in its accessible text. If the wait fails, the
    // text of row 0 is printed, but only when there is a row to read.
    ASSERT_TRUE(runUntil([&] {
        return messages->model()->rowCount() == 1 && messages->model()
                                                         ->index(0, 0)
                                                         .data(Qt::AccessibleTextRole)
                                                         .toString()
                                                         .contains(QStringLiteral("[minutes.pdf]"));
    })) << (messages->model()->rowCount()
                ? messages->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().toStdString()
                : std::string());
    EXPECT_EQ(messages->model()->index(0, 0).data(VQX3QIBMessagesDataProvider::FileNameRole).toString(),
              QStringLiteral("minutes.pdf"));
    EXPECT_EQ(VQX3MessageRowKind(messages->model()->index(0, 0).data(VQX3QIBMessagesDataProvider::KindRole).toInt()),
              VQX3MessageRowKind::OutgoingAttachment);
    // With LORIMEL_GRAB_DIR set to an existing folder, a picture of the window is kept there for
    // looking at. Nothing that the test checks depends on it.
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        host->controller->window()->resize(760, 480);
        host->controller->window()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                                                QStringLiteral("/conversation-pane-sent-file.png"));
    }
    // Send is checked only after sending has ended. It must then be disabled because neither text
    // nor a file is left in the draft, not because a send is still running.
    EXPECT_TRUE(runUntil([&] { return !conversation->sending(); }));
    EXPECT_FALSE(send()->isEnabled()) << "the sent message took the file along";
}

TEST_F(ConversationPaneTest, TheAttachmentButtonTogglesTheMenuOfEveryWayToAttach) {
    auto conversation = openConversationWith({gina});
    EXPECT_EQ(attach()->customToolTip(), QStringLiteral("Add an attachment"));
    EXPECT_FALSE(attach()->state());
    // Its picture: plain, another under the pointer, a third while on or while a file waits.
    const auto picture = [](const char* name) { return VQX3ToolkitImages::imageNamed(QString::fromLatin1(name)); };
    // The button keeps two pictures and draws the alternate one while its state is on, so the
    // comparison has to pick the one in use.
    const auto shown = [this] { return attach()->state() ? attach()->alternateImage() : attach()->image(); };
    EXPECT_EQ(shown(), picture("ic_input_attachment"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(attach(), &enter);
    EXPECT_EQ(shown(), picture("ic_input_attachment_h"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(attach(), &leave);
    EXPECT_EQ(shown(), picture("ic_input_attachment"));
    // The clipboard belongs to the whole application and may still hold something from an earlier
    // test. Empty, it makes the paste entry appear switched off.
    QApplication::clipboard()->clear();
    VQX3MenuWindow* menu = pressAttach();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(attach()->state()) << "on while its menu is open";
    EXPECT_EQ(shown(), picture("ic_input_attachment_a"));
    EXPECT_EQ(menu->objectName(), VQX3MessagingMenuController::AttachmentMenuIdentifier);
    QStringList titles;
    // Putting " (off)" after a disabled entry lets a single comparison cover the titles, their
    // order and which entries can be chosen.
    for (const auto& entry : menu->rootMenuNode()->children()) {
        titles.append(entry->title() + (entry->enabled() ? QString() : QStringLiteral(" (off)")));
    }
    EXPECT_EQ(titles, (QStringList{"Record Audio", "Record Video", "Take a Photo", "Paste from Clipboard (off)",
                                   "Attach File"}));
    EXPECT_FALSE(pressAttach()) << "a second press closes the open menu";
    EXPECT_FALSE(attach()->state()) << "the closed menu turns it off";
    EXPECT_TRUE(attach()->isEnabled());
    EXPECT_TRUE(pressAttach()) << "and the next one opens it again";
    host->controller->messagingMenu()->closeAllMenus();
    EXPECT_FALSE(attach()->state());

    // A copied picture file: the paste entry attaches it.
    auto* file = new QMimeData;
    file->setUrls({QUrl::fromLocalFile(writePicture(QStringLiteral("pier.png")))});
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(file);
    chooseAttachmentEntry(VQX3MessagingMenuController::PasteItemIdentifier);
    ASSERT_TRUE(showsAttachment());
    EXPECT_EQ(attachmentName(), QStringLiteral("pier.png"));
    // Two things want to set the button's state: the closing menu turns it off and the waiting
    // file keeps it on. The wait allows the closing to finish and shows that the file wins.
    EXPECT_TRUE(runUntil([&] { return !attach()->isEnabled() && attach()->state(); }))
        << "a waiting file keeps it on and disabled, the menu closed or not";
    // Either no menu window or a hidden one counts as closed.
    EXPECT_FALSE(host->controller->messagingMenu()->attachmentSelectionMenuWindow() &&
                 host->controller->messagingMenu()->attachmentSelectionMenuWindow()->isVisible());
    // A disabled button would normally look dimmed. Here the icon drawn while disabled has to be
    // the same picture as in the on state.
    EXPECT_EQ(attach()->disabledIconImageView()->image(), picture("ic_input_attachment_a")) << "drawn undimmed";
    QApplication::clipboard()->clear();
}

TEST(AttachmentMenuEntries, FollowRichContentTheCallAndTheClipboard) {
    using Item = VQX3MessagingMenuController::AttachmentMenuItem;
    using Entries = QList<VQX3MessagingMenuController::AttachmentMenuEntry>;
    // The flags are whether rich content is allowed, whether a call is running, whether that call
    // has video, whether the clipboard holds something to attach and whether an outside
    // participant takes part. Recording needs rich content and no call, a photo only gives way to
    // a video call, and choosing a file is possible in each case listed.
    const struct {
        bool rich, call, video, paste, external;
        Entries entries;
    } cases[] = {
        {true,
         false,
         false,
         true,
         false,
         {{Item::RecordAudio, true},
          {Item::RecordVideo, true},
          {Item::TakePhoto, true},
          {Item::Paste, true},
          {Item::AttachFile, true}}},
        // An audio call leaves the photo; a video call takes it too.
        {true,
         true,
         false,
         true,
         false,
         {{Item::RecordAudio, false},
          {Item::RecordVideo, false},
          {Item::TakePhoto, true},
          {Item::Paste, true},
          {Item::AttachFile, true}}},
        {true,
         true,
         true,
         false,
         false,
         {{Item::RecordAudio, false},
          {Item::RecordVideo, false},
          {Item::TakePhoto, false},
          {Item::Paste, false},
          {Item::AttachFile, true}}},
        // Without rich content only pasting and choosing a file; an outside participant
        // takes no paste.
        {false, false, false, true, false, {{Item::Paste, true}, {Item::AttachFile, true}}},
        {false, false, false, true, true, {{Item::Paste, false}, {Item::AttachFile, true}}},
    };
    for (const auto& c : cases) {
        // An entry that does not apply at the moment stays in the list, disabled, while missing
        // rich content removes the three capture entries altogether. On a failure the flags are
        // printed as digits, so 00011 is the last case: no rich content, no call, something to
        // paste, an outside participant.
        EXPECT_EQ(VQX3MessagingMenuController::attachmentMenuEntries(c.rich, c.call, c.video, c.paste, c.external),
                  c.entries)
            << c.rich << c.call << c.video << c.paste << c.external;
    }
}

TEST_F(ConversationPaneTest, TheMessageFieldKeepsThePanesWidthAtTheWindowsNarrowest) {
    openConversationWith({gina});
    QWidget* window = host->controller->window();
    // The narrowest window is the hardest case, as the field has to give way to the controls that
    // share the composer with it.
    window->resize(window->minimumSize());
    window->show();
    auto* input = child<QWidget>(Pane::InputIdentifier);
    auto* composer = child<QWidget>(VQX3AutomationQIBComposerIdentifier);
    ASSERT_TRUE(input && composer);
    // The new size reaches the children through layout events, so the widths mean nothing until
    // these have run.
    ASSERT_TRUE(runUntil([&] { return input->isVisible() && composer->width() > 0; }));
    TestSupport::processEvents();
    // Only the Send button shares the input's line.
    const int room = composer->contentsRect().width() - send()->width() - 2 * composer->layout()->spacing() - 20;
    // The 20 pixels are slack for margins. With a contents width of 400, a Send button 60 wide and
    // a spacing of 6, the field must be at least 400 - 60 - 12 - 20 = 308 wide.
    EXPECT_GE(input->width(), room) << input->width() << " of " << composer->width();
    // Only the composer's own buttons are compared, because a widget's geometry is relative to its
    // parent and deeper children would use other coordinates. Hidden buttons are left out, since a
    // layout gives them no place.
    for (auto* control : composer->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            EXPECT_FALSE(control->geometry().intersects(input->geometry())) << control->objectName().toStdString();
            EXPECT_TRUE(composer->rect().contains(control->geometry())) << control->objectName().toStdString();
        }
    }
}

TEST_F(ConversationPaneTest, PastingAttachesCopiedFilesAndPicturesAndLeavesTextToTheField) {
    auto conversation = openConversationWith({gina});
    auto* input = child<VQX3InputChatTextView>(Pane::InputIdentifier);
    QClipboard* clipboard = QApplication::clipboard();

    // Text is pasted as text; the attachment menu does not offer to attach it.
    clipboard->setText(QStringLiteral("copied words"));
    VQX3MenuWindow* menu = pressAttach();
    ASSERT_TRUE(menu);
    // The entry is for files and pictures only. With text on the clipboard it stays in the menu
    // but cannot be chosen.
    EXPECT_FALSE(MenuTesting::entry(menu, VQX3MessagingMenuController::PasteItemIdentifier)->enabled());
    host->controller->messagingMenu()->closeAllMenus();
    input->setFocus();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("copied words"));
    EXPECT_FALSE(showsAttachment());
    // Without clearing, the link pasted next would be added to these words and the comparison
    // below would fail.
    input->clear();

    // So is a copied web link, with Ctrl+V too.
    auto* link = new QMimeData;
    // The data offers a URL as well as text. A web address names no local file, so the text wins
    // and nothing is attached.
    link->setUrls({QUrl(QStringLiteral("https://example.org/page"))});
    link->setText(QStringLiteral("https://example.org/page"));
    clipboard->setMimeData(link);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("https://example.org/page"));
    EXPECT_FALSE(conversation->attachment());
    input->clear();

    // A copied folder is refused.
    auto* folder = new QMimeData;
    folder->setUrls({QUrl::fromLocalFile(QDir::tempPath())});
    clipboard->setMimeData(folder);
    // False means that nothing was attached. The status line has to tell the user, because the
    // pane shows no other sign of the refusal.
    EXPECT_FALSE(pane()->pasteAction());
    EXPECT_TRUE(status()->isVisible());
    EXPECT_FALSE(conversation->attachment());

    // A copied picture file gets a thumbnail of its own; Ctrl+V in the field does it.
    const QString photo = writePicture(QStringLiteral("harbour.png"));
    auto* file = new QMimeData;
    file->setUrls({QUrl::fromLocalFile(photo)});
    clipboard->setMimeData(file);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(showsAttachment());
    EXPECT_EQ(attachmentName(), QStringLiteral("harbour.png"));
    ASSERT_TRUE(conversation->thumbnail());
    // The thumbnail must be a file of its own, not the user's picture shown at a smaller size.
    EXPECT_NE(conversation->thumbnail()->location(), photo);
    // The file's URL must not end up in the field as text.
    EXPECT_TRUE(input->toPlainText().isEmpty());

    // The pasted file is a copy in the private attachment folder, under its own name.
    const QString copied = conversation->attachmentPath();
    EXPECT_NE(copied, photo);
    EXPECT_TRUE(copied.startsWith(VQX3MessagingFileStore::temporaryFolderPath())) << copied.toStdString();

    // One file per message: another paste asks whether to replace it; Cancel keeps it.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    clipboard->setImage(image);
    // The answer is not known yet, so the paste reports false while the question is still open.
    // Whether the file is replaced depends on the button pressed later.
    EXPECT_FALSE(pane()->pasteAction());
    const auto asked = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first()->message(), QStringLiteral("Do you wish to replace existing \nattachment?"));
    // Buttons are pressed by position, and 1 is Cancel here.
    asked.first()->pressButton(1);
    TestSupport::processEvents();
    EXPECT_EQ(conversation->attachmentPath(), copied);
    EXPECT_FALSE(attach()->isEnabled()) << "one file per message";
    EXPECT_TRUE(attach()->state());
    EXPECT_EQ(attach()->customToolTip(), QStringLiteral("Please send one attachment at a time"));

    // A copied image without a file is written into the private attachment folder.
    conversation = openConversationWith({hank});
    // The image is still on the clipboard. It is pasted without a question this time because the
    // waiting file belongs to the conversation with gina, and this new one has none.
    ASSERT_TRUE(pane()->pasteAction());
    const QString pasted = conversation->attachmentPath();
    // A bare image brings no file name with it, so only the folder and the existence of the new
    // file are checked.
    EXPECT_TRUE(pasted.startsWith(VQX3MessagingFileStore::temporaryFolderPath())) << pasted.toStdString();
    EXPECT_TRUE(QFile::exists(pasted));

    host->controller->window()->resize(760, 480);
    EXPECT_TRUE(host->controller->window()->grab().save(TestSupport::homeDirectory() + "/conversation-pane.png"));
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        host->controller->window()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                                                QStringLiteral("/conversation-pane.png"));
    }
    // The clipboard outlives the test, so the image is not left for the next one.
    clipboard->clear();
}

TEST_F(ConversationPaneTest, TheCallButtonOpensTapToCallAndTheCaptureMenuOpensTheSheet) {
    // Each phone entry holds the number, its type and whether it is the preferred one. 5100 is
    // preferred and has type 1, which the button's tooltip shows as "Work"; 5101 is the second
    // choice.
    server().setParticipantDetails(gina, {QStringLiteral("Gina"),
                                          QStringLiteral("Gale"),
                                          {},
                                          {{QStringLiteral("5100"), 1, true}, {QStringLiteral("5101"), 3, false}},
                                          {}});
    auto direct = openConversationWith({gina});
    auto* call = child<VQX3HoverButton>(Pane::CallButtonIdentifier);
    ASSERT_TRUE(call->isEnabled());
    EXPECT_EQ(call->customToolTip(), QStringLiteral("Work 5100"));
    auto* video = child<VQX3HoverButton>(Pane::VideoCallButtonIdentifier);
    EXPECT_EQ(call->property("imageName").toString(), QStringLiteral("qib-audio-n"));
    QTest::mouseClick(call, Qt::LeftButton);
    TestSupport::processEvents();
    // The pane keeps this controller when another conversation is selected, so the same pointer is
    // used again for the group below.
    auto tap2Call = pane()->tap2CallController();
    ASSERT_TRUE(tap2Call);
    EXPECT_TRUE(tap2Call->contextMenu()->isMenuOpen());
    // One entry for each of gina's two numbers.
    EXPECT_EQ(tap2Call->contextMenu()->menuWindow()->rootMenuNode()->children().size(), 2);
    // The pressed button stays highlighted while its menu is open, the other does not.
    EXPECT_EQ(call->property("imageName").toString(), QStringLiteral("qib-audio-h"));
    EXPECT_EQ(video->property("imageName").toString(), QStringLiteral("qib-video-n"));
    tap2Call->contextMenu()->closeMenu();
    // The picture goes back to normal some time after the menu has closed, hence the wait.
    ASSERT_TRUE(runUntil([&] { return call->property("imageName").toString() == QStringLiteral("qib-audio-n"); }));

    // Several people: the participant list; nobody with a number: no call.
    auto group = openConversationWith({gina, hank});
    // The button found earlier is still the right one. The pane keeps its controls and refills
    // them for the conversation that is selected.
    QTest::mouseClick(call, Qt::LeftButton);
    TestSupport::processEvents();
    ASSERT_TRUE(tap2Call->tap2CallMenuController());
    // Hank is listed although he has no number. Only gina's preferred number is preselected, so
    // 5101 does not appear among the selected ones.
    EXPECT_EQ(tap2Call->tap2CallMenuController()->rows().size(), 2);
    EXPECT_EQ(tap2Call->tap2CallMenuController()->selectedPhoneNumbers(), QStringList{"5100"});
    tap2Call->closePopover();
    auto unreachable = openConversationWith({hank});
    EXPECT_FALSE(call->isEnabled());
    EXPECT_EQ(call->customToolTip(), QStringLiteral("No Phone Number"));

    // The attachment menu's recording entry opens the sheet; the recording it hands over
    // is attached.
    chooseAttachmentEntry(VQX3MessagingMenuController::RecordAudioItemIdentifier);
    ASSERT_TRUE(host->controller->isRecordingWindowVisible());
    // Nothing is typed or attached while the sheet is up.
    EXPECT_FALSE(attach()->isEnabled());
    // While the sheet is up the draft must not change under it, so the field is read-only until
    // the sheet closes.
    EXPECT_TRUE(child<VQX3InputChatTextView>(Pane::InputIdentifier)->isReadOnly());
    const QString recording = writeFile(QStringLiteral("recording.m4a"), "audio");
    // The delegate method is called directly because the made-up microphone cannot record
    // anything. It needs the sheet's controller, so it comes before the sheet is closed.
    host->controller->recordingViewControllerWillAddRecordedAttachmentForPath(
        *host->controller->recordingViewController(), recording);
    host->controller->closeRecordingWindow();
    TestSupport::processEvents();
    EXPECT_FALSE(child<VQX3InputChatTextView>(Pane::InputIdentifier)->isReadOnly());
    ASSERT_TRUE(showsAttachment());
    EXPECT_EQ(attachmentName(), QStringLiteral("recording.m4a"));
    // The conversation remembers that this file was recorded here and not chosen from disk.
    EXPECT_TRUE(unreachable->capturedAttachment());
}
TEST_F(ConversationPaneTest, AMessageThatWasNotSentKeepsItsOneRowUntilItIsSentAgain) {
    QList<qint64> shown;
    // The presenter is static and writes to a list local to this test, so it is taken out again at
    // the end.
    VQX3MessagingConversation::setErrorPresenter([&](const Error& error) { shown.append(error.code()); });
    auto conversation = openConversationWith({gina});
    auto* input = child<VQX3InputChatTextView>(Pane::InputIdentifier);
    auto* messages = child<QListView>(Pane::MessageListIdentifier);
    auto* rows = pane()->messagesDataProvider();
    // The row count is checked first, since there is no row to ask before the first send.
    const auto newestFailed = [&] {
        return rows->numberOfRows() > 0 &&
               rows->indexForTableRow(0).data(VQX3QIBMessagesDataProvider::FailedRole).toBool();
    };
    // The failure stays in force for each send until it is set to 0, so the first send and both of
    // the retries that follow are refused.
    server().setFailure(SimulatedMessagingOperation::Send, KXErrorNotAllowed);
    QTest::keyClicks(input, QStringLiteral("Lost words"));
    // Typed text reaches the draft a little later than the field. Clicking Send before that could
    // send a message without these words.
    ASSERT_TRUE(runUntil([&] { return conversation->messageToSend()->body() == QStringLiteral("Lost words"); }));
    QTest::mouseClick(send(), Qt::LeftButton);
    ASSERT_TRUE(runUntil(newestFailed));
    ASSERT_EQ(messages->model()->rowCount(), 1);
    EXPECT_TRUE(
        messages->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral("(not sent)")));
    // The retries below work on this same message object, which is why no second row should
    // appear.
    const auto failed = rows->messageAtRow(0);

    // Tried again from its row's error menu while the server still refuses: the same
    // row, still failed, not a second one.
    pane()->rowMenus().showErrorMenuForRow(0);
    const auto menu = pane()->rowMenus().errorMenuController();
    ASSERT_TRUE(menu && menu->isMenuOpen());
    // The first entry of the error menu sends the message again.
    menu->menuWindow()->tableController()->tableViewDidClickedRow(0);
    // Sending becomes allowed again once the refusal has come back. Only then does counting the
    // rows say anything about the retry.
    ASSERT_TRUE(runUntil([&] { return failed->sendCapability()->allowed(); }));
    TestSupport::processEvents();
    EXPECT_EQ(messages->model()->rowCount(), 1);
    EXPECT_TRUE(newestFailed());
    // Sent again as a draft's error: the user is told.
    conversation->sendDraftErrorMessage(failed);
    ASSERT_TRUE(runUntil([&] { return !shown.isEmpty(); }));
    // Exactly one code means that the first send and the retry from the menu failed without
    // calling the presenter. Only sending it again as a draft's error reports to the user.
    EXPECT_EQ(shown, QList<qint64>{KXErrorNotAllowed});
    EXPECT_EQ(messages->model()->rowCount(), 1);
    host->controller->window()->resize(760, 480);
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        host->controller->window()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                                                QStringLiteral("/conversation-pane-not-sent.png"));
    }
    // Then taken: the row shows it sent.
    server().setFailure(SimulatedMessagingOperation::Send, 0);
    conversation->sendDraftErrorMessage(failed);
    // With the failure switched off, the same row loses its failed mark and no new row is added
    // for the message that got through.
    ASSERT_TRUE(runUntil([&] { return !newestFailed(); }));
    EXPECT_EQ(messages->model()->rowCount(), 1);
    EXPECT_EQ(messages->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Me: Lost words"));
    // The refused attempts left nothing on the server; only the accepted one is stored.
    EXPECT_EQ(server().conversation(conversation->conversationId())->messages.size(), 1);
    EXPECT_EQ(shown.size(), 1);

    // The draft being composed is never taken for a failed message.
    QTest::keyClicks(input, QStringLiteral("Still typing"));
    ASSERT_TRUE(runUntil([&] { return conversation->messageToSend()->body() == QStringLiteral("Still typing"); }));
    // Both calls take a message that failed, and here they are given the one still being written.
    // It must stay the same object with the status Draft, and the server's count must stay at 1.
    auto draft = conversation->messageToSend();
    conversation->removeErrorMessage(draft);
    conversation->sendDraftErrorMessage(draft);
    TestSupport::processEvents();
    EXPECT_EQ(conversation->messageToSend(), draft);
    EXPECT_EQ(draft->status(), KXMessageStatus::Draft);
    EXPECT_EQ(server().conversation(conversation->conversationId())->messages.size(), 1);
    VQX3MessagingConversation::setErrorPresenter({});
}

TEST_F(ConversationPaneTest, TheCallButtonsShowOnlyWhereCallingIsAllowedAndFollowTheGates) {
    server().setParticipantDetails(
        gina, {QStringLiteral("Gina"), QStringLiteral("Gale"), {}, {{QStringLiteral("5100"), 1, true}}, {}});
    openConversationWith({gina});
    auto* audio = child<VQX3HoverButton>(Pane::CallButtonIdentifier);
    auto* video = child<VQX3HoverButton>(Pane::VideoCallButtonIdentifier);
    // The first flag of the availability allows calling at all and decides whether both buttons
    // are shown. The second and third enable audio and video. So {true, false, true} shows both
    // buttons with only video enabled, and {false, true, true} hides both.
    struct Case {
        Pane::CallAvailability availability;
        bool shown;
        bool audioEnabled;
        bool videoEnabled;
    } cases[] = {
        {{false, true, true}, false, false, false},
        {{true, true, false}, true, true, false},
        {{true, false, true}, true, false, true},
        {{true, true, true}, true, true, true},
    };
    for (const auto& c : cases) {
        // The hook stays installed after the loop has moved on, so it holds its own copy of the
        // case instead of a reference.
        host->environment->availability = [c] { return c.availability; };
        // Swapping the hook does not itself tell the pane, so it is asked to read the availability
        // again.
        pane()->updateDialButtonStates();
        EXPECT_EQ(audio->isVisible(), c.shown);
        EXPECT_EQ(video->isVisible(), c.shown);
        EXPECT_EQ(audio->isEnabled(), c.audioEnabled);
        EXPECT_EQ(video->isEnabled(), c.videoEnabled);
    }
    // Through the other phone the video button says why; audio keeps the number.
    host->environment->availability = [] { return Pane::CallAvailability{true, true, false, true}; };
    pane()->updateDialButtonStates();
    // The fourth flag stands for calls going through the other phone. The video button then
    // explains why it is off, and the audio button goes on showing the number it would call.
    EXPECT_EQ(video->customToolTip(), QStringLiteral("Video is disabled in the current mode"));
    EXPECT_EQ(audio->customToolTip(), QStringLiteral("Work 5100"));
    // Allowed, but nobody with a number: shown and never enabled.
    openConversationWith({hank});
    // The hook from the step above is still in force, with audio allowed. Audio is therefore off
    // only because hank has no number, while video would be off in any case.
    EXPECT_TRUE(audio->isVisible());
    EXPECT_FALSE(audio->isEnabled());
    EXPECT_FALSE(video->isEnabled());
}

TEST_F(ConversationPaneTest, TheTypingLineShowsWhoTypesWithTheirPicture) {
    // A plain red picture makes the avatar easy to recognise by the colour of one pixel. The pixel
    // at (12, 12) is the middle of 24 by 24, which a round mask leaves untouched.
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server().setParticipantDetails(gina, {QStringLiteral("Gina"), QStringLiteral("Gale"), {}, {}, png});
    auto conversation = openConversationWith({gina, hank});
    auto* line = child<QWidget>(Pane::TypingLineIdentifier);
    auto* avatar = child<VQX3RoundImageView>(Pane::TypingAvatarIdentifier);
    auto* label = child<QLabel>(Pane::TypingIdentifier);
    ASSERT_TRUE(line && avatar && label);
    EXPECT_FALSE(line->isVisible());
    // Without typing reports from the provider the line would never appear, so the rest is skipped
    // and not failed.
    if (!conversation->isTypingStatusAllowed()) {
        GTEST_SKIP() << "the provider reports no typing";
    }
    server().setComposing(conversation->conversationId(), gina, true);
    ASSERT_TRUE(runUntil([&] { return line->isVisible(); }));
    EXPECT_TRUE(label->text().endsWith(QStringLiteral(" is typing...")));
    EXPECT_EQ(line->height(), 24);
    // The picture may arrive after the line is shown, so it is waited for. The null check comes
    // first because an empty image has no pixel to read.
    ASSERT_TRUE(
        runUntil([&] { return !avatar->image().isNull() && avatar->image().pixelColor(12, 12) == QColor(Qt::red); }));
    // Two people: the conversation's own picture and a taller line.
    server().setComposing(conversation->conversationId(), hank, true);
    // The line goes over from one name to the plural wording while it stays visible, so the wait
    // is for the text and not for visibility.
    ASSERT_TRUE(runUntil([&] { return label->text().contains(QStringLiteral(" are typing...")); }));
    EXPECT_FALSE(avatar->image().isNull());
    EXPECT_NE(avatar->image().pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(line->maximumHeight(), 36);
    host->controller->window()->resize(760, 520);
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        host->controller->window()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                                                QStringLiteral("/conversation-typing.png"));
    }
    // Both people have to stop, because the line stays for as long as one of them is typing.
    server().setComposing(conversation->conversationId(), gina, false);
    server().setComposing(conversation->conversationId(), hank, false);
    ASSERT_TRUE(runUntil([&] { return !line->isVisible(); }));
}

TEST_F(ConversationPaneTest, ContactsDroppedFromOurListsAreAskedAboutAndAdded) {
    auto contacts = std::make_shared<VQX3ContactsManager>();
    session->contacts = contacts;
    // The dropped contacts are of the user's sign-in: the messaging manager checks them.
    const std::weak_ptr<VQX3QIBMessagingManager> weak = manager;
    // The contacts keep this function for as long as they live, so it holds the manager weakly and
    // does not extend the manager's life. Once the manager is gone it gives no validation.
    const auto messaging =
        std::make_shared<VQX3ContactsMessaging>([weak]() -> std::shared_ptr<VQX3MessagingAddressValidation> {
            auto current = weak.lock();
            return current ? current->addressValidation() : nullptr;
        });
    auto conversation = openConversationWith({gina, hank});
    ASSERT_TRUE(conversation->canAddParticipants());
    const QString carolAddress = QStringLiteral("carol@demo.lorimel.test");
    const auto carol = contactWith(carolAddress, QStringLiteral("Carol"), messaging);
    const auto present = contactWith(gina, QStringLiteral("Gina"), messaging);
    const auto nowhere = contactWith(QString(), QStringLiteral("Nemo"), messaging);
    // An address counts only after the manager has validated it, which takes time. Dropped
    // earlier, Carol would be rejected like a contact without an address. The other two are
    // expected to be rejected, so nothing waits for them.
    ASSERT_TRUE(runUntil([&] { return !carol->defaultMessagingAddress().isEmpty(); }));
    QMimeData drag;
    // Only the type of the data matters. The contacts themselves come from the contacts manager,
    // which is why the same drag object serves drops of one and of three people.
    drag.setData(VQX3DraggedContactsPasteboardType, QByteArrayLiteral("3 contacts"));
    auto* overlay = pane()->drops().contactDropOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->accessibleName().isEmpty());

    // Contacts from another program, or a whole group, are refused.
    contacts->setDraggedContacts({carol});
    // The second argument tells whether the drag began in this program. A drag from outside is
    // refused although the contacts manager holds a contact that could be added.
    EXPECT_FALSE(pane()->drops().dragEnter(&drag, false));
    EXPECT_FALSE(pane()->drops().drop(&drag, false));
    contacts->setDraggingState(VQX3ContactsDraggingState::ContactGroup);
    EXPECT_FALSE(pane()->drops().dragEnter(&drag, true));
    EXPECT_FALSE(overlay->isVisible());
    // Put back to single contacts; otherwise each of the drags below would be refused as a group.
    contacts->setDraggingState(VQX3ContactsDraggingState::Contacts);
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());

    // Ours: the overlay over the pane while the drag stays, gone when it leaves.
    ASSERT_TRUE(pane()->drops().dragEnter(&drag, true));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), pane()->view()->rect());
    host->controller->window()->resize(760, 520);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(overlay->graphicsEffect());
    ASSERT_TRUE(fade);
    // The overlay fades in, so the picture is taken only at full opacity.
    ASSERT_TRUE(runUntil([&] { return fade->opacity() == 1.0; }));
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        host->controller->window()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                                                QStringLiteral("/conversation-contact-drop.png"));
    }
    pane()->drops().dragLeave();
    // It fades out too and stays visible until that is done.
    ASSERT_TRUE(runUntil([&] { return !overlay->isVisible(); }));

    // One rejected for want of an address, one already there, one to add.
    contacts->setDraggedContacts({nowhere, present, carol});
    ASSERT_TRUE(pane()->drops().dragEnter(&drag, true));
    // True means that the drop was accepted, not that anyone was added. That waits for the answer
    // to the alert.
    EXPECT_TRUE(pane()->drops().drop(&drag, true));
    auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->message(),
              QStringLiteral("Nemo, Gina cannot be added. Add Carol to the conversation anyway?"));
    ASSERT_EQ(alerts.first()->buttonModels().size(), 2);
    EXPECT_EQ(alerts.first()->buttonModels().at(0).title, QStringLiteral("Add"));
    alerts.first()->pressButton(0);
    // The addition goes through the server, so the participant shows up only after its reply.
    ASSERT_TRUE(runUntil(
        [&] { return server().conversation(conversation->conversationId())->participants.contains(carolAddress); }));

    // Everybody rejected: only the first sentence and Cancel, which adds nobody.
    const auto before = server().conversation(conversation->conversationId())->participants;
    contacts->setDraggedContacts({nowhere});
    ASSERT_TRUE(pane()->drops().dragEnter(&drag, true));
    EXPECT_TRUE(pane()->drops().drop(&drag, true));
    alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    // The trailing space belongs to the first sentence, since the second one that would follow it
    // is left out.
    EXPECT_EQ(alerts.first()->message(), QStringLiteral("Nemo cannot be added. "));
    ASSERT_EQ(alerts.first()->buttonModels().size(), 1);
    EXPECT_EQ(alerts.first()->buttonModels().at(0).title, QStringLiteral("Cancel"));
    // With nobody to add there is no "Add" button, so Cancel moves to position 0.
    alerts.first()->pressButton(0);
    // Nothing should happen, so there is no condition to wait for. Running the events for a while
    // gives an unwanted addition the chance to show.
    TestSupport::processEvents(10);
    EXPECT_EQ(server().conversation(conversation->conversationId())->participants, before);

    // Only addable people: the plain question.
    const auto dave = contactWith(QStringLiteral("dave@demo.lorimel.test"), QStringLiteral("Dave"), messaging);
    ASSERT_TRUE(runUntil([&] { return !dave->defaultMessagingAddress().isEmpty(); }));
    contacts->setDraggedContacts({dave});
    ASSERT_TRUE(pane()->drops().dragEnter(&drag, true));
    EXPECT_TRUE(pane()->drops().drop(&drag, true));
    alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    // Without rejected people the question stands in the alert's title and not in its message.
    EXPECT_EQ(alerts.first()->title(), QStringLiteral("Add Dave to this conversation?"));
    // "Add" is the first button when there is somebody to add, so 1 is Cancel and Dave stays out.
    alerts.first()->pressButton(1);
    TestSupport::processEvents(10);
    EXPECT_FALSE(server()
                     .conversation(conversation->conversationId())
                     ->participants.contains(QStringLiteral("dave@demo.lorimel.test")));
}

TEST_F(ConversationPaneTest, ATabsRightClickOffersItsMenuAndComingBackShowsTheNewestMessage) {
    auto first = openConversationWith({gina});
    QString id;
    // Not made with openConversationWith because the messages have to be on the server before the
    // conversation is opened. Sixty of them make the list longer than the pane, so being at the
    // bottom means something later.
    ASSERT_EQ(server().createConversation(hank, QStringList{alice}, {}, 0, &id), 0);
    server().seedMessages(id, hank, 60, QStringLiteral("Line"));
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    auto second = manager->conversationWithId(id);
    ASSERT_TRUE(runUntil([&] { return second->downloaded(); }));
    manager->openConversationWindowForConversation(second);
    // Tabs stand in the order of the opened conversations, so the index is also the row. A
    // conversation that is not open would give -1.
    const int row = int(manager->openedConversationArray().indexOf(first));
    ASSERT_GE(row, 0);
    // This tab is not the selected one. Its menu must act on the conversation of the row and not
    // on the one in the pane.
    VQX3MenuWindow* menu = rightClickTab(row);
    ASSERT_TRUE(menu);
    QStringList entries;
    // A separator belongs to the entry above it, so "-" is added after that entry's title.
    for (const auto& entry : menu->rootMenuNode()->children()) {
        entries.append(entry->title());
        if (entry->drawSeparator()) {
            entries.append(QStringLiteral("-"));
        }
    }
    EXPECT_EQ(
        entries,
        (QStringList{QStringLiteral("Start a Voice Call"), QStringLiteral("Start a Video Call"), QStringLiteral("-"),
                     QStringLiteral("Participants..."), QStringLiteral("Add Participant(s)..."), QStringLiteral("-"),
                     QStringLiteral("Edit Subject"), QStringLiteral("Mark All as Read"),
                     QStringLiteral("Leave Conversation"), QStringLiteral("-"), QStringLiteral("Close")}));
    auto read = MenuTesting::entry(menu, VQX3MessagingMenuController::RightClickMarkAllAsReadItemIdentifier);
    ASSERT_TRUE(read);
    // Compared with the conversation's own state and not with a fixed value, so the check holds
    // whether or not anything is unread.
    EXPECT_EQ(read->enabled(), first->hasUnreadMessages());
    auto leave = MenuTesting::entry(menu, VQX3MessagingMenuController::RightClickLeaveItemIdentifier);
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->enabled(), first->canLeave());
    EXPECT_FALSE(rightClickTab(row)) << "a second right click closes the open menu";
    EXPECT_EQ(host->controller->messagingConversation(), second) << "the menu selects nothing";
    // The list of participants opens at the pane's participants button, under its count.
    QApplication::setActiveWindow(host->controller->window());
    menu = rightClickTab(row);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(MenuTesting::choose(menu, VQX3MessagingMenuController::RightClickParticipantsListItemIdentifier));
    EXPECT_FALSE(menu->isVisible()) << "a chosen entry closes its menu first";
    VQX3MenuWindow* people = host->controller->messagingMenu()->participantListMenuWindow();
    ASSERT_TRUE(people && people->isVisible());
    ASSERT_FALSE(people->rootMenuNode()->children().isEmpty());
    EXPECT_EQ(people->rootMenuNode()->children().first()->title(),
              QStringLiteral("People (%1)").arg(first->numberOfParticipantsInConversation()));
    EXPECT_FALSE(people->rootMenuNode()->children().first()->enabled());
    // The request came from a tab, yet the list hangs from the button in the pane, the same place
    // a click on that button uses.
    EXPECT_EQ(people->shownRelativeToView(), child<QAbstractButton>(Pane::ParticipantListButtonIdentifier));
    host->controller->messagingMenu()->closeAllMenus();

    // A message that came while the user was in another window is read once they come
    // back to this one: the list goes to the newest message.
    QWidget elsewhere;
    // A second window gives the activation somewhere to go, so the messaging window really becomes
    // inactive.
    elsewhere.show();
    // The messaging window is made active first, so that the next line takes the activation away
    // from it.
    QApplication::setActiveWindow(host->controller->window());
    QApplication::setActiveWindow(&elsewhere);
    QString ignored;
    ASSERT_EQ(server().postMessage(id, hank, QStringLiteral("While you were away"), {}, &ignored), 0);
    // The conversation is the selected one, but its new message stays unread while another window
    // is active.
    ASSERT_TRUE(runUntil([&] { return second->hasUnreadMessages(); }));
    QApplication::setActiveWindow(host->controller->window());
    // The server's count is checked and not just the local mark, so the reading was also reported.
    ASSERT_TRUE(runUntil([&] { return server().unreadCount(id, alice) == 0; }));
    EXPECT_TRUE(pane()->reading().isAtBottom());

    // Close takes the tab away.
    menu = rightClickTab(row);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(MenuTesting::choose(menu, VQX3MessagingMenuController::RightClickCloseItemIdentifier));
    ASSERT_TRUE(runUntil([&] { return !manager->openedConversationArray().contains(first); }));
}

TEST_F(ConversationPaneTest, WithoutCallsTheTabMenuStartsWithTheParticipantsAndThePanesMenusToggle) {
    // Installed before the window exists, so the pane and its menus see calling as forbidden from
    // the start.
    host->environment->availability = [] { return Pane::CallAvailability{false, false, false}; };
    auto conversation = openConversationWith({gina});
    VQX3MenuWindow* menu = rightClickTab(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(MenuTesting::titles(menu).first(), QStringLiteral("Participants..."));
    EXPECT_EQ(menu->edgeMask(), VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    EXPECT_TRUE(host->controller->messagingMenu()->rightClickMenuFlowController()->ignoreRelativeViewWhenClosing());
    // Closed before the next part, which counts on each menu being shut at its first press.
    host->controller->messagingMenu()->rightClickMenuFlowController()->closeMenu();

    // The options and the participants list: a second press closes the open menu, the
    // next one shows it again in the same window.
    auto menus = host->controller->messagingMenu();
    // Each button is pressed three times: open, close, open again. The menus are then closed so
    // that the next button starts from the same state.
    for (const QString& button : {Pane::MenuButtonIdentifier, Pane::ParticipantListButtonIdentifier}) {
        QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
        VQX3MenuWindow* shown =
            button == Pane::MenuButtonIdentifier ? menus->menuWindow() : menus->participantListMenuWindow();
        ASSERT_TRUE(shown && shown->isVisible()) << button.toStdString();
        EXPECT_EQ(shown->edgeMask(), VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left);
        QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible()) << button.toStdString();
        QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
        // The same pointer as before shows that the window is kept and reused, not built anew for
        // each opening.
        EXPECT_EQ(button == Pane::MenuButtonIdentifier ? menus->menuWindow() : menus->participantListMenuWindow(),
                  shown);
        EXPECT_TRUE(shown->isVisible());
        menus->closeAllMenus();
    }
    // The participants list names every participant, enabled, after its disabled heading.
    const auto people = menus->participantListMenuWindow()->rootMenuNode()->children();
    // The heading takes entry 0, so entry i belongs to participant i - 1, and the first
    // participant is at entry 1.
    ASSERT_EQ(people.size(), conversation->participants().size() + 1);
    EXPECT_TRUE(people.first()->drawSeparator());
    for (qsizetype i = 1; i < people.size(); ++i) {
        EXPECT_TRUE(people[i]->enabled());
        EXPECT_EQ(people[i]->title(), conversation->participants()[i - 1]->participantDisplayName());
    }
}

TEST_F(ConversationPaneTest, TheHistoryListCallsDirectlyAndOffersThePeoplesMenus) {
    QStringList audioCalls;
    QStringList videoCalls;
    // Collects the numbers instead of placing calls, audio in the first list and video in the
    // second. The hook is static and refers to the lists of this test, so the last line removes
    // it.
    VQX3Tap2CallContextMenuController::setCallStarter({[&](const QString& number) { audioCalls.append(number); },
                                                       [&](const QString& number) { videoCalls.append(number); }});
    server().setParticipantDetails(gina, {QStringLiteral("Gina"),
                                          QStringLiteral("Gale"),
                                          {},
                                          {{QStringLiteral("5100"), 1, true}, {QStringLiteral("5101"), 3, false}},
                                          {}});
    const auto direct = openConversationWith({gina});
    const auto unreachable = openConversationWith({hank});
    const auto group = openConversationWith({gina, hank});
    // The list stands alone here, outside the messaging window, but works on the same manager and
    // reads the same environment hooks.
    VQX3ConversationListViewController list(manager, std::make_shared<TestSupport::DefaultContainerSession>(),
                                            host->environment);
    list.resize(360, 420);
    list.show();
    // Rows can move when conversations are added or change, so a row is looked up each time it is
    // needed. The answer is -1 for a conversation that is not listed yet.
    auto rowOf = [&](const std::shared_ptr<VQX3MessagingConversation>& conversation) {
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            if (list.model()->conversationAtRow(row) == conversation) {
                return row;
            }
        }
        return -1;
    };
    ASSERT_TRUE(runUntil([&] { return rowOf(direct) >= 0 && rowOf(unreachable) >= 0 && rowOf(group) >= 0; }));
    using List = VQX3ConversationListViewController;
    // There is one set of shortcut buttons for the whole list. showShortcutsForRow moves it to a
    // row and sets it up for that conversation, so these pointers stay good throughout.
    auto* audio = list.findChild<QAbstractButton*>(List::CallButtonIdentifier);
    auto* video = list.findChild<QAbstractButton*>(List::VideoButtonIdentifier);
    ASSERT_TRUE(audio && video);
    EXPECT_FALSE(video->accessibleName().isEmpty());

    // One to one: the preferred number at once, by audio or video.
    list.showShortcutsForRow(rowOf(direct));
    QTest::mouseClick(audio, Qt::LeftButton);
    QTest::mouseClick(video, Qt::LeftButton);
    // Of gina's two numbers the preferred one, 5100, is called without asking.
    EXPECT_EQ(audioCalls, QStringList{"5100"});
    EXPECT_EQ(videoCalls, QStringList{"5100"});
    // Nobody with a number: nothing.
    list.showShortcutsForRow(rowOf(unreachable));
    EXPECT_FALSE(audio->isEnabled());
    // Called directly, past the disabled button, to show that the action itself also refuses when
    // nobody has a number.
    list.showLeftClickCallActionForRow(rowOf(unreachable), false);
    EXPECT_EQ(audioCalls.size(), 1);
    // Several people: the popover to choose whom; a right click opens it too.
    list.showShortcutsForRow(rowOf(group));
    QTest::mouseClick(audio, Qt::LeftButton);
    ASSERT_TRUE(list.tap2CallController()->tap2CallMenuController());
    EXPECT_TRUE(list.tap2CallController()->isOpen());
    list.tap2CallController()->closePopover();
    list.showShortcutsForRow(rowOf(direct));
    emit video->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(list.tap2CallController()->isMenuOpen());
    list.tap2CallController()->closePopover();
    // The two calls counted are those from the direct clicks on gina's row.
    EXPECT_EQ(audioCalls.size() + videoCalls.size(), 2) << "a right click never calls";

    // A right click on a row: its conversation menu, at the row's more button, on
    // "VQX3BlueGray".
    const QRect groupRect = list.tableView()->visualRect(list.model()->index(rowOf(group)));
    emit list.tableView()->customContextMenuRequested(groupRect.center());
    VQX3MenuWindow* menu = list.menuWindow();
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(menu->objectName(), VQX3AutomationQibShortcutsMenuIdentifier);
    EXPECT_EQ(menu->shownRelativeToView(), list.findChild<QAbstractButton*>(List::MenuButtonIdentifier));
    EXPECT_EQ(menu->popoverBackgroundColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    EXPECT_EQ(MenuTesting::titles(menu),
              (QStringList{QStringLiteral("Mark All as Read"), QStringLiteral("Leave Conversation")}));
    // The menu hangs from a button placed over its row, and scrolling would move the row away from
    // under it.
    EXPECT_FALSE(list.scrollingEnabled()) << "the list stands still while its menu is open";
    menu->close();
    // On the open shortcut of several people: a new conversation with all of them.
    VQX3MenuWindow* people = list.showRightClickConversationMenuForRow(rowOf(group));
    ASSERT_TRUE(people);
    const auto start = MenuTesting::entry(people, List::StartNewConversationItemIdentifier);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->title(), QStringLiteral("Start a new conversation:"));
    // The id of the new conversation is not known beforehand, so the test counts alice's
    // conversations and waits for one more.
    const qsizetype before = server().conversationsOf(alice).size();
    MenuTesting::choose(people, List::StartNewConversationItemIdentifier);
    ASSERT_TRUE(runUntil([&] { return server().conversationsOf(alice).size() == before + 1; }));
    // One to one without a known contact: no menu.
    EXPECT_EQ(list.showRightClickConversationMenuForRow(rowOf(unreachable)), nullptr);

    // A screen reader's press on a row opens its conversation, as Return does.
    QList<int> opened;
    // The list reports an opened row with this signal, so the screen reader's press has to arrive
    // through it exactly once and with the right row.
    QObject::connect(list.tableView(), &QAbstractItemView::activated, &list,
                     [&opened](const QModelIndex& index) { opened << index.row(); });
    QAccessibleInterface* spokenList = QAccessible::queryAccessibleInterface(list.tableView());
    ASSERT_TRUE(spokenList);
    QAccessibleInterface* spokenRow = spokenList->child(rowOf(direct));
    ASSERT_TRUE(spokenRow && spokenRow->actionInterface());
    EXPECT_TRUE(spokenRow->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    spokenRow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, QList<int>{rowOf(direct)});

    // Two people with a number: calling them needs a conference, which cannot start here.
    server().setParticipantDetails(
        hank, {QStringLiteral("Hank"), QStringLiteral("Hale"), {}, {{QStringLiteral("5300"), 1, true}}, {}});
    // Hank has a number only from here on. The wait makes sure that both people count as
    // reachable, because with a single reachable person no conference would be needed.
    const auto pair = openConversationWith({gina, hank});
    ASSERT_TRUE(
        runUntil([&] { return rowOf(pair) >= 0 && pair->remoteMessagingParticipantsWithPhoneNumber().size() == 2; }));
    // The buttons can be off for this reason only if a conference really is impossible, so that is
    // settled first.
    ASSERT_FALSE(session->audioFeatureManager().audioConferenceCallCanBeStarted());
    list.showShortcutsForRow(rowOf(pair));
    EXPECT_FALSE(audio->isEnabled());
    EXPECT_FALSE(video->isEnabled());
    VQX3Tap2CallContextMenuController::setCallStarter({});
}

// The parts of a conversation row never overlap one another or the shortcuts that
// stand over the hovered row's right end, from the main window's default width down.
TEST(ConversationRowRects, ThePartsOfARowKeepClearOfEachOtherAndOfTheShortcuts) {
    using Model = VQX3ConversationListModel;
    // The widths are those of the time text, of the unread badge and of the space taken by the
    // shortcuts. A badge width of 0 means nothing unread, and a shortcuts room of 0 means that the
    // row is not hovered.
    const struct {
        const char* name;
        int width;
        int timeWidth;
        int badgeWidth;
        int shortcutsRoom;
    } cases[] = {
        {"default width, resting", 364, 44, 0, 0},
        {"default width, resting, unread", 364, 44, 18, 0},
        {"default width, hovered", 364, 44, 0, 104},
        {"default width, hovered, unread", 364, 44, 24, 104},
        {"narrowest window, hovered, unread", 274, 70, 24, 104},
        {"too narrow for the texts", 120, 70, 24, 104},
    };
    for (const auto& c : cases) {
        // The row starts at 40 and not at 0, so parts laid out without regard to the row's
        // position would fall outside it and be noticed.
        const QRect row(0, 40, c.width, 38);
        const auto parts = Model::conversationRowRects(row, c.timeWidth, c.badgeWidth, c.shortcutsRoom);
        // QRect::right() is the last pixel inside, hence the + 1. For a width of 364 and a room of
        // 104 the shortcuts start at 363 - 104 + 1 = 260 and end at 363.
        const QRect shortcuts = c.shortcutsRoom > 0
                                    ? QRect(row.right() - c.shortcutsRoom + 1, row.top(), c.shortcutsRoom, row.height())
                                    : QRect();
        SCOPED_TRACE(c.name);
        for (const QRect& part : {parts.name, parts.time, parts.lastMessage, parts.badge}) {
            // A part that is not shown is an empty rectangle, and QRect does not count an empty
            // rectangle as contained in another.
            if (!part.isEmpty()) {
                EXPECT_TRUE(row.contains(part)) << "inside the row";
                EXPECT_FALSE(part.intersects(shortcuts)) << "clear of the shortcuts";
            }
        }
        EXPECT_FALSE(parts.name.intersects(parts.time));
        EXPECT_FALSE(parts.lastMessage.intersects(parts.badge));
        EXPECT_EQ(parts.time.isEmpty(), c.shortcutsRoom > 0) << "the time gives way to the shortcuts";
        // At a width of 120 the shortcuts leave only 16 pixels, so there the parts may vanish and
        // only have to keep clear of each other. From 274 up the badge must appear exactly when
        // there is one.
        if (c.width >= 274) {
            EXPECT_EQ(parts.badge.isEmpty(), c.badgeWidth == 0);
        }
        if (c.width >= 274) {
            // The tightest case that still has to pass is 274 wide: 274 - 104 leaves 170 pixels,
            // and the message line shares these with a badge of 24.
            EXPECT_GE(parts.name.width(), 100) << "the name keeps a useful width";
            EXPECT_GE(parts.lastMessage.width(), 100);
        }
    }
}

// Every picture the messaging code names is one of the application's own.
TEST(MessagingPictures, EveryNamedPictureIsThere) {
    const QStringList names{"qib-thumbnail-l-audio",
                            "qib-thumbnail-l-doc",
                            "qib-thumbnail-l-generic",
                            "qib-thumbnail-l-pdf",
                            "qib-thumbnail-l-picture",
                            "qib-thumbnail-l-ppt",
                            "qib-thumbnail-l-video",
                            "qib-thumbnail-l-xls",
                            "qib-thumbnail-l-zip",
                            "kx_default_avatar",
                            "avatar-multiuser-28-n",
                            "nexboard_messaging_pruk_badge",
                            "default-endpoint",
                            "qib-select-n",
                            "qib-select-h",
                            "audio_call_hover_icon",
                            "video_call_hover_icon",
                            "qib-ca-pause-h",
                            "qib-ca-pause-n",
                            "qib-ca-photo-h",
                            "qib-ca-photo-n",
                            "qib-ca-play-h",
                            "qib-ca-play-n",
                            "qib-ca-record-b",
                            "qib-ca-record-h",
                            "qib-ca-record-n",
                            "qib-ca-stop-n",
                            "qib-ca-x-h",
                            "qib-ca-x-n",
                            "qib-selected-h",
                            "qib-selected-n"};
    // One cell of 52 pixels for each name. Picture i is drawn 48 wide from i * 52 + 2, so picture
    // 3 covers 158 to 205 and keeps a margin of 2 on both sides.
    QImage sheet(names.size() * 52, 52, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const QImage image = VQX3ToolkitImages::imageNamed(names.at(i));
        // Not fatal, so one run reports each missing name. A missing picture leaves its cell
        // white.
        EXPECT_FALSE(image.isNull()) << names.at(i).toStdString();
        painter.drawImage(QRect(i * 52 + 2, 2, 48, 48), image);
    }
    // The painter has to finish with the image before it is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(TestSupport::homeDirectory() + QStringLiteral("/messaging-pictures.png")));
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        sheet.save(qEnvironmentVariable("LORIMEL_GRAB_DIR") + QStringLiteral("/messaging-pictures.png"));
    }
}
} // namespace ConversationPaneTesting
