/*
 * Wraps GLib's key-file parser so that desktop entries can be read, changed and written back as Qt
 * strings. A KeyFile holds one shared GKeyFile, which stays null until a load succeeds or
 * setString() creates one, and its getters accept that null state. The free functions build on it:
 * readFile() and parse() load and extract, while withKey() edits text that writeFile() can then
 * store. The Exec helpers work on plain strings and apply the quoting and percent rules without
 * touching a key file.
 */
#include "DesktopEntry.h"

#include "Platform/Foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <glib.h>

namespace {

// Desktop entries are small; a larger file is not read whole.
constexpr qint64 MaximumEntrySize = 1024 * 1024;

// Takes ownership of text: GLib's getters hand out allocated copies, so the string is freed here
// once converted. Null, GLib's answer for a missing key, becomes an empty string.
QString keyFileText(gchar* text) {
    QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// Frees the error along with reading it. The pointer is passed by value, so the caller's own copy
// dangles afterwards and must not be used again.
QString keyFileError(GError* error) {
    QString text = error ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    return text;
}

// The deleter drops GLib's single reference when the last KeyFile copy sharing the file goes away.
std::shared_ptr<GKeyFile> newKeyFile() { return std::shared_ptr<GKeyFile>(g_key_file_new(), g_key_file_unref); }

} // namespace

namespace DesktopEntry {

bool KeyFile::loadText(const QString& text, QString* error) {
    // Parsing goes into a new file rather than the current one, so other KeyFile copies that share
    // the old file keep their contents.
    auto file = newKeyFile();
    const QByteArray bytes = text.toUtf8();
    GError* failure = nullptr;
    // Every translation is kept: entries are compared and written back whole.
    if (!g_key_file_load_from_data(file.get(), bytes.constData(), gsize(bytes.size()),
                                   GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &failure)) {
        const QString message = keyFileError(failure);
        if (error) {
            *error = message;
        }
        // A failed load leaves this object empty instead of holding the previous entry; withKey()
        // relies on that.
        m_file.reset();
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool KeyFile::loadFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        m_file.reset();
        return false;
    }
    QString parseError;
    if (!loadText(QString::fromUtf8(file.read(MaximumEntrySize)), &parseError)) {
        if (error) {
            *error = QStringLiteral("Cannot read '%1': %2").arg(path, parseError);
        }
        return false;
    }
    return true;
}

bool KeyFile::hasGroup(const QString& group) const {
    return m_file && g_key_file_has_group(m_file.get(), group.toUtf8().constData());
}

bool KeyFile::hasKey(const QString& key, const QString& group) const {
    return m_file && g_key_file_has_key(m_file.get(), group.toUtf8().constData(), key.toUtf8().constData(), nullptr);
}

QStringList KeyFile::keys(const QString& group) const {
    QStringList result;
    if (!m_file) {
        return result;
    }
    // An unknown group gives a null array, which the loop condition and g_strfreev() both accept.
    gchar** names = g_key_file_get_keys(m_file.get(), group.toUtf8().constData(), nullptr, nullptr);
    for (gchar** name = names; name && *name; ++name) {
        result.append(QString::fromUtf8(*name));
    }
    g_strfreev(names);
    return result;
}

QString KeyFile::string(const QString& key, const QString& group) const {
    if (!m_file) {
        return {};
    }
    return keyFileText(
        g_key_file_get_string(m_file.get(), group.toUtf8().constData(), key.toUtf8().constData(), nullptr));
}

QString KeyFile::localeString(const QString& key, const QString& locale, const QString& group) const {
    if (!m_file) {
        return {};
    }
    const QByteArray localeBytes = locale.toUtf8();
    // A null locale makes GLib choose from the process's own languages; an empty string would not
    // ask for that.
    return keyFileText(g_key_file_get_locale_string(m_file.get(), group.toUtf8().constData(), key.toUtf8().constData(),
                                                    locale.isEmpty() ? nullptr : localeBytes.constData(), nullptr));
}

QStringList KeyFile::stringList(const QString& key, const QString& group) const {
    QStringList result;
    if (!m_file) {
        return result;
    }
    gchar** items = g_key_file_get_string_list(m_file.get(), group.toUtf8().constData(), key.toUtf8().constData(),
                                               nullptr, nullptr);
    for (gchar** item = items; item && *item; ++item) {
        // Empty items are dropped, so "a;;b;" gives just "a" and "b".
        if (**item) {
            result.append(QString::fromUtf8(*item));
        }
    }
    g_strfreev(items);
    return result;
}

bool KeyFile::boolean(const QString& key, const QString& group) const {
    return m_file &&
           g_key_file_get_boolean(m_file.get(), group.toUtf8().constData(), key.toUtf8().constData(), nullptr);
}

// A missing or malformed number reads as 0, the same as a stored 0; hasKey() tells a missing key
// from a present one.
int KeyFile::integer(const QString& key, const QString& group) const {
    return m_file ? g_key_file_get_integer(m_file.get(), group.toUtf8().constData(), key.toUtf8().constData(), nullptr)
                  : 0;
}

void KeyFile::setString(const QString& key, const QString& value, const QString& group) {
    if (!m_file) {
        // An empty KeyFile gets its file only now, so a copy taken before this call does not share
        // it.
        m_file = newKeyFile();
    }
    g_key_file_set_string(m_file.get(), group.toUtf8().constData(), key.toUtf8().constData(),
                          value.toUtf8().constData());
}

QString KeyFile::text() const {
    return m_file ? keyFileText(g_key_file_to_data(m_file.get(), nullptr, nullptr)) : QString();
}

bool readFile(const QString& path, KeyFile* entry, QString* error) {
    // Loading into a local keeps the caller's entry unchanged on every failure. A null entry just
    // checks that the file is a desktop entry.
    KeyFile file;
    if (!file.loadFile(path, error)) {
        return false;
    }
    if (!file.hasGroup(KeyFile::MainGroup)) {
        if (error) {
            *error = QStringLiteral("No [Desktop Entry] group in '%1'").arg(path);
        }
        return false;
    }
    if (entry) {
        *entry = std::move(file);
    }
    return true;
}

QHash<QString, QString> parse(const QString& text) {
    QHash<QString, QString> values;
    KeyFile file;
    if (!file.loadText(text)) {
        return values;
    }
    for (const QString& key : file.keys()) {
        values.insert(key, file.string(key));
    }
    return values;
}

// Undoes the quoting of the first argument only. For example, "/opt/My App/run" %U with its quotes
// gives /opt/My App/run, and /usr/bin/tool --new gives /usr/bin/tool.
QString execProgram(const QString& exec) {
    const QString value = exec.trimmed();
    if (value.isEmpty()) {
        return {};
    }
    QString program;
    if (value.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the program. The increment steps past that character.
                program.append(value.at(++i));
            } else if (c == QLatin1Char('"')) {
                // Percent signs are halved after the backslashes are undone, the reverse of the
                // order in quoteExecArgument().
                program.replace(QLatin1String("%%"), QLatin1String("%"));
                return program;
            } else {
                program.append(c);
            }
        }
        return {}; // no closing quote
    }
    // The value is trimmed, so a match cannot be at index 0 and the program is not empty.
    const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("\\s")));
    program = end < 0 ? value : value.left(end);
    program.replace(QLatin1String("%%"), QLatin1String("%"));
    return program;
}

// Doubles percent signs, which introduce field codes in Exec, then quotes if needed. So 50%
// becomes 50%% without quotes, while a b$c becomes "a b\$c" within quotes.
QString quoteExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped = argument;
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument needs a pair of quotes, or it would vanish from the command line.
    bool needsQuotes = escaped.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
        return escaped;
    }
    QString quoted;
    for (const QChar c : escaped) {
        // Only these four characters take a backslash inside double quotes; the other reserved
        // ones are covered by the quotes themselves.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted.append(QLatin1Char('\\'));
        }
        quoted.append(c);
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString withKey(const QString& text, const QString& key, const QString& value) {
    KeyFile entry;
    // The result can be ignored: after a failed parse the entry is empty, and setString() starts a
    // new file holding just this key.
    entry.loadText(text);
    entry.setString(key, value);
    return entry.text();
}

bool writeFile(const QString& path, const QString& text, QString* error) {
    // mkpath() also succeeds when the folder already exists, so this fails only if the folder
    // cannot be made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) {
            *error = QStringLiteral("Cannot create the folder of '%1'").arg(path);
        }
        return false;
    }
    QByteArray bytes = text.toUtf8();
    // The file ends with a newline whatever the text, so even an empty text writes one byte.
    if (!bytes.endsWith('\n')) {
        bytes.append('\n');
    }
    // The desktop, its menus and other users' tools read the entry: it stays readable
    // to all whatever the program's own files are made.
    return AtomicFile::write(path, bytes, error,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther);
}

} // namespace DesktopEntry
