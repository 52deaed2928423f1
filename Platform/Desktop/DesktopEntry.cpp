#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString MainGroup = QStringLiteral("[Desktop Entry]");

// Undoes the escapes of a string value: \s \n \t \r and \\.
QString unescapeValue(const QString& value) {
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result.append(QLatin1Char(' '));
            break;
        case 'n':
            result.append(QLatin1Char('\n'));
            break;
        case 't':
            result.append(QLatin1Char('\t'));
            break;
        case 'r':
            result.append(QLatin1Char('\r'));
            break;
        case '\\':
            result.append(QLatin1Char('\\'));
            break;
        default:
            result.append(QLatin1Char('\\'));
            result.append(next);
        }
    }
    return result;
}

QString escapeValue(const QString& value) {
    QString result = value;
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    result.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    result.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    result.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return result;
}

} // namespace

namespace DesktopEntry {

QHash<QString, QString> parse(const QString& text) {
    QHash<QString, QString> keys;
    bool inMainGroup = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == MainGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key)) {
            keys.insert(key, unescapeValue(line.mid(equals + 1).trimmed()));
        }
    }
    return keys;
}

bool readFile(const QString& path, QHash<QString, QString>* keys, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    const QString text = QString::fromUtf8(file.read(1024 * 1024));
    if (!text.contains(MainGroup)) {
        if (error) {
            *error = QStringLiteral("No [Desktop Entry] group in '%1'").arg(path);
        }
        return false;
    }
    if (keys) {
        *keys = parse(text);
    }
    return true;
}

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
                program.append(value.at(++i));
            } else if (c == QLatin1Char('"')) {
                program.replace(QLatin1String("%%"), QLatin1String("%"));
                return program;
            } else {
                program.append(c);
            }
        }
        return {}; // no closing quote
    }
    const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("\\s")));
    program = end < 0 ? value : value.left(end);
    program.replace(QLatin1String("%%"), QLatin1String("%"));
    return program;
}

QString quoteExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped = argument;
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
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
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted.append(QLatin1Char('\\'));
        }
        quoted.append(c);
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString withKey(const QString& text, const QString& key, const QString& value) {
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString newLine = key + QLatin1Char('=') + escapeValue(value);
    bool inMainGroup = false;
    qsizetype groupEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (inMainGroup) {
                break;
            }
            inMainGroup = line == MainGroup;
            groupEnd = inMainGroup ? i + 1 : groupEnd;
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        if (!line.isEmpty()) {
            groupEnd = i + 1;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == key) {
            lines[i] = newLine;
            return lines.join(QLatin1Char('\n'));
        }
    }
    if (groupEnd < 0) {
        lines.prepend(MainGroup);
        groupEnd = 1;
    }
    lines.insert(groupEnd, newLine);
    return lines.join(QLatin1Char('\n'));
}

bool writeFile(const QString& path, const QString& text, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) {
            *error = QStringLiteral("Cannot create the folder of '%1'").arg(path);
        }
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    QByteArray bytes = text.toUtf8();
    if (!bytes.endsWith('\n')) {
        bytes.append('\n');
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

} // namespace DesktopEntry
