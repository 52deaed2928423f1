/*
 * Checks how error domains, codes and certificate states become the titles and descriptions shown
 * to a user. Errors are built from a domain and a code, handed to the static methods of
 * VQX3ErrorTranslator, and the returned text is compared. Some lookups run twice: once against the
 * English defaults and once while a Localizations object holds a table of the test's own, which
 * shows that a text really came from a key. Hand-written cases pin single codes, and scans over
 * code ranges check rules for the tables as a whole. Localizations swaps the main bundle for the
 * whole process, so English expectations must be checked before it is constructed or after it is
 * destroyed.
 */
#include "Sources/Core/VQX3ErrorDomains.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3SDKErrorCodes.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/PropertyList.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QHash>

#include <gtest/gtest.h>

#include <vector>

using Type = VQX3CertificateErrorType;
using Source = VQX3CertificateErrorSource;

namespace {

// Serves as the marker for the fallback: when this exact text comes back, the translator found no
// row for the code and showed what the error itself carried.
const QString kOwnDescription = QStringLiteral("The producer's own words.");

// The description is always filled in here, so tests that need an empty or overlong one construct
// Error directly.
Error errorOf(const QString& domain, qint64 code) { return Error(domain, code, kOwnDescription); }

// One expected outcome for a domain and code. Key and english are set together or both null; a row
// with just one of them would make the English test and the lookup test disagree about whether the
// code has a text.
struct DescriptionCase {
    QString domain;
    qint64 code;
    const char* key; // nullptr: no table row, the error's own description is shown
    const char* english;
};

// The edges of the domains' tables: the application's words ahead of the SDK's table,
// a row shared with another domain, gaps, the codes just past a table, a domain whose
// other codes all share one text, and a domain without a table. The tables as a whole
// are checked by the invariants below.
const std::vector<DescriptionCase>& edgeCases() {
    // Built on the first call rather than during static initialisation, so it does not depend on
    // whether domain constants defined elsewhere are ready. Being static also keeps the returned
    // reference valid for the range loops. Neighbouring codes are paired to pin an edge: in the
    // keychain domain 17 has a text while 18 falls back to the error's own description.
    static const std::vector<DescriptionCase> cases = {
        {KXErrorDomain, 7, "VQX3LoginConfigurationWindowController.error.credentialsError",
         "Check your credentials and try again"},
        {KXErrorDomain, 304, "VQX3LoginConfigurationWindowController.errorMessage.mdaMaxDeviceCountExceeded.text",
         "This extension has reached the maximum number of devices. Log in using another credentials or log out from "
         "another devices"},
        {KXErrorDomain, -1, "VQX3ErrorUnknown", "An unknown error occurred."},
        {KXErrorDomain, 1402, "VQX3DrovikDiscoveryError",
         "There was a problem searching for end points. Please try again or enter a manual location."},
        {KXErrorDomain, 723, nullptr, nullptr},
        {KXErrorDomain, 1401, nullptr, nullptr},
        {KXErrorDomain, 1600, "VQX3ErrorGroupDefaultMessage", "The Contact Group could not be created at this time."},
        {KXErrorDomain, 1612, nullptr, nullptr},
        {VQXLClientConfigurationErrorDomain, 11, nullptr, nullptr},
        {VQXLKeychainUtilitiesErrorDomain, 17, "VQX3ClientCertificatePrivateKeychainError",
         "Operation failed due to problem with private keychain"},
        {VQXLKeychainUtilitiesErrorDomain, 2, nullptr, nullptr},
        {VQXLKeychainUtilitiesErrorDomain, 18, nullptr, nullptr},
        {VQXLClientIdentityManagerErrorDomain, 4, nullptr, nullptr},
        {VQXLConfigurationRetrieverErrorDomain, 7, nullptr, nullptr},
        {VQXLConfigurationUpdateErrorDomain, 99, "VQX3ConfigurationUpdateErrorMessageInternalError",
         "Unexpected exception in processing the update request."},
        {VQXLDnsServiceDiscovererErrorDomain, 3, "VQX3LoginConfigurationWindowController.error.timeout.emailError",
         "No auto configuration file available. Check your email address or click the gear icon for other options"},
        {VQXLDnsServiceDiscovererErrorDomain, 4, nullptr, nullptr},
        {VQXLGimloAccountDiscovererErrorDomain, 5, nullptr, nullptr},
        {VQX3SharedControlErrorDomain, 2, nullptr, nullptr},
        {RZTovrelErrorDomain, 1, "VQX3TovrelGenericError", "Sorry, there was a problem with Tovrel. Please try again."},
        {RZTovrelErrorDomain, 0, nullptr, nullptr},
        {RZTovrelErrorDomain, 4, nullptr, nullptr},
        {RZTovrelErrorDomain, 13, nullptr, nullptr},
        // Any other domain, even with a code the SDK knows.
        {QStringLiteral("NSURLErrorDomain"), 7, nullptr, nullptr},
    };
    return cases;
}

// Every domain the translator has a table for, and one it has none for.
const QStringList& domains() {
    // The scans visit just the domains listed here, so a domain that gains a table must be added
    // or its texts go unchecked. The last entry has no table and keeps the fallback path inside
    // the scans.
    static const QStringList all = {KXErrorDomain,
                                    VQXLClientConfigurationErrorDomain,
                                    VQXLKeychainUtilitiesErrorDomain,
                                    VQXLClientIdentityManagerErrorDomain,
                                    VQXLConfigurationRetrieverErrorDomain,
                                    VQXLConfigurationUpdateErrorDomain,
                                    VQXLDnsServiceDiscovererErrorDomain,
                                    VQXLGimloAccountDiscovererErrorDomain,
                                    VQX3SharedControlErrorDomain,
                                    RZTovrelErrorDomain,
                                    QStringLiteral("NSURLErrorDomain")};
    return all;
}
// Starts one below -1, the lowest code the edge cases give a text, so the scan also crosses the
// lower end of the SDK's table.
constexpr qint64 kFirstScannedCode = -2;
constexpr qint64 kLastScannedCode = 1700; // past every table's last code
// The SDK's codes run to the contact groups; the other domains' tables end far lower.
qint64 lastScannedCode(const QString& domain) { return domain == KXErrorDomain ? kLastScannedCode : 40; }

// Labels a failure inside a loop, where the line number alone would not tell which row failed; the
// first row reads as its domain followed by 7.
QString caseName(const DescriptionCase& row) { return row.domain + QLatin1Char(' ') + QString::number(row.code); }

// Points the main bundle at a "Localizable" table of the test's own, for as long as it lives.
class Localizations {
public:
    // The order matters: the file is written first, then the bundle is pointed at its folder, and
    // the lookup table is reset last so that entries loaded from the previous bundle are not used
    // for the new one.
    explicit Localizations(const QVariantMap& table) {
        const QString root = TestSupport::homeDirectory() + QStringLiteral("/Resources");
        QDir().mkpath(root);
        m_written = PropertyList::writeFile(root + QStringLiteral("/Localizable.plist"), table);
        Bundle::setMainBundle(root);
        VQX3ResetLocalizationTable();
    }
    // Goes back to the default bundle and resets again, so that later tests in the same process do
    // not read this table. It runs on an early return from a failed ASSERT too.
    ~Localizations() {
        Bundle::setMainBundle(Bundle::defaultResourcePath());
        VQX3ResetLocalizationTable();
    }
    // A constructor cannot use ASSERT_TRUE, which returns from the enclosing function, so the
    // outcome is kept here for the test to assert. Without that check a failed write would show up
    // as a confusing run of text mismatches.
    bool written() const { return m_written; }

private:
    bool m_written = false;
};

// Every key the translator and the SDK's table use, with the English text it stands for.
QHash<QString, QString> everyKey() {
    QHash<QString, QString> keys;
    for (const auto& row : VQX3ErrorTranslator::localizationRows()) {
        keys.insert(row.key, row.englishDefault);
    }
    // The SDK's table is reached one code at a time, so a row above kLastScannedCode would be
    // missing from the result and its marked text would then count as unknown.
    for (qint64 code = kFirstScannedCode; code <= kLastScannedCode; ++code) {
        if (const auto row = VQX3SDKErrorCodes::descriptionRow(code)) {
            keys.insert(row->key, row->englishDefault);
        }
    }
    return keys;
}

// Turns VQX3ErrorUnknown into <<VQX3ErrorUnknown>>, a form that differs from both the bare key and
// the English text, so a result shows which key it was looked up under.
QString marked(const QString& key) { return QStringLiteral("<<") + key + QStringLiteral(">>"); }

} // namespace

// Runs without a Localizations object, so rows with a key are expected in their English default.
// Rows without one must hand back kOwnDescription unchanged.
TEST(ErrorTranslatorTest, DescribesTheTablesEdgesFromTheTableOrTheErrorsOwnText) {
    for (const auto& row : edgeCases()) {
        const QString expected = row.english ? QString::fromUtf8(row.english) : kOwnDescription;
        EXPECT_EQ(VQX3ErrorTranslator::descriptionForError(errorOf(row.domain, row.code)), expected)
            << caseName(row).toStdString();
    }
}

// Uses the same rows as the English test but replaces each text by one derived from its key. A
// description that was hard-coded, or looked up under another key, would pass the English test and
// fail here.
TEST(ErrorTranslatorTest, LooksTheDescriptionsUpUnderTheirKeys) {
    QVariantMap table;
    for (const auto& row : edgeCases()) {
        if (row.key) {
            table.insert(QString::fromUtf8(row.key), QStringLiteral("translated ") + row.key);
        }
    }
    const Localizations translated(table);
    ASSERT_TRUE(translated.written());
    for (const auto& row : edgeCases()) {
        // Rows without a key are expected to keep the error's own words even with a table
        // installed, so a translation for one code must not leak into a gap beside it.
        const QString expected = row.key ? QStringLiteral("translated ") + row.key : kOwnDescription;
        EXPECT_EQ(VQX3ErrorTranslator::descriptionForError(errorOf(row.domain, row.code)), expected)
            << caseName(row).toStdString();
    }
}

TEST(ErrorTranslatorTest, EveryRowOfTheTablesHasAKeyAndAnEnglishText) {
    const auto rows = VQX3ErrorTranslator::localizationRows();
    // Guards against a pass by default: with an empty list the loop below would check nothing. It
    // is an ASSERT because the rest of the test means little without rows.
    ASSERT_GT(rows.size(), 50);
    QHash<QString, QString> englishOfKey;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        EXPECT_TRUE(row.key.startsWith("VQX3"));
        EXPECT_FALSE(row.englishDefault.trimmed().isEmpty());
        // A text equal to its key would look like a failed lookup to the user, and the English
        // scan, which rejects texts that are keys, would trip over it too.
        EXPECT_NE(row.englishDefault, row.key);
        // A key shared by several rows stands for one text.
        const auto known = englishOfKey.constFind(row.key);
        // Compared before the insert below, which would overwrite the earlier text and hide the
        // difference. The insert may also rehash, so the iterator must not be used after it.
        if (known != englishOfKey.cend()) {
            EXPECT_EQ(*known, row.englishDefault);
        }
        englishOfKey.insert(row.key, row.englishDefault);
    }
    // The SDK's table: one key per code, each with its English text, none standing for
    // another text in the translator's tables.
    QHash<QString, qint64> codeOfKey;
    for (qint64 code = kFirstScannedCode; code <= kLastScannedCode; ++code) {
        const auto row = VQX3SDKErrorCodes::descriptionRow(code);
        if (!row) {
            continue;
        }
        SCOPED_TRACE(code);
        EXPECT_FALSE(row->englishDefault.trimmed().isEmpty());
        EXPECT_FALSE(codeOfKey.contains(row->key)) << "also code " << codeOfKey.value(row->key);
        codeOfKey.insert(row->key, code);
        // A key may appear in both tables, but a localization file holds one entry per key, so two
        // different English texts under it could not both be translated.
        if (englishOfKey.contains(row->key)) {
            EXPECT_EQ(englishOfKey.value(row->key), row->englishDefault);
        }
    }
}

// Scans the listed domains twice, in English and then with each text replaced by its marked key.
// The second pass finds texts that bypass the lookup, which the first cannot tell apart from
// proper ones.
TEST(ErrorTranslatorTest, EveryTextShownIsLookedUpUnderAKey) {
    const QHash<QString, QString> keys = everyKey();
    QVariantMap table;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        table.insert(it.key(), marked(it.key()));
    }
    // Strips two characters from each end and looks up the rest: <<VQX3ErrorUnknown>> has 20
    // characters, so mid takes 16 from position 2. Checking the brackets alone would let through a
    // marked string that is no known key.
    const auto fromAKey = [&keys](const QString& text) {
        return text.startsWith("<<") && text.endsWith(">>") && keys.contains(text.mid(2, text.size() - 4));
    };
    // In English every description reads as a text, never empty and never a key.
    {
        TestSupport::LogCapture quiet; // codes without a text warn
        for (const QString& domain : domains()) {
            for (qint64 code = kFirstScannedCode; code <= lastScannedCode(domain); ++code) {
                // The description is left empty on purpose. A code without a row then has nothing
                // of its own to show, and the translator must still come up with a readable text.
                const QString text = VQX3ErrorTranslator::descriptionForError(Error(domain, code, QString()));
                ASSERT_FALSE(text.trimmed().isEmpty()) << domain.toStdString() << " " << code;
                ASSERT_FALSE(keys.contains(text)) << domain.toStdString() << " " << code;
            }
        }
    }
    // Constructed only after the English pass, since from here on lookups return marked keys.
    // Marked texts hold no placeholders, so messages that fill in a number still come back intact.
    const Localizations translated(table);
    ASSERT_TRUE(translated.written());
    for (const QString& domain : domains()) {
        for (qint64 code = kFirstScannedCode; code <= lastScannedCode(domain); ++code) {
            const QString text = VQX3ErrorTranslator::descriptionForError(errorOf(domain, code));
            ASSERT_TRUE(text == kOwnDescription || fromAKey(text))
                << domain.toStdString() << " " << code << ": " << text.toStdString();
            // Titles get no exemption for the error's own words: even a code without a specific
            // title has to take its generic one from a key.
            ASSERT_TRUE(fromAKey(VQX3ErrorTranslator::titleForError(errorOf(domain, code))));
        }
    }
    // Reaches past both ends of the values that have a name, such as -1 and 20, so the fallback
    // texts for unknown reasons and services are shown to come from keys as well.
    for (int value = -1; value <= 20; ++value) {
        EXPECT_TRUE(fromAKey(VQX3ErrorTranslator::stringForCapabilityDenialReason(value))) << value;
        EXPECT_TRUE(fromAKey(VQX3ErrorTranslator::stringWithCertificateErrorSource(Source(value)))) << value;
    }
    // Starts at 1 because 0 days gives an empty title and description, which no key could account
    // for. Days 1 and 2 have wordings of their own, and 3 and 4 go through the counted one.
    for (qint64 days = 1; days <= 4; ++days) {
        EXPECT_TRUE(fromAKey(VQX3ErrorTranslator::titleForClientCertificateExpirationDate(days))) << days;
        EXPECT_TRUE(fromAKey(VQX3ErrorTranslator::descriptionForClientCertificateExpirationDate(days))) << days;
    }
}

// The limit is put in after the lookup, so a translation has to keep the %lu placeholder: "At most
// %lu characters." becomes "At most 40 characters." The English form is checked first, while the
// default bundle is still in place.
TEST(ErrorTranslatorTest, FillsTheGroupNameLimitIntoItsText) {
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForError(errorOf(KXErrorDomain, 1610)),
              "Your name exceeds the maximum 40 characters allowed.");
    const Localizations translated({{"VQX3ErrorGroupNameExceedsMaxLength", "At most %lu characters."}});
    ASSERT_TRUE(translated.written());
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForError(errorOf(KXErrorDomain, 1610)), "At most 40 characters.");
}

TEST(ErrorTranslatorTest, SDKTableKeysFollowTheCodeNames) {
    int rows = 0;
    // Goes on to 2000, beyond kLastScannedCode, so a row added between 1701 and 2000 changes the
    // count here even though the other scans would not reach it.
    for (qint64 code = -2; code <= 2000; ++code) {
        const auto row = VQX3SDKErrorCodes::descriptionRow(code);
        if (!row) {
            continue;
        }
        ++rows;
        EXPECT_FALSE(row->englishDefault.isEmpty()) << code;
        const QString name = VQX3SDKErrorCodes::name(code);
        ASSERT_FALSE(name.isNull()) << code;
        // These three codes have keys that do not follow the pattern; 1402, for one, uses
        // VQX3DrovikDiscoveryError. For the rest the key is VQX3Error plus the code's name, so
        // renaming a code also means renaming its key in the localization files.
        if (code != 752 && code != 1400 && code != 1402) {
            EXPECT_EQ(row->key, QStringLiteral("VQX3Error") + name) << code;
        }
    }
    // Pins the size of the table, so a row that is dropped by accident fails even though the
    // remaining rows are consistent. Adding or removing a row on purpose means changing this
    // number.
    EXPECT_EQ(rows, 207);
    // Answered ahead of the table, so the table has no row for them.
    EXPECT_FALSE(VQX3SDKErrorCodes::descriptionRow(7));
    EXPECT_FALSE(VQX3SDKErrorCodes::descriptionRow(304));
}

// Pins the limit from both sides: 350 characters are shown unchanged and without a warning, while
// 351 are discarded whole, not shortened, and replaced by the generic text.
TEST(ErrorTranslatorTest, OwnDescriptionsUpTo350CharactersAreShown) {
    TestSupport::LogCapture log;
    const QString fits(350, QLatin1Char('x'));
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForError(Error("OtherDomain", 1, fits)), fits);
    EXPECT_TRUE(log.textsAt(KXULogLevel::Warn).isEmpty());

    EXPECT_EQ(VQX3ErrorTranslator::descriptionForError(Error("OtherDomain", 1, QString(351, QLatin1Char('x')))),
              "An unknown error occured");
    const QStringList warnings = log.textsAt(KXULogLevel::Warn);
    // Two warnings are expected in order, first that the text is too long and then that no
    // description was found. The log was empty after the first call, so both belong to the second.
    // ASSERT stops the test before the indexing below could run past the list.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains("[VQX3ErrorTranslator] Localized description is too long to be used!"));
    EXPECT_TRUE(
        warnings[1].contains("[VQX3ErrorTranslator] Cannot find description for error: Error Domain=OtherDomain"));
}

// Each method accepts a missing error. Descriptions and titles fall back to generic texts, whereas
// the certificate methods answer with an empty string, false or no type, so callers can ask
// without checking first.
TEST(ErrorTranslatorTest, NoErrorGetsTheGenericTexts) {
    TestSupport::LogCapture log;
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForError(std::nullopt), "An unknown error occured");
    EXPECT_TRUE(log.contains("[VQX3ErrorTranslator] Cannot find description for error: (null)", KXULogLevel::Warn));
    EXPECT_EQ(VQX3ErrorTranslator::titleForError(std::nullopt), "Unexpected error");
    EXPECT_EQ(VQX3ErrorTranslator::stringErrorCodeWithCertificateError(std::nullopt), QString());
    EXPECT_FALSE(VQX3ErrorTranslator::isCertificateError(std::nullopt));
    EXPECT_FALSE(VQX3ErrorTranslator::clientCertificateErrorTypeWithError(std::nullopt));
    EXPECT_FALSE(VQX3ErrorTranslator::serverCertificateErrorTypeWithError(std::nullopt));
    EXPECT_EQ(VQX3ErrorTranslator::titleForCertificateError(std::nullopt, Source::SIP), "");
}

// A title depends on domain and code together: 309 is "Not Found" for the SDK but falls to the
// generic title in another domain, and so does 4.
TEST(ErrorTranslatorTest, TitlesNameOnlyThreeSDKCodes) {
    const std::vector<std::pair<Error, QString>> cases = {
        {errorOf(KXErrorDomain, 309), "Not Found"},
        {errorOf(KXErrorDomain, 101), "Connection Error"},
        {errorOf(KXErrorDomain, 4), "Request Timeout"},
        {errorOf(KXErrorDomain, 7), "Unexpected error"},
        {errorOf(RZTovrelErrorDomain, 309), "Unexpected error"},
        {errorOf(VQXLConfigurationUpdateErrorDomain, 4), "Unexpected error"},
    };
    for (const auto& [error, title] : cases) {
        EXPECT_EQ(VQX3ErrorTranslator::titleForError(error), title) << error.description().toStdString();
    }
}

// Values without a name get a fallback text, not an empty one. For reasons that includes 12, a gap
// between the named 11 and 13, as well as 17 and -1 beyond the ends. Distinct sources may share a
// name, as 3 and 7 do.
TEST(ErrorTranslatorTest, NamesCapabilityDenialReasonsAndServices) {
    const std::vector<std::pair<int, QString>> reasons = {
        {0, "Capability is not denied."},      {6, "Call is not remote."},
        {11, "Other operation in progress."},  {13, "Wi-Fi unavailable."},
        {16, "Rejected by server."},           {12, "Denied for an unknown reason."},
        {17, "Denied for an unknown reason."}, {-1, "Denied for an unknown reason."},
    };
    for (const auto& [reason, text] : reasons) {
        EXPECT_EQ(VQX3ErrorTranslator::stringForCapabilityDenialReason(reason), text) << reason;
    }
    const std::vector<std::pair<int, QString>> sources = {
        {0, "Phone Service"},        {3, "Conferencing"},     {4, "Exchange Calendar"}, {7, "Conferencing"},
        {9, "Vornu Cloud Services"}, {10, "Unknown Service"}, {-1, "Unknown Service"},
    };
    for (const auto& [source, text] : sources) {
        EXPECT_EQ(VQX3ErrorTranslator::stringWithCertificateErrorSource(static_cast<Source>(source)), text) << source;
    }
}

TEST(ErrorTranslatorTest, ClassifiesCertificateErrorsByCodeRange) {
    // Expected type for each side; an empty optional means the code is not an error of that side's
    // certificate.
    struct Case {
        qint64 code;
        std::optional<Type> client;
        std::optional<Type> server;
    };
    // Rows sit on both sides of a change in the answer: 737 is a client problem and 738 is
    // nothing, 701 is nothing and 702 is an expired server certificate. No row has both types set.
    // When a range moves, the neighbours on each side of its new edge belong here.
    const std::vector<Case> cases = {
        {23, {}, {}},
        {24, {}, Type::Problem},
        {25, {}, {}},
        {26, {}, Type::Problem},
        {101, {}, Type::Problem},
        {700, {}, Type::Problem},
        {701, {}, {}},
        {702, {}, Type::Expired},
        {704, {}, Type::Revoked},
        {718, {}, Type::Revoked},
        {719, {}, Type::Problem},
        {720, {}, {}},
        {729, {}, {}},
        {730, Type::Problem, {}},
        {734, Type::Missing, {}},
        {735, Type::Revoked, {}},
        {736, Type::Expired, {}},
        {737, Type::Problem, {}},
        {738, {}, {}},
        {746, {}, {}},
        {747, Type::Problem, {}},
        {748, {}, {}},
        {903, {}, {}},
        {904, {}, Type::Problem},
        {1111, {}, Type::Problem},
        {1200, {}, {}},
        {1201, {}, Type::Problem},
    };
    for (const auto& row : cases) {
        const Error error = errorOf(KXErrorDomain, row.code);
        EXPECT_EQ(VQX3ErrorTranslator::clientCertificateErrorTypeWithError(error), row.client) << row.code;
        EXPECT_EQ(VQX3ErrorTranslator::serverCertificateErrorTypeWithError(error), row.server) << row.code;
        // The yes-or-no methods have to agree with the type lookups: true exactly when a type is
        // found, and isCertificateError when either side has one.
        EXPECT_EQ(VQX3ErrorTranslator::isClientCertificateError(error), row.client.has_value()) << row.code;
        EXPECT_EQ(VQX3ErrorTranslator::isServerCertificateError(error), row.server.has_value()) << row.code;
        EXPECT_EQ(VQX3ErrorTranslator::isCertificateError(error), row.client || row.server) << row.code;
    }
    // Only the SDK's errors are certificate errors.
    EXPECT_FALSE(VQX3ErrorTranslator::isCertificateError(errorOf(VQXLClientIdentityManagerErrorDomain, 736)));
    EXPECT_FALSE(VQX3ErrorTranslator::serverCertificateErrorTypeWithError(errorOf(RZTovrelErrorDomain, 702)));
}

// The type lookup picks the wording. Code 736 is on the client side, so its title leaves the
// service out and only the message names it; 718 is on the server side and names the service in
// both. Code 738 is on neither side and yields empty strings, not a generic text.
TEST(ErrorTranslatorTest, CertificateErrorTitlesAndMessagesNameTheServiceAndTheCode) {
    const Error expiredIdentity = errorOf(KXErrorDomain, 736);
    EXPECT_EQ(VQX3ErrorTranslator::stringErrorCodeWithCertificateError(expiredIdentity), "(KXErrorDomain:736)");
    EXPECT_EQ(VQX3ErrorTranslator::titleForCertificateError(expiredIdentity, Source::SIP),
              "Expired Client Certificate");
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForCertificateError(expiredIdentity, Source::SIP),
              "The client identity certificate required for Phone Service has expired. Please update your "
              "certificate or contact your support team and mention error code: (KXErrorDomain:736)");

    const Error revokedServer = errorOf(KXErrorDomain, 718);
    EXPECT_EQ(VQX3ErrorTranslator::titleForCertificateError(revokedServer, Source::EWS),
              "Revoked Exchange Calendar Certificate");
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForCertificateError(revokedServer, Source::EWS),
              "The security certificate required for Exchange Calendar has been revoked. Please contact your support "
              "team and mention error code: (KXErrorDomain:718)");

    const Error other = errorOf(KXErrorDomain, 738);
    EXPECT_EQ(VQX3ErrorTranslator::titleForCertificateError(other, Source::SIP), "");
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForCertificateError(other, Source::SIP), "");
}

// Two services are joined by "and"; three become "A, B and C" without a comma before "and". With
// no services there is no message at all. An empty or null error code drops the closing words
// about mentioning it, so the sentence ends at the support team.
TEST(ErrorTranslatorTest, ClientCertificateMessagesJoinTheirServices) {
    using Sources = QList<Source>;
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForClientCertificateError(Type::Missing, Sources{}, "(d:1)"), "");
    EXPECT_EQ(
        VQX3ErrorTranslator::descriptionForClientCertificateError(Type::Missing, Sources{Source::QVJ, Source::SBC}, ""),
        "The client identity certificate required for Presence and Remote Access is not installed. Please "
        "update your certificate or contact your support team.");
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForClientCertificateError(
                  Type::Problem, Sources{Source::SIP, Source::EWS, Source::QIB}, "(d:1)"),
              "There is a problem with the client identity certificate required for Phone Service, Exchange Calendar "
              "and Multimedia Messaging. Please update your certificate or contact your support team and mention "
              "error code: (d:1)");
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForClientCertificateError(Type::Revoked, Source::Cloud, QString()),
              "The client identity certificate required for Vornu Cloud Services has been revoked. Please update "
              "your certificate or contact your support team.");

    EXPECT_EQ(VQX3ErrorTranslator::titleForClientCertificateError(Type::Problem), "Client Certificate Problem");
    // A value outside the named types gives an empty title, so a caller has to be ready for
    // nothing to show.
    EXPECT_EQ(VQX3ErrorTranslator::titleForClientCertificateError(static_cast<Type>(4)), "");
}

// The service's place in the title depends on the type: "Missing" comes before the name, "Problem"
// after the word Certificate. Each title is therefore a whole phrase of its own and not a prefix
// glued to a name.
TEST(ErrorTranslatorTest, ServerCertificateTextsNameTheService) {
    EXPECT_EQ(VQX3ErrorTranslator::titleForServerCertificateError(Type::Missing, Source::AutoConfig),
              "Missing Auto-Configuration Certificate");
    EXPECT_EQ(VQX3ErrorTranslator::titleForServerCertificateError(Type::Problem, Source::Portal),
              "Conferencing Certificate Problem");
    EXPECT_EQ(VQX3ErrorTranslator::titleForServerCertificateError(static_cast<Type>(-1), Source::Portal), "");
    EXPECT_EQ(VQX3ErrorTranslator::descriptionForServerCertificateError(Type::Expired, Source::WUVO, ""),
              "The security certificate required for Device Service has expired. Please contact your support team.");
}

TEST(ErrorTranslatorTest, WarnsOfAnExpiringIdentityCertificate) {
    struct Case {
        qint64 days;
        const char* title;
        const char* warning;
    };
    // The wording changes between 2 and 3 days: 1 and 2 have fixed texts and the urgent title, and
    // from 3 on the number is filled in under the milder title. At 0 both texts are empty, so no
    // warning is given.
    const std::vector<Case> cases = {
        {0, "", ""},
        {1, "Identity Certificate Expiring!", "Identity certificate will expire tomorrow!"},
        {2, "Identity Certificate Expiring!", "Identity certificate will expire in two days!"},
        {3, "Identity Certificate Expiring Soon", "Identity certificate will expire in 3 days."},
        {30, "Identity Certificate Expiring Soon", "Identity certificate will expire in 30 days."},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(VQX3ErrorTranslator::titleForClientCertificateExpirationDate(row.days), row.title) << row.days;
        EXPECT_EQ(VQX3ErrorTranslator::descriptionForClientCertificateExpirationDate(row.days), row.warning)
            << row.days;
    }
}
