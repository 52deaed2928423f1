#include "ConversationFixture.h"

#include "Sources/Messaging/VQX3NexboardConversationRowView.h"
#include "Sources/Messaging/VQX3NexboardMessagingSectionView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>

// Its own namespace: the suite's files are compiled together.
namespace DashboardSectionTesting {
using TestSupport::runUntil;
using Section = VQX3NexboardMessagingSectionView;
using Row = VQX3NexboardConversationRowView;

TEST(DashboardMessagingSection, PlaceholdersAndUnreadLooksFollowTheStateAndTheProvider) {
    EXPECT_EQ(Section::placeholderText(VQX3MessagingManagerState(0)), QStringLiteral("Loading Messages..."));
    EXPECT_EQ(Section::placeholderText(VQX3MessagingManagerState(1)),
              QStringLiteral("Your recent messages will appear here"));
    EXPECT_EQ(Section::placeholderText(VQX3MessagingManagerState(2)), QStringLiteral("Messages are not available"));
    EXPECT_EQ(Section::placeholderText(VQX3MessagingManagerState(7)), QStringLiteral("Loading Messages..."));
    // Nobody signed in: no manager, still loading.
    Section nobody([] { return std::shared_ptr<VQX3QIBMessagingManager>(); });
    ASSERT_TRUE(nobody.placeholderView());
    EXPECT_EQ(nobody.placeholderView()->text(), QStringLiteral("Loading Messages..."));
    EXPECT_TRUE(nobody.rowViews().isEmpty());

    struct Case {
        unsigned provider;
        bool unread;
        const char* title;
        const char* lastMessage;
        bool bold;
        const char* badge;
    } cases[] = {
        {0, true, "VQX3PresenceRed", "VQX3ConversationHistoryLastMessageTextColor", false, "qib-badge-r"},
        {0, false, "VQX3BlueGray", "VQX3MidGray", false, "qib-badge-g"},
        {1, true, "VQX3BlueGray", "VQX3MidGray", true, "qib-badge-r"},
        {1, false, "VQX3BlueGray", "VQX3MidGray", false, "qib-badge-g"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Row::titleColorKey(c.provider, c.unread), QLatin1String(c.title));
        EXPECT_EQ(Row::lastMessageColorKey(c.provider, c.unread), QLatin1String(c.lastMessage));
        EXPECT_EQ(Row::boldForUnread(c.provider, c.unread), c.bold);
        EXPECT_EQ(Row::badgeImageName(c.unread), QLatin1String(c.badge));
    }
    EXPECT_TRUE(Row::badgeHidden(0));
    EXPECT_FALSE(Row::badgeHidden(7));
}

class DashboardSectionTest : public ConversationFixture {
protected:
    Section::ManagerSource source() {
        return [weak = std::weak_ptr(manager)] { return weak.lock(); };
    }
    static QStringList shownNames(const Section& section) {
        QStringList names;
        for (auto* row : section.rowViews()) {
            names.append(row->titleTextField()->text());
        }
        return names;
    }
    void post(const std::shared_ptr<VQX3MessagingConversation>& conversation, const QString& text) {
        QString ignored;
        ASSERT_EQ(server().postMessage(conversation->conversationId(), bob, text, {}, &ignored), 0);
        ASSERT_TRUE(runUntil([&] { return conversation->lastMessageString() == text; }));
    }
};

TEST_F(DashboardSectionTest, ShowsTheThreeNewestConversationsAndReloadsOnlyWhenTheOrderCanChange) {
    {
        Section empty(source());
        EXPECT_EQ(empty.placeholderView()->text(), QStringLiteral("Your recent messages will appear here"));
    }
    QList<std::shared_ptr<VQX3MessagingConversation>> conversations;
    const QStringList others{QStringLiteral("dora@demo.lorimel.test"), QStringLiteral("emil@demo.lorimel.test"),
                             QStringLiteral("fynn@demo.lorimel.test"), QStringLiteral("gus@demo.lorimel.test"),
                             QStringLiteral("hana@demo.lorimel.test")};
    for (const QString& other : others) {
        conversations.append(conversationFromBob({other}));
        post(conversations.last(), QStringLiteral("Hello from ") + other);
    }

    Section section(source());
    section.resize(360, 200);
    ASSERT_EQ(section.rowViews().size(), 3);
    EXPECT_FALSE(section.placeholderView());
    EXPECT_EQ(section.footerCount(), 2);
    EXPECT_FALSE(section.isFooterVisible());
    const auto rows = section.rowViews();
    EXPECT_EQ(rows[0]->conversation(), conversations[4]);
    EXPECT_EQ(rows[1]->conversation(), conversations[3]);
    EXPECT_EQ(rows[2]->conversation(), conversations[2]);
    EXPECT_EQ(rows[0]->row(), 1);
    EXPECT_FALSE(rows[0]->separatorView()->isHidden());
    EXPECT_TRUE(rows[2]->separatorView()->isHidden()) << "the last shown row has no line under it";
    EXPECT_EQ(rows[0]->lastMessageTextField()->text(), QStringLiteral("Hello from hana@demo.lorimel.test"));
    EXPECT_EQ(rows[0]->badgeLabel()->text(), QStringLiteral("1"));
    EXPECT_FALSE(rows[0]->badgeView()->isHidden());
    EXPECT_FALSE(rows[0]->dateTextField()->text().isEmpty());
    EXPECT_TRUE(rows[0]->presenceImageView()->isHidden()) << "a multi-party conversation shows no presence";
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        section.grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") + QStringLiteral("/dashboard-messaging.png"));
    }

    // A message in the first conversation: its row follows, the list stays.
    const int reloads = section.reloadCount();
    post(conversations[4], QStringLiteral("Still first"));
    EXPECT_EQ(section.rowViews()[0]->conversation(), conversations[4]);
    ASSERT_TRUE(runUntil(
        [&] { return section.rowViews()[0]->lastMessageTextField()->text().contains(QStringLiteral("Still first")); }));
    // In the second: it moves to the top.
    post(conversations[3], QStringLiteral("Now me"));
    ASSERT_TRUE(runUntil([&] { return section.rowViews()[0]->conversation() == conversations[3]; }));
    EXPECT_GT(section.reloadCount(), reloads);
    EXPECT_EQ(section.rowViews()[0]->lastMessageTextField()->text(), QStringLiteral("Now me"));
    EXPECT_EQ(section.rowViews()[0]->badgeLabel()->text(), QStringLiteral("2"));

    // Contact or presence changes redraw the rows without reading the list again.
    const int before = section.reloadCount();
    const int redraws = section.redrawCount();
    NotificationCenter::defaultCenter().post(VQX3ContactReloadedNotification);
    EXPECT_EQ(section.reloadCount(), before);
    EXPECT_EQ(section.redrawCount(), redraws + 1);

    // A row is a button to a screen reader: its press opens the conversation.
    auto* first = section.rowViews()[0];
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(first);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_TRUE(accessible->text(QAccessible::Name).startsWith(first->titleTextField()->text()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(runUntil([&] { return manager->openedConversationArray().contains(conversations[3]); }));
    manager->cleanUp();
}

TEST_F(DashboardSectionTest, TheRowsReadClearlyOnTheDashboardsCardInTheLightAndTheDarkTheme) {
    const auto conversation = conversationFromBob({QStringLiteral("dora@demo.lorimel.test")});
    post(conversation, QStringLiteral("See you at noon"));
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? TestSupport::darkPalette() : light);
        // The dashboard shows the section on its white card.
        QWidget card;
        card.setAutoFillBackground(true);
        QPalette ground = card.palette();
        ground.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        card.setPalette(ground);
        auto* section = new Section(source(), &card);
        card.resize(360, 200);
        section->resize(card.size());
        ASSERT_FALSE(section->rowViews().isEmpty());
        Row* row = section->rowViews()[0];
        const QImage shot = card.grab().toImage();
        for (QWidget* text :
             {static_cast<QWidget*>(row->titleTextField()), static_cast<QWidget*>(row->lastMessageTextField())}) {
            const QRect area(text->mapTo(&card, QPoint(0, 0)), text->size());
            EXPECT_GE(TestSupport::inkContrast(shot, area), 4.5)
                << (dark ? "dark " : "light ") << text->objectName().toStdString();
        }
        if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
            shot.save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                      QStringLiteral("/dashboard-messaging-%1.png").arg(dark ? "dark" : "light"));
        }
    }
    QApplication::setPalette(light);
    manager->cleanUp();
}

TEST_F(DashboardSectionTest, TheBadgeReadsTheCountUpToNinetyNineThenNinetyNinePlus) {
    auto conversation = conversationFromBob({}, 120);
    ASSERT_TRUE(runUntil([&] { return conversation->unreadMessageCount() == 120; }));
    Section section(source());
    ASSERT_EQ(section.rowViews().size(), 1);
    auto* row = section.rowViews()[0];
    EXPECT_EQ(row->badgeLabel()->text(), QStringLiteral("99+"));
    EXPECT_TRUE(row->separatorView()->isHidden());
    ASSERT_EQ(server().markAllRead(conversation->conversationId(), alice), 0);
    ASSERT_TRUE(runUntil([&] { return row->badgeView()->isHidden(); }));
    manager->cleanUp();
}
TEST_F(DashboardSectionTest, ALongPreviewIsCutBeforeTheUnreadBadge) {
    auto conversation = conversationFromBob({}, 1);
    const QString text = QStringLiteral("Could you review my change to the release notes when you have a minute?");
    post(conversation, text);
    Section section(source());
    section.resize(364, 200); // the dashboard's width in the main window at its default width
    section.show();
    ASSERT_EQ(section.rowViews().size(), 1);
    auto* row = section.rowViews()[0];
    ASSERT_TRUE(runUntil([&] { return !row->badgeView()->isHidden() && row->lastMessageTextField()->text() == text; }));
    auto* preview = qobject_cast<VQX3ElidedLabel*>(row->lastMessageTextField());
    ASSERT_TRUE(preview);
    const QRect badge = row->badgeView()->geometry();
    EXPECT_LT(preview->geometry().right(), badge.left() - 2) << "the preview ends before the badge";
    EXPECT_TRUE(preview->shownText().endsWith(QChar(0x2026))) << "and is cut where it does not fit";
    EXPECT_LE(preview->fontMetrics().horizontalAdvance(preview->shownText()), preview->contentsRect().width());
    EXPECT_EQ(preview->text(), text) << "the whole text stays the label's";
    manager->cleanUp();
}
} // namespace DashboardSectionTesting
