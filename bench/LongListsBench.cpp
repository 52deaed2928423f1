// The long lists at 100,000 rows, each beside its floor (a bare QListView over the same
// rows' texts): the first screen, from making the list to the first paint of its rows,
// and a scroll to the end a screenful (a page step) at a time, each step painted at once, with its
// mean and slowest frame. The History list's own figures are in CallHistoryListBench.

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/ContactsUI/VQX3ContactListTableView.h"
#include "Sources/ContactsUI/VQX3ContactsTableViewDataProvider.h"

#include "Sources/Messaging/VQX3MessageListView.h"
#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3QIBMessageRowDelegate.h"
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"

#include "Sources/Meetings/VQX3LocalCalendarAdapters.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/MeetingsUI/VQX3MeetingRowDelegate.h"
#include "Sources/MeetingsUI/VQX3MeetingsListModel.h"
#include "Sources/Toolkit/VQX3RowList.h"

#include "Platform/VornuKexcore/Contacts/Internal/KXLocalAddressBook.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"

namespace {

constexpr int longListRows = 100000;
constexpr QSize longListSize(364, 700);

bool longListRunUntil(const std::function<bool()>& condition, int timeoutMs = 300000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The floor's rows: the texts the list shows, one a row.
class LongListFloorModel : public QAbstractListModel {
public:
    explicit LongListFloorModel(const QStringList* texts) : m_texts(texts) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_texts->size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(m_texts->at(index.row())) : QVariant();
    }

private:
    const QStringList* m_texts;
};

// A list made for one measurement: its widget (shown as a window) and the scroll area
// that holds its rows.
struct LongListView {
    std::unique_ptr<QWidget> widget;
    QAbstractScrollArea* scrollArea = nullptr;
    std::unique_ptr<QObject> owned; // what the view reads, made with it
};

using LongListMaker = std::function<LongListView()>;

LongListView longListFloor(const QStringList* texts) {
    LongListView view;
    auto* list = new QListView;
    auto model = std::make_unique<LongListFloorModel>(texts);
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setModel(model.get());
    view.widget.reset(list);
    view.scrollArea = list;
    view.owned = std::move(model);
    return view;
}

// Counts the paints of a view and what it holds that show rows: a list that lays its
// rows out in batches paints its empty viewport first.
class LongListPaints : public QObject {
public:
    QWidget* view = nullptr;
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && view &&
            (watched == view || view->isAncestorOf(static_cast<QWidget*>(watched)))) {
            const auto* list = qobject_cast<const QAbstractItemView*>(view);
            if (!list || list->indexAt(QPoint(1, 1)).isValid()) {
                ++paints;
            }
        }
        return false;
    }
};

void longListFirstScreen(benchmark::State& state, const LongListMaker& make) {
    for (auto _ : state) {
        LongListPaints paints;
        qApp->installEventFilter(&paints);
        LongListView view = make();
        paints.view = view.widget.get();
        view.widget->resize(longListSize);
        view.widget->show();
        longListRunUntil([&] { return paints.paints > 0; });
        state.PauseTiming();
        qApp->removeEventFilter(&paints);
        view.widget.reset();
        view.owned.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// A scroll a screenful at a time to the end, or through the first maxFrames screens.
void longListScroll(benchmark::State& state, const LongListMaker& make, qint64 maxFrames = -1) {
    LongListView view = make();
    view.widget->resize(longListSize);
    view.widget->show();
    QWidget* viewport = view.scrollArea->viewport();
    longListRunUntil([&] { return viewport->isVisible(); });
    QCoreApplication::processEvents();
    QScrollBar* bar = view.scrollArea->verticalScrollBar();
    double slowest = 0;
    double total = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        bar->setValue(0);
        QCoreApplication::processEvents();
        for (int value = 0; value < bar->maximum() && frames != maxFrames;) {
            // A screenful: the page step, in pixels or in rows as the list scrolls.
            value = std::min(bar->maximum(), value + bar->pageStep());
            QElapsedTimer frame;
            frame.start();
            bar->setValue(value);
            viewport->repaint();
            const double ms = double(frame.nsecsElapsed()) / 1e6;
            slowest = std::max(slowest, ms);
            total += ms;
            ++frames;
        }
    }
    state.counters["frames"] = double(frames);
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
    state.counters["slowest_frame_ms"] = slowest;
}

// Local contacts: 100,000 in the address book, loaded by the contacts manager.
struct LongListContacts {
    QTemporaryDir folder;
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    QStringList names;

    class Loads : public VQX3ContactsManagerDelegate {
    public:
        int loads = 0;
        void contactsListDidFinishLoading() override { ++loads; }
    };
    std::shared_ptr<Loads> loads = std::make_shared<Loads>();

    LongListContacts() {
        const QString path = folder.path() + QStringLiteral("/AddressBook.sqlite");
        {
            KXLocalAddressBook book(path);
            QList<KXContactData> contacts;
            contacts.reserve(longListRows);
            for (int i = 0; i < longListRows; ++i) {
                KXContactData data;
                data.firstName = QStringLiteral("Member%1").arg(i % 997);
                data.lastName = QStringLiteral("Surname%1").arg(i, 6, 10, QLatin1Char('0'));
                data.phoneNumbers.append({QStringLiteral("+1 (555) 5%1").arg(i, 6, 10, QLatin1Char('0')),
                                          KXContactPhoneNumberType::Mobile, true, true});
                contacts.append(data);
            }
            bool done = false;
            book.insertAll(contacts, [&](const auto&, const auto&) { done = true; });
            longListRunUntil([&] { return done; });
        }
        const QString user = QStringLiteral("longlists@demo.lorimel.test");
        service = KXContactService::create(user, path);
        manager = std::make_shared<VQX3ContactsManager>();
        manager->setDelegate(loads);
        manager->setContactService(service);
        service->start();
        longListRunUntil([&] { return loads->loads > 0 && manager->contactsCount() >= longListRows; });
        for (const auto& contact : manager->sortedContacts()) {
            names.append(contact->displayName());
        }
    }
    static LongListContacts& shared() {
        static LongListContacts contacts;
        return contacts;
    }
    LongListView view() {
        LongListView view;
        auto session = TestSupport::defaultContainerMainWindowSession();
        auto provider = std::make_unique<VQX3ContactsTableViewDataProvider>(session, manager);
        auto* table =
            new VQX3ContactListTableView(0, session->sharedAudioFeatureManager(), session->sharedVideoFeatureManager());
        table->setProvider(provider.get());
        view.widget.reset(table);
        view.scrollArea = table;
        view.owned = std::move(provider);
        return view;
    }
};

void BM_LongListLocalContactsFirstScreen(benchmark::State& state) {
    auto& contacts = LongListContacts::shared();
    longListFirstScreen(state, [&] { return contacts.view(); });
    state.counters["rows"] = double(contacts.manager->contactsCount());
}
void BM_LongListLocalContactsFloorFirstScreen(benchmark::State& state) {
    auto& contacts = LongListContacts::shared();
    longListFirstScreen(state, [&] { return longListFloor(&contacts.names); });
    state.counters["rows"] = double(contacts.names.size());
}
void BM_LongListLocalContactsScroll(benchmark::State& state) {
    auto& contacts = LongListContacts::shared();
    longListScroll(state, [&] { return contacts.view(); });
}
void BM_LongListLocalContactsFloorScroll(benchmark::State& state) {
    auto& contacts = LongListContacts::shared();
    longListScroll(state, [&] { return longListFloor(&contacts.names); });
}

BENCHMARK(BM_LongListLocalContactsFloorFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongListLocalContactsFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongListLocalContactsFloorScroll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListLocalContactsScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

// A search of the contacts while the list of 100,000 shows: from the phrase to the first
// paint of its results. The results of a section are at most 51 (the search asks the
// address book and the directory for no more), so the results list itself stays short;
// what grows with the contacts is finding them. "Member5" matches a tenth of the
// contacts (the search stops at 51), "nobody" none (every contact is looked at).
void longListSearch(benchmark::State& state, const QString& phrase) {
    auto& contacts = LongListContacts::shared();
    LongListView view = contacts.view();
    auto* table = static_cast<VQX3ContactListTableView*>(view.widget.get());
    auto* provider = static_cast<VQX3ContactsTableViewDataProvider*>(view.owned.get());
    view.widget->resize(longListSize);
    view.widget->show();
    longListRunUntil([&] { return table->viewport()->isVisible(); });
    QCoreApplication::processEvents();
    const auto showsResults = [&] {
        const QModelIndex first = provider->index(0);
        return provider->rowCount() > 0 && !contacts.manager->isLocalSearching() &&
               first.data(VQX3ContactsTableViewBaseDataProvider::KindRole).toInt() ==
                   int(VQX3ContactListRow::Kind::SearchHeader);
    };
    int shown = 0;
    // The main thread's longest stretch without taking an event: the phrase's own call,
    // or one turn of the loop while the search runs.
    double longestTurnMs = 0;
    for (auto _ : state) {
        LongListPaints paints;
        qApp->installEventFilter(&paints);
        paints.view = table;
        QElapsedTimer turn;
        turn.start();
        contacts.manager->searchPhrase(phrase);
        longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
        while (!(showsResults() && paints.paints > 0)) {
            turn.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
        }
        state.PauseTiming();
        qApp->removeEventFilter(&paints);
        shown = provider->rowCount();
        contacts.manager->cancelSearch();
        longListRunUntil([&] { return !showsResults(); });
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["contacts"] = double(contacts.manager->contactsCount());
    state.counters["rows_shown"] = double(shown);
    state.counters["main_thread_longest_ms"] = longestTurnMs;
}
void BM_LongListContactSearchManyMatches(benchmark::State& state) { longListSearch(state, QStringLiteral("Member5")); }
void BM_LongListContactSearchNoMatch(benchmark::State& state) { longListSearch(state, QStringLiteral("nobody")); }

BENCHMARK(BM_LongListContactSearchManyMatches)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongListContactSearchNoMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

// A conversation of 100,000 messages, all in the conversation (paged in to the oldest):
// the table as the conversation view makes it, its rows as high as their texts.
struct LongListConversation {
    std::shared_ptr<VQX3MessagingConversation> conversation;
    QStringList texts;

    LongListConversation() {
        const auto start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
        auto bob = std::make_shared<KXMessagingParticipant>(QStringLiteral("bob@demo.lorimel.test"), false);
        auto alice = std::make_shared<KXMessagingParticipant>(QStringLiteral("alice@demo.lorimel.test"), true);
        const QString words = QStringLiteral("the harbour plans for next quarter need another look ");
        QList<std::shared_ptr<KXMessage>> all;
        all.reserve(longListRows);
        for (int i = longListRows - 1; i >= 0; --i) {
            all.append(std::make_shared<KXMessage>(
                std::weak_ptr<KXMessagingConversation>(), QStringLiteral("msg-%1").arg(i), KXMessageType::Text,
                KXMessageStatus::Completed, QStringLiteral("%1: ").arg(i) + words.repeated(1 + i % 4),
                i % 3 ? bob : alice, start.addSecs(qint64(i) * 90)));
        }
        conversation = std::make_shared<VQX3MessagingConversation>(nullptr);
        conversation->addMessagesFromArray(all, true);
        conversation->refreshQIBMessages();
        for (int i = 0; i < longListRows; ++i) {
            texts.append(all.at(longListRows - 1 - i)->body());
        }
    }
    static LongListConversation& shared() {
        static LongListConversation conversation;
        return conversation;
    }
    LongListView view() {
        LongListView view;
        auto provider = std::make_unique<VQX3QIBMessagesDataProvider>();
        auto* table = new VQX3MessageListView;
        table->setModel(provider.get());
        table->setItemDelegate(new VQX3QIBMessageRowDelegate(provider.get(), nullptr, table));
        table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setUniformItemSizes(false);
        table->setResizeMode(QListView::Adjust);
        provider->setTableWidth(longListSize.width());
        provider->configureWithConversation(conversation);
        view.widget.reset(table);
        view.scrollArea = table;
        view.owned = std::move(provider);
        return view;
    }
};

void BM_LongListConversationFirstScreen(benchmark::State& state) {
    auto& conversation = LongListConversation::shared();
    longListFirstScreen(state, [&] { return conversation.view(); });
}
void BM_LongListConversationFloorFirstScreen(benchmark::State& state) {
    auto& conversation = LongListConversation::shared();
    longListFirstScreen(state, [&] { return longListFloor(&conversation.texts); });
}
// Each screen of rows not shown before is measured and the rows laid out again: the
// scroll takes the first 2,000 screens (a fifth of the conversation), as the floor's.
void BM_LongListConversationScroll(benchmark::State& state) {
    auto& conversation = LongListConversation::shared();
    longListScroll(
        state, [&] { return conversation.view(); }, 2000);
}
void BM_LongListConversationFloorScroll(benchmark::State& state) {
    auto& conversation = LongListConversation::shared();
    longListScroll(
        state, [&] { return longListFloor(&conversation.texts); }, 2000);
}

BENCHMARK(BM_LongListConversationFloorFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongListConversationFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongListConversationFloorScroll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListConversationScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

// The meetings list of 100,000 meetings (a week of a very busy calendar), as the
// Meetings tab makes it: its model, its row delegate and its uniform rows. The rows'
// reload (the meetings manager's rebuild hands the same meetings again) is timed too.
// The meetings log that the bench's container gives no client: run it with 2>/dev/null.
struct LongListMeetings {
    QList<std::shared_ptr<VQX3Meeting>> meetings;
    QStringList titles;

    LongListMeetings() {
        auto calendar = std::make_shared<VQX3LocalCalendar>(
            LocalCalendarInfo{QStringLiteral("work"), QStringLiteral("Work"), QColor(Qt::blue), {}, {}, {}});
        const QDateTime start = QDateTime::currentDateTime().addDays(1);
        meetings.reserve(longListRows);
        for (int i = 0; i < longListRows; ++i) {
            LocalCalendarEvent event;
            event.identifier = QStringLiteral("meeting-%1").arg(i);
            event.calendarIdentifier = QStringLiteral("work");
            event.title = QStringLiteral("Harbour review %1").arg(i);
            event.location = QStringLiteral("Room %1").arg(i % 40);
            event.start = start.addSecs(qint64(i) * 6);
            event.end = event.start.addSecs(1800);
            meetings.append(
                VQX3Meeting::initWithCalendarEvent(std::make_shared<VQX3LocalCalendarEvent>(event, calendar), {}));
            titles.append(event.title);
        }
    }
    static LongListMeetings& shared() {
        static LongListMeetings meetings;
        return meetings;
    }
    LongListView view() {
        LongListView view;
        auto model = std::make_unique<VQX3MeetingsListModel>();
        model->setMeetings(meetings);
        auto* table = new VQX3RowListView;
        table->setSpacing(0);
        table->setUniformItemSizes(true);
        table->setLayoutMode(QListView::SinglePass);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setRowDelegate(new VQX3MeetingRowDelegate(TestSupport::defaultContainerHistorySession(), table));
        table->setModel(model.get());
        view.widget.reset(table);
        view.scrollArea = table;
        view.owned = std::move(model);
        return view;
    }
};

void BM_LongListMeetingsFirstScreen(benchmark::State& state) {
    auto& meetings = LongListMeetings::shared();
    longListFirstScreen(state, [&] { return meetings.view(); });
}
void BM_LongListMeetingsFloorFirstScreen(benchmark::State& state) {
    auto& meetings = LongListMeetings::shared();
    longListFirstScreen(state, [&] { return longListFloor(&meetings.titles); });
}
void BM_LongListMeetingsReload(benchmark::State& state) {
    auto& meetings = LongListMeetings::shared();
    VQX3MeetingsListModel model;
    model.setMeetings(meetings.meetings);
    // A screenful of rows was read (and their meetings followed) before the rebuild.
    for (int row = 0; row < 20; ++row) {
        model.index(row).data(Qt::DisplayRole);
    }
    for (auto _ : state) {
        model.setMeetings(meetings.meetings);
    }
}
void BM_LongListMeetingsScroll(benchmark::State& state) {
    auto& meetings = LongListMeetings::shared();
    longListScroll(state, [&] { return meetings.view(); });
}
void BM_LongListMeetingsFloorScroll(benchmark::State& state) {
    auto& meetings = LongListMeetings::shared();
    longListScroll(state, [&] { return longListFloor(&meetings.titles); });
}

BENCHMARK(BM_LongListMeetingsFloorFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongListMeetingsFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongListMeetingsReload)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListMeetingsFloorScroll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListMeetingsScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
