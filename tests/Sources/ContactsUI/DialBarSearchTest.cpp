#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/ContactsUI/VQX3ContactsUIInstall.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"

#include "NoGraphSession.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window's dial bar, as the contacts' screens hand it out: the unified search
// has taken its field over.
class DialBarSearchTest : public testing::Test {
protected:
    void SetUp() override {
        // What the bar itself would search goes to the fixture.
        struct Actions final : VQX3DialBarViewController::Actions {
            explicit Actions(DialBarSearchTest& test) : test(test) {}
            bool dial(const QString& number) override {
                test.calls << number;
                return true;
            }
            void search(const QString& phrase) override { test.searches << phrase; }
            DialBarSearchTest& test;
        };
        VQX3MainWindowHosts::bars().dialBar = [this](QWidget* parent) {
            auto* bar = new VQX3DialBarViewController(parent);
            bar->setActions(std::make_shared<Actions>(*this));
            return bar;
        };
        VQX3ContactsUIInstall::install(session);
        bar.reset(qobject_cast<VQX3DialBarViewController*>(VQX3MainWindowHosts::bars().dialBar(nullptr)));
        ASSERT_TRUE(bar);
        bar->resize(420, 44);
        bar->show();
        TestSupport::processEvents();
    }
    void TearDown() override {
        bar.reset();
        VQX3MainWindowHosts::resetServices();
    }

    const std::shared_ptr<NoGraphSession> session = std::make_shared<NoGraphSession>();
    std::unique_ptr<VQX3DialBarViewController> bar;
    QStringList searches;
    QStringList calls;
};

// Typing searches once, through the unified search after the typing stops; the bar only
// widens its field and starts no search of its own at the first key or at a pause.
TEST_F(DialBarSearchTest, TheUnifiedSearchAloneSearchesWhatIsTypedInTheBar) {
    auto* search = bar->findChild<VQX3UnifiedSearchViewController*>();
    ASSERT_TRUE(search) << "the unified search took the field over";
    QLineEdit* field = bar->searchField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Bob"));
    EXPECT_TRUE(search->isSearchPending()) << "the unified search waits for the typing to stop";
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return bar->searchFieldRightSpace() == VQX3DialBarViewController::ExpandedRightSpace; }, 3000))
        << "typing still widens the field";
    ASSERT_TRUE(TestSupport::runUntil([&] { return !search->isSearchPending(); }, 3000));
    EXPECT_TRUE(searches.isEmpty()) << "the bar searched the typed text itself";

    field->clear();
    QTest::keyClicks(field, QStringLiteral("5000"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{QStringLiteral("5000")}) << "Return still calls the number";
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(search->isSearchPending()) << "the call ends the search that waited";
    EXPECT_TRUE(searches.isEmpty());
}

} // namespace
