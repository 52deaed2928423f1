/*
 * Reads a HID report descriptor into a list of input and output fields, then uses it to translate
 * between raw reports and usage values. parse() must come first: it records each field's report
 * number, bit position and usages, which decodeInput() and encodeLamps() rely on. decodeInput()
 * yields values by usage, and buttonsForChange() compares two such states to tell which buttons
 * were pressed. A usage is held as one 32-bit number, with the page in the upper half.
 */
#include "KXHIDTelephonyReport.h"

#include <algorithm>
#include <optional>

namespace {

// Bounds that no real device comes near; a descriptor beyond them is not read.
constexpr int MaximumReportSize = 32;
constexpr int MaximumReportCount = 1024;
// One item adds at most 32 * 1024 = 32768 bits, and the running offset is checked after each item,
// so it cannot overflow an int.
constexpr int MaximumReportBits = 8 * 4096;
constexpr int MaximumArrayUsages = 1024;

// Takes the lowest bit first and may cross bytes: from 0x80 0x01, offset 7 and size 2 give 3. Bits
// past the end of a short report read as 0. The size must not exceed 32, which parse() ensures.
quint32 bits(const QByteArray& data, int offset, int size) {
    quint32 value = 0;
    for (int bit = 0; bit < size; ++bit) {
        const int at = offset + bit;
        if (at / 8 >= data.size()) {
            break;
        }
        if (quint8(data[at / 8]) & (1u << (at % 8))) {
            value |= 1u << bit;
        }
    }
    return value;
}

// Mirrors bits(): lowest bit first, clearing as well as setting, and dropping whatever falls past
// the end of the data.
void setBits(QByteArray& data, int offset, int size, quint32 value) {
    for (int bit = 0; bit < size; ++bit) {
        const int at = offset + bit;
        if (at / 8 >= data.size()) {
            return;
        }
        const char mask = char(1u << (at % 8));
        data[at / 8] = (value & (1u << bit)) ? char(data[at / 8] | mask) : char(data[at / 8] & ~mask);
    }
}

// A one-byte 0xFF becomes -1, while the same value in two bytes, 0x00FF, stays 255; the item's
// size decides.
qint32 signExtended(quint32 value, int size) {
    if (size == 1) {
        return qint32(qint8(value));
    }
    if (size == 2) {
        return qint32(qint16(value));
    }
    return qint32(value);
}

} // namespace

// Walks the descriptor item by item. Global items stay in force until changed, local ones gather
// usages for the next main item, and an input or output item turns both into fields. Malformed or
// oversized content gives up the whole descriptor and returns a default report instead of a
// partial one.
KXHIDTelephonyReport KXHIDTelephonyReport::parse(const QByteArray& descriptor) {
    KXHIDTelephonyReport report;
    struct Globals {
        quint16 usagePage = 0;
        qint32 logicalMinimum = 0;
        int reportSize = 0;
        int reportCount = 0;
        quint8 reportId = 0;
    } globals;
    QList<Globals> stack;
    QList<quint32> usages;
    std::optional<quint32> usageMinimum;
    std::optional<quint32> usageMaximum;
    QHash<quint8, int> inputBits;
    int depth = 0;
    // A four-byte usage brings its own page; a shorter one takes the page in force when it is
    // read. Page 0x0B with usage 0x20 gives 0x000B0020.
    auto fullUsage = [&](quint32 value, int size) {
        return size == 4 ? value : (quint32(globals.usagePage) << 16 | (value & 0xFFFF));
    };
    qsizetype at = 0;
    while (at < descriptor.size()) {
        const quint8 prefix = quint8(descriptor[at]);
        if (prefix == 0xFE) {
            return {}; // long items belong to no device we read
        }
        // The prefix packs size, type and tag: 0x95 has size 1, type 1 (global) and tag 9, the
        // report count. A size code of 3 stands for four bytes.
        const int size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        const int type = (prefix >> 2) & 0x3;
        const int tag = prefix >> 4;
        if (at + 1 + size > descriptor.size()) {
            return {};
        }
        quint32 value = 0;
        for (int byte = 0; byte < size; ++byte) {
            value |= quint32(quint8(descriptor[at + 1 + byte])) << (8 * byte);
        }
        at += 1 + size;
        if (type == 0) { // main
            if (tag == 0x8 || tag == 0x9) {
                if (globals.reportSize <= 0 || globals.reportSize > MaximumReportSize || globals.reportCount < 0 ||
                    globals.reportCount > MaximumReportCount) {
                    return {};
                }
                QHash<quint8, int>& offsets = tag == 0x8 ? inputBits : report.m_outputBits;
                // Inputs and outputs are counted apart, and by report number, so items of
                // different reports may alternate without disturbing each other's offsets.
                int& offset = offsets[globals.reportId];
                const bool constant = value & 0x1;
                const bool variable = value & 0x2;
                const bool relative = value & 0x4;
                // The range is expanded after the usages listed singly. The cap on the list also
                // ends the loop for a range reaching 0xFFFFFFFF, where u would wrap around.
                if (usageMinimum && usageMaximum && *usageMaximum >= *usageMinimum) {
                    for (quint32 u = *usageMinimum; u <= *usageMaximum && usages.size() < MaximumArrayUsages; ++u) {
                        usages.append(u);
                    }
                }
                QList<Field>& fields = tag == 0x8 ? report.m_inputs : report.m_outputs;
                if (!constant && variable) {
                    for (int index = 0; index < globals.reportCount; ++index) {
                        if (usages.isEmpty()) {
                            break;
                        }
                        Field field;
                        field.reportId = globals.reportId;
                        field.bitOffset = offset + index * globals.reportSize;
                        field.bitSize = globals.reportSize;
                        field.relative = relative;
                        field.logicalMinimum = globals.logicalMinimum;
                        // When there are fewer usages than controls, the last one serves the rest:
                        // usages A and B with a count of 3 give A, B, B.
                        field.usages = {usages.value(index, usages.last())};
                        fields.append(field);
                    }
                } else if (!constant && !usages.isEmpty()) {
                    // An array is kept as one field, since its slots do not belong to fixed
                    // usages: each slot holds a number that selects one of them.
                    Field field;
                    field.reportId = globals.reportId;
                    field.bitOffset = offset;
                    field.bitSize = globals.reportSize;
                    field.count = globals.reportCount;
                    field.array = true;
                    field.logicalMinimum = globals.logicalMinimum;
                    field.usages = usages;
                    fields.append(field);
                }
                for (const quint32 u : std::as_const(usages)) {
                    report.m_telephony = report.m_telephony || (tag == 0x8 && u >> 16 == TelephonyPage);
                }
                // Constant items make no field but still take up room: after one hook bit and
                // seven padding bits, the next field starts at bit 8.
                offset += globals.reportSize * globals.reportCount;
                if (offset > MaximumReportBits) {
                    return {};
                }
            } else if (tag == 0xA) { // collection
                ++depth;
                const quint32 collected = usages.isEmpty() ? 0 : usages.first();
                if (value == 0x01 && collected >> 16 == TelephonyPage) {
                    report.m_telephony = true;
                }
            } else if (tag == 0xC) { // end of collection
                if (--depth < 0) {
                    return {};
                }
            }
            // Usages belong to a single main item; kept longer, they would be given to the next
            // item's fields as well.
            usages.clear();
            usageMinimum.reset();
            usageMaximum.reset();
        } else if (type == 1) { // global
            switch (tag) {
            case 0x0:
                globals.usagePage = quint16(value);
                break;
            case 0x1:
                globals.logicalMinimum = signExtended(value, size);
                break;
            case 0x7:
                globals.reportSize = int(value);
                break;
            case 0x8:
                // Number 0 is refused because it marks a device without report numbers in
                // decodeInput() and encodeLamps().
                if (value == 0 || value > 0xFF) {
                    return {};
                }
                globals.reportId = quint8(value);
                report.m_reportIds = true;
                break;
            case 0x9:
                // A huge count would turn negative as an int. Clamped to 1025, it stays just over
                // the bound, and the next input or output item rejects it.
                globals.reportCount = int(std::min<quint32>(value, MaximumReportCount + 1));
                break;
            case 0xA:
                if (stack.size() >= 16) {
                    return {};
                }
                stack.append(globals);
                break;
            case 0xB:
                if (stack.isEmpty()) {
                    return {};
                }
                globals = stack.takeLast();
                break;
            default:
                break;
            }
        } else if (type == 2) { // local
            if (tag == 0x0 && usages.size() < MaximumArrayUsages) {
                usages.append(fullUsage(value, size));
            } else if (tag == 0x1) {
                usageMinimum = fullUsage(value, size);
            } else if (tag == 0x2) {
                usageMaximum = fullUsage(value, size);
            }
        }
    }
    // A collection left open makes the descriptor invalid; one closed too often was already
    // refused above.
    report.m_valid = depth == 0;
    if (!report.m_valid) {
        return {};
    }
    return report;
}

// Array outputs are left out, as encodeLamps() does not write them.
bool KXHIDTelephonyReport::hasOutput(quint32 usage) const {
    return std::any_of(m_outputs.begin(), m_outputs.end(),
                       [usage](const Field& field) { return !field.array && field.usages.contains(usage); });
}

QHash<quint32, int> KXHIDTelephonyReport::decodeInput(const QByteArray& report) const {
    QHash<quint32, int> values;
    if (!m_valid || report.isEmpty()) {
        return values;
    }
    // With numbered reports the first byte is the number and not data, so it is cut off before the
    // bit offsets apply.
    const quint8 id = m_reportIds ? quint8(report[0]) : 0;
    const QByteArray data = m_reportIds ? report.mid(1) : report;
    for (const Field& field : m_inputs) {
        if (field.reportId != id) {
            continue;
        }
        if (!field.array) {
            values.insert(field.usages.first(), int(bits(data, field.bitOffset, field.bitSize)));
            continue;
        }
        // An array names only what is pressed, so all its usages start at 0; otherwise a released
        // button would keep its old value in the caller's state.
        for (const quint32 u : field.usages) {
            values.insert(u, 0);
        }
        for (int index = 0; index < field.count; ++index) {
            // With a logical minimum of 1 and usages A, B, C, a slot holding 2 selects B, and a
            // slot holding 0 gives -1 and selects nothing. The 64-bit type keeps the subtraction
            // from wrapping.
            const qint64 chosen =
                qint64(bits(data, field.bitOffset + index * field.bitSize, field.bitSize)) - field.logicalMinimum;
            if (chosen >= 0 && chosen < field.usages.size()) {
                values.insert(field.usages[qsizetype(chosen)], 1);
            }
        }
    }
    return values;
}

// Builds whole reports, so the bits of any output not named in lamps are sent as 0. Each result
// starts with the report number, or 0 for a device that uses none.
QList<QByteArray> KXHIDTelephonyReport::encodeLamps(const QHash<quint32, int>& lamps) const {
    QHash<quint8, QByteArray> reports;
    QList<quint8> order;
    for (const Field& field : m_outputs) {
        if (field.array || !lamps.contains(field.usages.first())) {
            continue;
        }
        if (!reports.contains(field.reportId)) {
            // Rounded up to whole bytes: 9 output bits need 2 bytes, which makes 3 with the number
            // in front.
            reports.insert(field.reportId, QByteArray((m_outputBits.value(field.reportId) + 7) / 8, '\0'));
            order.append(field.reportId);
        }
        setBits(reports[field.reportId], field.bitOffset, field.bitSize, quint32(lamps.value(field.usages.first())));
    }
    QList<QByteArray> result;
    // The list keeps the order in which the fields were declared, which QHash would not.
    for (const quint8 id : std::as_const(order)) {
        result.append(QByteArray(1, char(id)) + reports.value(id));
    }
    return result;
}

// A usage missing from either state reads as 0, so a control already on in the first report counts
// as pressed. A button held down over several reports is told once.
QList<unsigned> KXHIDTelephonyReport::buttonsForChange(const QHash<quint32, int>& before,
                                                       const QHash<quint32, int>& after) {
    QList<unsigned> buttons;
    auto pressed = [&](quint32 usage) { return after.value(usage) != 0 && before.value(usage) == 0; };
    // The hook switch matters in both directions: going on gives 2, going off gives 0, the same
    // number as Drop. The other controls count only when pressed.
    if (after.contains(HookSwitch) && (after.value(HookSwitch) != 0) != (before.value(HookSwitch) != 0)) {
        buttons.append(after.value(HookSwitch) != 0 ? 2u : 0u);
    }
    if (pressed(Flash)) {
        buttons.append(1u);
    }
    if (pressed(PhoneMute)) {
        buttons.append(4u);
    }
    if (pressed(Redial)) {
        buttons.append(5u);
    }
    if (pressed(Drop)) {
        buttons.append(0u);
    }
    return buttons;
}
