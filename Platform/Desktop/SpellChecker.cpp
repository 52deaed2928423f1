#include "SpellChecker.h"

#include "Platform/KXU/VQX3Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>

#include <algorithm>

namespace {
const QString DictionaryFolder = QStringLiteral("/usr/share/hunspell");

// Hunspell's C interface, as its library exports it.
using CreateFunction = void* (*)(const char* affixPath, const char* dictionaryPath);
using DestroyFunction = void (*)(void* handle);
using SpellFunction = int (*)(void* handle, const char* word);
using EncodingFunction = char* (*)(void* handle);
using SuggestFunction = int (*)(void* handle, char*** list, const char* word);
using FreeListFunction = void (*)(void* handle, char*** list, int count);
} // namespace

struct SpellChecker::Library {
    QLibrary library{QStringLiteral("hunspell-1.7"), 0};
    CreateFunction create = nullptr;
    DestroyFunction destroy = nullptr;
    SpellFunction spell = nullptr;
    EncodingFunction encoding = nullptr;
    SuggestFunction suggest = nullptr;
    FreeListFunction freeList = nullptr;

    bool load() {
        if (!library.load()) {
            return false;
        }
        create = reinterpret_cast<CreateFunction>(library.resolve("Hunspell_create"));
        destroy = reinterpret_cast<DestroyFunction>(library.resolve("Hunspell_destroy"));
        spell = reinterpret_cast<SpellFunction>(library.resolve("Hunspell_spell"));
        encoding = reinterpret_cast<EncodingFunction>(library.resolve("Hunspell_get_dic_encoding"));
        suggest = reinterpret_cast<SuggestFunction>(library.resolve("Hunspell_suggest"));
        freeList = reinterpret_cast<FreeListFunction>(library.resolve("Hunspell_free_list"));
        return create && destroy && spell && encoding && suggest && freeList;
    }
};

std::pair<QString, QString> SpellChecker::dictionaryForLanguage(const QString& folder, const QString& language) {
    const QDir dir(folder);
    const auto pairFor = [&](const QString& name) -> std::pair<QString, QString> {
        const QString affix = dir.filePath(name + QStringLiteral(".aff"));
        const QString dictionary = dir.filePath(name + QStringLiteral(".dic"));
        return QFileInfo::exists(affix) && QFileInfo::exists(dictionary) ? std::pair{affix, dictionary}
                                                                         : std::pair<QString, QString>{};
    };
    const auto firstOf = [&](const QString& base) -> std::pair<QString, QString> {
        const QStringList found =
            dir.entryList({base + QStringLiteral("_*.dic"), base + QStringLiteral(".dic")}, QDir::Files, QDir::Name);
        for (const QString& file : found) {
            if (auto pair = pairFor(QFileInfo(file).completeBaseName()); !pair.first.isEmpty()) {
                return pair;
            }
        }
        return {};
    };
    if (auto exact = pairFor(language); !exact.first.isEmpty()) {
        return exact;
    }
    const QString base = language.section(QLatin1Char('_'), 0, 0);
    if (auto sameLanguage = firstOf(base); !base.isEmpty() && !sameLanguage.first.isEmpty()) {
        return sameLanguage;
    }
    if (auto english = pairFor(QStringLiteral("en_US")); !english.first.isEmpty()) {
        return english;
    }
    return firstOf(QStringLiteral("en"));
}

SpellChecker& SpellChecker::shared() {
    // Made once and kept for the process: the dictionary is read only once.
    static SpellChecker* const checker = [] {
        const auto [affix, dictionary] = dictionaryForLanguage(DictionaryFolder, QLocale::system().name());
        return new SpellChecker(affix, dictionary);
    }();
    return *checker;
}

SpellChecker::SpellChecker(const QString& affixPath, const QString& dictionaryPath)
    : m_library(std::make_unique<Library>()) {
    if (affixPath.isEmpty() || dictionaryPath.isEmpty()) {
        return;
    }
    if (!m_library->load()) {
        VQX3Log::info(QStringLiteral("[SpellChecker] No spelling library: %@"), m_library->library.errorString());
        return;
    }
    m_handle =
        m_library->create(QFile::encodeName(affixPath).constData(), QFile::encodeName(dictionaryPath).constData());
    if (m_handle) {
        const QString encoding = QString::fromLatin1(m_library->encoding(m_handle)).toUpper();
        m_utf8 = encoding.contains(QLatin1String("UTF-8")) || encoding.contains(QLatin1String("UTF8"));
        VQX3Log::info(QStringLiteral("[SpellChecker] Spelling dictionary: %@"), QFileInfo(dictionaryPath).fileName());
    }
}

SpellChecker::~SpellChecker() {
    if (m_handle && m_library && m_library->destroy) {
        m_library->destroy(m_handle);
    }
}

bool SpellChecker::isAvailable() const { return m_handle != nullptr; }

bool SpellChecker::isCorrect(const QString& word) const {
    if (!m_handle || word.isEmpty() || std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); })) {
        return true;
    }
    const QByteArray encoded = m_utf8 ? word.toUtf8() : word.toLatin1();
    return m_library->spell(m_handle, encoded.constData()) != 0;
}

QStringList SpellChecker::suggestions(const QString& word, int max) const {
    QStringList result;
    if (!m_handle || word.isEmpty()) {
        return result;
    }
    const QByteArray encoded = m_utf8 ? word.toUtf8() : word.toLatin1();
    char** list = nullptr;
    const int count = m_library->suggest(m_handle, &list, encoded.constData());
    for (int i = 0; i < count && result.size() < max; ++i) {
        result.append(m_utf8 ? QString::fromUtf8(list[i]) : QString::fromLatin1(list[i]));
    }
    if (list) {
        m_library->freeList(m_handle, &list, count);
    }
    return result;
}
