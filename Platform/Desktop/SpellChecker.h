#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Continuous spell checking through the desktop's Hunspell library and dictionaries
// (/usr/share/hunspell): the dictionary of the user's language, else the first
// English one installed. The library is loaded when first needed; without it, or
// without a dictionary, every word counts as correct and nothing is suggested.
class SpellChecker {
public:
    // The checker of the program, made on first use.
    static SpellChecker& shared();
    // A checker over a given dictionary (the .aff and .dic files of one language).
    SpellChecker(const QString& affixPath, const QString& dictionaryPath);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool isAvailable() const;
    // Whether the dictionary knows the word (a word with digits is never checked).
    bool isCorrect(const QString& word) const;
    // Up to max spellings the dictionary offers for the word.
    QStringList suggestions(const QString& word, int max = 5) const;

    // The dictionary files for a language such as "de_DE" in the folder: the language,
    // then its base language's first dictionary, then English; empty when none is there.
    static std::pair<QString, QString> dictionaryForLanguage(const QString& folder, const QString& language);

private:
    struct Library;
    std::unique_ptr<Library> m_library;
    void* m_handle = nullptr;
    bool m_utf8 = true;
};
