#include "SimulatedDirectory.h"

#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>

namespace {

QString simulatedDirectoryDigits(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits.append(c);
        }
    }
    return digits;
}

bool simulatedDirectoryNameMatches(const SimulatedDirectoryPerson& person, const QString& text) {
    const auto starts = [&](const QString& field) { return field.startsWith(text, Qt::CaseInsensitive); };
    return starts(person.firstName) || starts(person.lastName) ||
           person.displayName.contains(text, Qt::CaseInsensitive) || starts(person.email) || starts(person.uid);
}

// Whether the digits of a number, read without what stands between them, hold the digits given.
bool simulatedDirectoryDigitsHold(const QString& number, QStringView digits) {
    QVarLengthArray<QChar, 64> own;
    for (const QChar c : number) {
        if (c.isDigit()) {
            own.append(c);
        }
    }
    return QStringView(own.constData(), own.size()).contains(digits);
}

// The digits are those of the searched text, read once per search.
bool simulatedDirectoryNumberMatches(const SimulatedDirectoryPerson& person, const QString& digits) {
    if (digits.isEmpty()) {
        return false;
    }
    return simulatedDirectoryDigitsHold(person.workPhone, digits) ||
           simulatedDirectoryDigitsHold(person.mobilePhone, digits);
}

bool simulatedDirectoryHandleMatches(const SimulatedDirectoryPerson& person, const QString& text) {
    return person.email.compare(text, Qt::CaseInsensitive) == 0 || person.uid.compare(text, Qt::CaseInsensitive) == 0;
}

QJsonArray simulatedDirectoryTexts(const QStringList& texts) { return QJsonArray::fromStringList(texts); }

QStringList simulatedDirectoryTexts(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& text : value.toArray()) {
        texts.append(text.toString());
    }
    return texts;
}

QJsonObject simulatedDirectoryPersonalObject(const SimulatedPersonalContact& contact) {
    const SimulatedDirectoryPerson& p = contact.person;
    QJsonObject object{
        {QStringLiteral("contactId"), contact.contactId},
        {QStringLiteral("favorite"), contact.favorite},
        {QStringLiteral("uid"), p.uid},
        {QStringLiteral("firstName"), p.firstName},
        {QStringLiteral("lastName"), p.lastName},
        {QStringLiteral("displayName"), p.displayName},
        {QStringLiteral("email"), p.email},
        {QStringLiteral("lineAddress"), p.lineAddress},
        {QStringLiteral("workPhone"), p.workPhone},
        {QStringLiteral("mobilePhone"), p.mobilePhone},
        {QStringLiteral("department"), p.department},
        {QStringLiteral("location"), p.location},
        {QStringLiteral("title"), p.title},
        {QStringLiteral("hasPicture"), p.hasPicture},
        {QStringLiteral("picture"), QString::fromLatin1(p.picture.toBase64())},
        {QStringLiteral("custom1"), simulatedDirectoryTexts(p.custom1)},
        {QStringLiteral("custom2"), simulatedDirectoryTexts(p.custom2)},
        {QStringLiteral("custom3"), simulatedDirectoryTexts(p.custom3)},
        {QStringLiteral("isVIP"), p.isVIP},
        {QStringLiteral("videoCapable"), p.videoCapable},
    };
    if (contact.rank) {
        object.insert(QStringLiteral("rank"), *contact.rank);
    }
    return object;
}

SimulatedPersonalContact simulatedDirectoryPersonalContact(const QJsonObject& object) {
    SimulatedPersonalContact contact;
    contact.contactId = object.value(QStringLiteral("contactId")).toString();
    contact.favorite = object.value(QStringLiteral("favorite")).toBool();
    if (object.value(QStringLiteral("rank")).isDouble()) {
        contact.rank = object.value(QStringLiteral("rank")).toDouble();
    }
    SimulatedDirectoryPerson& p = contact.person;
    const auto text = [&](const char* key) { return object.value(QLatin1String(key)).toString(); };
    p.uid = text("uid");
    p.firstName = text("firstName");
    p.lastName = text("lastName");
    p.displayName = text("displayName");
    p.email = text("email");
    p.lineAddress = text("lineAddress");
    p.workPhone = text("workPhone");
    p.mobilePhone = text("mobilePhone");
    p.department = text("department");
    p.location = text("location");
    p.title = text("title");
    p.hasPicture = object.value(QStringLiteral("hasPicture")).toBool();
    p.picture = QByteArray::fromBase64(text("picture").toLatin1());
    p.custom1 = simulatedDirectoryTexts(object.value(QStringLiteral("custom1")));
    p.custom2 = simulatedDirectoryTexts(object.value(QStringLiteral("custom2")));
    p.custom3 = simulatedDirectoryTexts(object.value(QStringLiteral("custom3")));
    p.isVIP = object.value(QStringLiteral("isVIP")).toBool();
    p.videoCapable = object.value(QStringLiteral("videoCapable")).toBool();
    return contact;
}

} // namespace

SimulatedDirectory::SimulatedDirectory() {
    // The demo domain's people: the three demo users first, then their colleagues.
    const QString domain = SimulatedProvisioning::DemoDomain;
    struct Row {
        const char* uid;
        const char* first;
        const char* last;
        const char* extension;
        const char* department;
        const char* location;
    };
    static const Row rows[] = {
        {"alice", "Alice", "Archer", "1001", "Engineering", "Lisbon"},
        {"bob", "Bob", "Brennan", "1002", "Sales", "Dublin"},
        {"carol", "Carol", "Castillo", "1003", "Engineering", "Madrid"},
        {"dmitri", "Dmitri", "Dvorak", "1004", "Support", "Prague"},
        {"elena", "Elena", "Esposito", "1005", "Marketing", "Milan"},
        {"farid", "Farid", "Fakhoury", "1006", "Engineering", "Lisbon"},
        {"greta", "Greta", "Gunnarsdottir", "1007", "Finance", "Reykjavik"},
        {"hiro", "Hiro", "Hayashi", "1008", "Engineering", "Osaka"},
        {"ines", "Ines", "Iglesias", "1009", "Sales", "Madrid"},
        {"jonas", "Jonas", "Jansen", "1010", "Support", "Rotterdam"},
        {"katrin", "Katrin", "Keller", "1011", "Legal", "Zurich"},
        {"liam", "Liam", "Lynch", "1012", "Sales", "Dublin"},
        {"maria", "Maria", "Moreau", "1013", "Marketing", "Lyon"},
        {"nikos", "Nikos", "Nikolaidis", "1014", "Engineering", "Athens"},
        {"olga", "Olga", "Orlova", "1015", "Finance", "Tallinn"},
        {"pavel", "Pavel", "Petrov", "1016", "Support", "Sofia"},
        {"quinn", "Quinn", "Quigley", "1017", "Engineering", "Cork"},
        {"rosa", "Rosa", "Romero", "1018", "Sales", "Seville"},
        {"sven", "Sven", "Svensson", "1019", "Engineering", "Malmo"},
        {"tara", "Tara", "Thompson", "1020", "Marketing", "Leeds"},
        {"umar", "Umar", "Usman", "1021", "Support", "Lisbon"},
        {"vera", "Vera", "Vasquez", "1022", "Legal", "Porto"},
        {"wen", "Wen", "Wang", "1023", "Engineering", "Lisbon"},
        {"ximena", "Ximena", "Xavier", "1024", "Sales", "Porto"},
        {"yusuf", "Yusuf", "Yilmaz", "1025", "Finance", "Izmir"},
        {"zoe", "Zoe", "Zimmermann", "1026", "Engineering", "Berlin"},
        {"anna", "Anna", "Archer", "1027", "Support", "Lisbon"},
        {"ben", "Ben", "Brennan", "1028", "Engineering", "Dublin"},
        {"chloe", "Chloe", "Castillo", "1029", "Marketing", "Madrid"},
        {"david", "David", "Dvorak", "1030", "Sales", "Brno"},
        {"emma", "Emma", "Evans", "1031", "Engineering", "Cardiff"},
        {"felix", "Felix", "Fischer", "1032", "Finance", "Vienna"},
    };
    int index = 0;
    for (const Row& row : rows) {
        SimulatedDirectoryPerson person;
        person.uid = QLatin1String(row.uid);
        person.firstName = QLatin1String(row.first);
        person.lastName = QLatin1String(row.last);
        person.displayName = person.firstName + QLatin1Char(' ') + person.lastName;
        person.email = person.uid + QLatin1Char('@') + domain;
        person.lineAddress = QLatin1String(row.extension) + QLatin1Char('@') + domain;
        person.workPhone = QStringLiteral("+1 555 010 ") + QLatin1String(row.extension);
        person.mobilePhone = QStringLiteral("+1 555 020 ") + QLatin1String(row.extension);
        person.department = QLatin1String(row.department);
        person.location = QLatin1String(row.location);
        person.title = QStringLiteral("Staff");
        person.hasPicture = index % 3 == 0;
        if (person.hasPicture) {
            person.picture = pictureForUid(person.uid);
        }
        person.custom1 = {QStringLiteral("EMP-") + QLatin1String(row.extension)};
        person.isVIP = index < 3;
        person.videoCapable = index % 2 == 0;
        m_people.append(person);
        ++index;
    }
}

QByteArray SimulatedDirectory::pictureForUid(const QString& uid) {
    constexpr int side = 48;
    constexpr int rowBytes = side * 3; // 24 bits a pixel; 144 needs no padding to 4 bytes
    constexpr int pixelBytes = rowBytes * side;
    constexpr int headerBytes = 14 + 40;
    QByteArray bmp;
    bmp.reserve(headerBytes + pixelBytes);
    const auto u16 = [&](quint16 v) {
        bmp.append(char(v & 0xff));
        bmp.append(char(v >> 8));
    };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    };
    bmp.append("BM");
    u32(headerBytes + pixelBytes);
    u32(0);
    u32(headerBytes);
    u32(40); // the information header
    u32(side);
    u32(side);
    u16(1);  // planes
    u16(24); // bits a pixel
    u32(0);  // no compression
    u32(pixelBytes);
    u32(2835); // 72 dots an inch
    u32(2835);
    u32(0);
    u32(0);
    const size_t hash = qHash(uid.toLower());
    const char blue = char(hash & 0xff);
    const char green = char((hash >> 8) & 0xff);
    const char red = char((hash >> 16) & 0xff);
    for (int i = 0; i < side * side; ++i) {
        bmp.append(blue);
        bmp.append(green);
        bmp.append(red);
    }
    return bmp;
}

void SimulatedDirectory::addPerson(const SimulatedDirectoryPerson& person) { m_people.append(person); }

QList<SimulatedDirectoryPerson> SimulatedDirectory::search(const QString& text, SimulatedDirectoryMatch match,
                                                           int maxResults) const {
    ++m_searchCount;
    QList<SimulatedDirectoryPerson> found;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return found;
    }
    const QString digits = simulatedDirectoryDigits(trimmed);
    for (const auto& person : m_people) {
        bool matches = false;
        switch (match) {
        case SimulatedDirectoryMatch::Name:
            matches = simulatedDirectoryNameMatches(person, trimmed);
            break;
        case SimulatedDirectoryMatch::Handle:
            matches = simulatedDirectoryHandleMatches(person, trimmed);
            break;
        case SimulatedDirectoryMatch::Number:
            matches = simulatedDirectoryNumberMatches(person, digits);
            break;
        case SimulatedDirectoryMatch::Own: {
            QString address = trimmed;
            if (address.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive)) {
                address = address.mid(4);
            }
            matches = simulatedDirectoryHandleMatches(person, address) ||
                      (!person.lineAddress.isEmpty() && person.lineAddress.compare(address, Qt::CaseInsensitive) == 0);
            break;
        }
        case SimulatedDirectoryMatch::Any:
            matches = simulatedDirectoryNameMatches(person, trimmed) || simulatedDirectoryNumberMatches(person, digits);
            break;
        }
        if (matches) {
            found.append(person);
            if (maxResults > 0 && found.size() >= maxResults) {
                break;
            }
        }
    }
    return found;
}

QList<SimulatedDirectoryPerson> SimulatedDirectory::searchFields(const QString& name, const QString& location,
                                                                 const QString& department, int maxResults) const {
    ++m_searchCount;
    QList<SimulatedDirectoryPerson> found;
    for (const auto& person : m_people) {
        if (!name.trimmed().isEmpty() && !simulatedDirectoryNameMatches(person, name.trimmed())) {
            continue;
        }
        if (!location.trimmed().isEmpty() && !person.location.startsWith(location.trimmed(), Qt::CaseInsensitive)) {
            continue;
        }
        if (!department.trimmed().isEmpty() &&
            !person.department.startsWith(department.trimmed(), Qt::CaseInsensitive)) {
            continue;
        }
        found.append(person);
        if (maxResults > 0 && found.size() >= maxResults) {
            break;
        }
    }
    return found;
}

void SimulatedDirectory::keepPersonalContactsIn(const QString& path) {
    m_personalFile = SimulatedStateFile(path);
    const auto document = m_personalFile.read();
    if (!document) {
        savePersonalContacts();
        return;
    }
    m_personal.clear();
    const QJsonObject lists = document->value(QStringLiteral("lists")).toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        QList<SimulatedPersonalContact> list;
        for (const QJsonValue& contact : it.value().toArray()) {
            list.append(simulatedDirectoryPersonalContact(contact.toObject()));
        }
        m_personal.insert(it.key().toLower(), list);
    }
    m_nextContactId = std::max(m_nextContactId, document->value(QStringLiteral("nextContactId")).toInt(1));
}

void SimulatedDirectory::savePersonalContacts() const {
    if (!m_personalFile.isKept()) {
        return;
    }
    QJsonObject lists;
    for (auto it = m_personal.begin(); it != m_personal.end(); ++it) {
        QJsonArray list;
        for (const SimulatedPersonalContact& contact : it.value()) {
            list.append(simulatedDirectoryPersonalObject(contact));
        }
        lists.insert(it.key(), list);
    }
    m_personalFile.write({{QStringLiteral("lists"), lists}, {QStringLiteral("nextContactId"), m_nextContactId}});
}

QList<SimulatedPersonalContact> SimulatedDirectory::personalContacts(const QString& userAddress) const {
    return m_personal.value(userAddress.toLower());
}

QString SimulatedDirectory::storePersonalContact(const QString& userAddress, SimulatedPersonalContact contact) {
    auto& list = m_personal[userAddress.toLower()];
    if (contact.contactId.isEmpty()) {
        contact.contactId = QStringLiteral("server-%1").arg(m_nextContactId++);
    }
    const auto existing = std::find_if(
        list.begin(), list.end(), [&](const SimulatedPersonalContact& c) { return c.contactId == contact.contactId; });
    if (existing != list.end()) {
        *existing = contact;
    } else {
        list.append(contact);
    }
    savePersonalContacts();
    return contact.contactId;
}

bool SimulatedDirectory::removePersonalContact(const QString& userAddress, const QString& contactId) {
    auto& list = m_personal[userAddress.toLower()];
    const bool removed = list.removeIf([&](const SimulatedPersonalContact& c) { return c.contactId == contactId; }) > 0;
    if (removed) {
        savePersonalContacts();
    }
    return removed;
}
