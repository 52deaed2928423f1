// Reading the joinable data of 1,000 meetings: the location field and the body of each
// parsed by the meeting text parser, beside a bare pass over the same texts of one plain
// expression for each kind of thing the parser looks for (links, telephone numbers,
// dates and labelled codes): the floor any scan of these texts for joinable data pays.

#include "Sources/Meetings/VQX3MeetingLocationParser.h"
#include "Sources/Meetings/VQX3MeetingsSettings.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

// Times the reading of 1,000 made-up invitations, once with four bare regular expressions and once
// with the meeting parser. Both benchmarks fetch the same location and body pairs before their
// timed loops; a static local builds the list on the first call and later calls return it again.
// The invitations come in four shapes, chosen by i % 4, which mix links, telephone numbers, dates
// and codes. Each benchmark passes a sum of its results to DoNotOptimize, so the compiler cannot
// drop the work.
QList<QPair<QString, QString>> MeetingTextBenchTexts() {
    static const QList<QPair<QString, QString>> texts = [] {
        QList<QPair<QString, QString>> made;
        for (int i = 0; i < 1000; ++i) {
            const QString room = QString::number(7000 + i);
            switch (i % 4) {
            case 0:
                made.append({QStringLiteral("Lorimel meeting %1").arg(room),
                             QStringLiteral("Join the meeting: https://meet.example.test/join/portal?ID=%1\n"
                                            "Or dial %1 from a room system.\nTuesday, March 3, 2026 10:00 AM")
                                 .arg(room)});
                break;
            case 1:
                // arg() pads with zeros to a fixed width: i = 5 gives +1 (555) 010-0005 here, and
                // +44 20 7946 0005 and +49 30 90182005 in the body.
                made.append({QStringLiteral("+1 (555) 010-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                             QStringLiteral("Dial-in: +1 555 010 %1, Access code: 123 456 #\nInternational numbers: "
                                            "+44 20 7946 0%2, +49 30 901820%3\nAgenda: quarterly figures, 2026-03-03 "
                                            "14:00, room 2.14. Questions? Write to the organiser.")
                                 .arg(i % 10000, 4, 10, QLatin1Char('0'))
                                 .arg(i % 1000, 3, 10, QLatin1Char('0'))
                                 .arg(i % 100, 2, 10, QLatin1Char('0'))});
                break;
            case 2:
                made.append({QStringLiteral("Room 2.%1").arg(i % 100),
                             QStringLiteral("Weekly check-in about the roadmap. Notes from last time: "
                                            "https://wiki.example.test/notes/%1 and the board at "
                                            "www.board.example.test/b/%1.")
                                 .arg(i)});
                break;
            default:
                made.append({QStringLiteral("Online"),
                             QStringLiteral("Join at https://meet.lorimel.cloud/abc-%1\nOr call +1 555 010 0199,,4711#"
                                            "\nMeeting ID: 4711 Passcode: 99")
                                 .arg(i)});
                break;
            }
        }
        return made;
    }();
    return texts;
}

void BM_MeetingTextBareRegularExpressionScan(benchmark::State& state) {
    const auto texts = MeetingTextBenchTexts();
    const QRegularExpression links(QStringLiteral(R"((?i)\b(?:https?://|www\.)[^\s<>"]+)"));
    // A match needs at least seven characters from its first digit to its last: the room number
    // 7000 is passed over, while 2026 10 in the first shape's date line just fits.
    const QRegularExpression numbers(QStringLiteral(R"(\+?\d[\d ().\-]{5,}\d)"));
    const QRegularExpression dates(QStringLiteral(R"(\b\d{1,4}[-/.:]\d{1,2}(?:[-/.:]\d{2,4})?)"));
    const QRegularExpression labels(
        QStringLiteral(R"((?i)\b(?:access code|passcode|meeting id|pin)\W*[\d#*][\d#*, ]*)"));
    for (auto _ : state) {
        qsizetype found = 0;
        for (const auto& [location, body] : texts) {
            for (const QString* text : {&location, &body}) {
                for (const QRegularExpression* expression : {&links, &numbers, &dates, &labels}) {
                    auto it = expression->globalMatch(*text);
                    while (it.hasNext()) {
                        // Adds up matched characters, so text that fits two expressions counts
                        // twice.
                        found += it.next().capturedLength(0);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["meetings"] = double(texts.size());
}
BENCHMARK(BM_MeetingTextBareRegularExpressionScan)->Unit(benchmark::kMillisecond);

void BM_MeetingTextParse(benchmark::State& state) {
    VQX3MeetingsSettings settings;
    settings.conferenceFqdnSipDialList = {QStringLiteral("meet.example.test")};
    // The parsers get these settings as an argument as well. The host in the dial list is the one
    // in the first shape's links.
    VQX3MeetingsSettings::setOverride(settings);
    const auto texts = MeetingTextBenchTexts();
    for (auto _ : state) {
        qsizetype found = 0;
        for (const auto& [location, body] : texts) {
            // Each text gets a parser of its own, 2,000 a pass, and the temporary lives until its
            // result has been read. The sum counts bridge numbers, not characters, so only the
            // times of the two benchmarks can be compared.
            found += VQX3MeetingLocationParser(location, 0, settings).parsedLocation()->bridgeNumbers().size();
            found += VQX3MeetingLocationParser(body, 1, settings).parsedLocation()->bridgeNumbers().size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["meetings"] = double(texts.size());
    // Without this the override would still be set for whatever runs next in the process.
    VQX3MeetingsSettings::setOverride(std::nullopt);
}
BENCHMARK(BM_MeetingTextParse)->Unit(benchmark::kMillisecond);

} // namespace
