/*
 * Checks the error list in three stages: the wording chosen for a notification, the rows and
 * counts a list controller derives from the error center, and the pixels it draws. The wording
 * comes from static functions that depend on the notification's type and data and, for some types,
 * on the client set in the shared error center. The list tests fill that same shared center and
 * expect exact counts, so the entries they add must be the only ones in it. Time in the refresh
 * test moves only through a manual clock, so nothing there waits on real seconds.
 */
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/VQX3ErrorDomains.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Notifications/VQX3ErrorNotificationView.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using Texts = VQX3ErrorCenterViewController;

// Builds a notification without adding it to the shared center, so the text tests leave no rows
// behind for the list tests.
VQX3ErrorNotificationPtr entry(qint64 type, const QVariant& data = QVariant()) {
    return std::make_shared<VQX3ErrorNotification>(type, data);
}

// Builds the nested data that a credential notification carries: a cache for the service, a
// challenge on that cache, and the error data around the challenge. The cache's empty-password
// flag reaches the text: type 70 with the flag set asks for a username only, while type 70 without
// data asks for both username and password.
QVariant credentialFor(const QString& service, bool emptyPasswordAllowed) {
    auto cache = std::make_shared<VQXLCredentialCache>(service, std::weak_ptr<VQXLCredentialMediator>());
    cache->setEmptyPasswordAllowed(emptyPasswordAllowed);
    auto challenge = std::make_shared<VQXLChallenge>(cache, VQXLAuthenticationChallenge(), QVariantMap());
    // The variant must hold exactly this shared pointer type, because reading a QVariant as an
    // unrelated type yields a default value instead of the data.
    return QVariant::fromValue(std::make_shared<VQX3CredentialErrorData>(VQX3CredentialErrorData{challenge, {}}));
}

TEST(ErrorCenterTexts, TitlesAndDescriptionsByType) {
    struct Case {
        qint64 type;
        QVariant data;
        QString title;
        QString description;
    };
    // Type alone does not settle the text. For type 0 the error code decides, so 7 gives the
    // invalid login text and 8 the limited service text. Type 21 inserts its string into the
    // sentence, type 64 takes both texts from its map, and type 110 yields two empty strings.
    const Case cases[] = {
        {0, QVariant::fromValue(Error(KXErrorDomain, 7)), "Phone Service", "Invalid username or password"},
        {0, QVariant::fromValue(Error(KXErrorDomain, 8)), "VoIP Service Limited",
         "VoIP phone service is currently available with limited service"},
        {70, credentialFor("VornuSipService", true), "Phone Service", "Username is required"},
        {70, {}, "Phone Service", "Username and password are required"},
        {3, {}, "Phone Service", "Invalid username or password"},
        {104, {}, "Lorimel Meeting Services Sign In Problem", "Incorrect username or password for your Meeting Room."},
        {13, {}, "Contact Service Unavailable", "Contact service is currently unavailable"},
        {21, QVariant(QStringLiteral("2007")), "Exchange Version Unsupported",
         "Exchange server 2007 is not supported. Please contact your support team."},
        {106,
         {},
         "",
         "Call history could not be updated. The local call log will be used but may be out of date. Try "
         "signing out and back in again later to update the call records."},
        {64,
         QVariantMap{{VQX3ErrorCenterCertificateErrorTitleKey, "T"},
                     {VQX3ErrorCenterCertificateErrorDescriptionKey, "D"}},
         "T", "D"},
        {1, {}, "Brindlemarch", "Invalid username or password"},
        {110, {}, "", ""},
    };
    for (const auto& c : cases) {
        // A failure prints only the type, which does not tell rows of equal type apart: 0 and 70
        // each occur twice, so compare the reported text as well.
        const auto text = Texts::textForNotification(entry(c.type, c.data));
        EXPECT_EQ(text.title, c.title) << c.type;
        EXPECT_EQ(text.description, c.description) << c.type;
    }
    EXPECT_FALSE(Texts::textForNotification(entry(23, 1)).title.isEmpty());
    // The break separates title from description. Type 106 has an empty title and so gets no
    // break, while type 13 has both parts and does.
    EXPECT_FALSE(Texts::attributedDescriptionForNotification(entry(106)).contains("<br>"));
    EXPECT_TRUE(Texts::attributedDescriptionForNotification(entry(13)).contains("<br>"));
}

TEST(ErrorCenterTexts, OAuthServicesPhrase) {
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    // The text functions take no client argument, so setting one on the shared center is how its
    // configuration reaches them.
    VQX3ErrorCenter::sharedInstance().setClient(client);
    auto data = client->configurationManager()->configurationData();
    EXPECT_EQ(Texts::textForNotification(entry(111)).description, "Invalid username or password");
    // This switch alone changes the wording of type 111; the configuration is untouched until the
    // next step.
    client->credentialMediator()->setOAuthInUse(true);
    EXPECT_EQ(Texts::textForNotification(entry(111)).description, "Sign in is required for Auto-Configuration.");
    // Both flags are set before the next check, which therefore proves the joined phrase and not
    // which flag adds which name. One name stands alone, and three are joined as "A, B and C".
    data->setValueForKeyPath("qibConfiguration.esmEnabled", true);
    data->setValueForKeyPath("vornuKexcoreConfiguration.vyrEnabled", true);
    EXPECT_EQ(Texts::textForNotification(entry(111)).description,
              "Sign in is required for Auto-Configuration, Multimedia Messaging and Device Services.");
    EXPECT_EQ(Texts::textForNotification(entry(112)).title, "Vornu Authorization Unavailable");
    EXPECT_EQ(Texts::textForNotification(entry(112)).description,
              "There is a problem with Sign In service required for Auto-Configuration, Multimedia Messaging and "
              "Device Services. Lorimel will try to reconnect automatically.");
}

// Records each reported count, so a test sees how many calls arrived as well as their values.
struct CountDelegate : VQX3ErrorCenterViewControllerDelegate {
    QList<int> counts;
    void numberOfErrorNotificationsDidChange(int count) override { counts << count; }
};

TEST(ErrorCenterList, FollowsCenterAndCoalescesRefreshes) {
    auto clock = std::make_shared<ManualClock>();
    // Installed before the list exists, so that its delayed refresh is timed by this clock and
    // runs only on advance().
    Clock::setCurrent(clock);
    auto& center = VQX3ErrorCenter::sharedInstance();
    // Added before the list is created, which makes the list responsible for entries that were
    // already in the center.
    center.addNotification(70); // informational
    VQX3ErrorCenterViewController list(VQX3AlertHandler::sharedInstance(), VQX3ErrorCenter::sharedInstance());
    auto delegate = std::make_shared<CountDelegate>();
    list.setViewControllerDelegate(delegate);
    center.addNotification(22);
    center.addNotification(13, QVariant::fromValue(Error(KXErrorDomain, 3)));
    // Counts and rows are right before the clock moves; only the call to the delegate waits.
    EXPECT_EQ(list.numberOfErrors(), 2);
    EXPECT_EQ(list.numberOfInfoErrors(), 1);
    // Errors come before informational entries whatever the order of arrival: 70 was added first
    // yet sits in the last row, 2. Row 3 is past the end and gives null.
    EXPECT_EQ(list.errorNotificationAtRow(0)->type(), 22);
    EXPECT_EQ(list.errorNotificationAtRow(2)->type(), 70);
    EXPECT_FALSE(list.errorNotificationAtRow(3));
    clock->advance(1.0);
    // Two additions within the second produce one call with the final count, not one call for
    // each.
    EXPECT_EQ(delegate->counts, QList<int>({3}));

    // An update without notify followed by a removal within the same second still
    // tells the delegate the new count.
    center.addNotification(13, QVariant::fromValue(Error(KXErrorDomain, 4)));
    // Adding 13 again replaced the existing entry, so removing 22 leaves 13 and 70, a count of 2.
    center.removeNotification(22);
    clock->advance(1.0);
    EXPECT_EQ(delegate->counts, QList<int>({3, 2}));

    EXPECT_GE(VQX3ErrorCenterViewController::rowHeightForNotification(center.notification(13)), 54);
    // The view's height is the plain sum of its row heights, with no spacing between or around
    // them.
    EXPECT_EQ(list.computeErrorViewHeight(),
              VQX3ErrorCenterViewController::rowHeightForNotification(center.notification(13)) +
                  VQX3ErrorCenterViewController::rowHeightForNotification(center.notification(70)));
    // Takes the manual clock out of its global place, so later tests do not depend on a time that
    // no one advances.
    Clock::setCurrent(nullptr);
}

TEST(ErrorCenterList, Screenshot) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    center.addNotification(22);
    center.addNotification(106);
    center.addNotification(70);
    VQX3ErrorCenterViewController list(VQX3AlertHandler::sharedInstance(), VQX3ErrorCenter::sharedInstance());
    list.show();
    TestSupport::processEvents();
    const QString dir = qEnvironmentVariableIsSet("LORIMEL_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR")
                            : QDir::homePath();
    const QImage image = list.grab().toImage();
    // Saving is an expectation too, so the chosen folder has to exist and be writable;
    // QImage::save does not create it.
    EXPECT_TRUE(image.save(dir + "/error-center-list.png"));
    EXPECT_EQ(image.width(), 280);
    EXPECT_EQ(list.height(), list.computeErrorViewHeight());
    // Every row is drawn on the theme's white (off-white under the pointer) with its
    // emblem left of its text.
    ASSERT_EQ(list.numberOfRows(), 3);
    for (int row = 0; row < list.numberOfRows(); ++row) {
        SCOPED_TRACE(row);
        VQX3ErrorNotificationView* view = list.rowViewAtRow(row);
        // Widget coordinates are used directly as image pixels here, which matches only at a
        // device pixel ratio of 1.
        const QRect rowRect(view->mapTo(&list, QPoint(0, 0)), view->size());
        const QImage rowShot = image.copy(rowRect);
        const QColor white = VQX3ColorExtension::colorForKeyPath(view->isHighlighted() ? "VQX3OffWhite" : "VQX3White");
        EXPECT_EQ(rowShot.pixelColor(4, 4), white);
        // Each row is cut at TextLeft and both halves must contain something other than the
        // background, so an emblem or text drawn wholly on the wrong side fails.
        const QImage emblem = rowShot.copy(0, 0, VQX3ErrorNotificationView::TextLeft, rowShot.height());
        const QImage text = rowShot.copy(VQX3ErrorNotificationView::TextLeft, 0,
                                         rowShot.width() - VQX3ErrorNotificationView::TextLeft, rowShot.height());
        EXPECT_FALSE(TestSupport::inkBounds(emblem, white).isNull());
        EXPECT_FALSE(TestSupport::inkBounds(text, white).isNull());
    }
}

} // namespace
