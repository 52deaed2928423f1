#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// The telephony controls of a HID device, read from its report descriptor: where the
// hook switch, flash, phone mute, redial and drop buttons sit in its input reports, and
// where the off-hook, ring and mute lamps sit in its output reports. Pure data: the
// device itself is read and written elsewhere.
class KXHIDTelephonyReport {
public:
    // Usages as page << 16 | usage: the telephony page (0x0B) and the LED page (0x08).
    static constexpr quint16 TelephonyPage = 0x0B;
    static constexpr quint16 LEDPage = 0x08;
    static constexpr quint32 HookSwitch = 0x000B0020;
    static constexpr quint32 Flash = 0x000B0021;
    static constexpr quint32 Redial = 0x000B0024;
    static constexpr quint32 Drop = 0x000B0026;
    static constexpr quint32 PhoneMute = 0x000B002F;
    static constexpr quint32 Ringer = 0x000B009E;
    static constexpr quint32 MuteLamp = 0x00080009;
    static constexpr quint32 OffHookLamp = 0x00080017;
    static constexpr quint32 RingLamp = 0x00080018;

    // One control: its report, where its bits start and how many there are. An array
    // field holds indexes into its usages instead of one value per usage.
    struct Field {
        quint8 reportId = 0;
        int bitOffset = 0;
        int bitSize = 0;
        int count = 1;
        bool array = false;
        bool relative = false;
        qint32 logicalMinimum = 0;
        QList<quint32> usages;
    };

    // Reads a report descriptor. A descriptor that cannot be read (a truncated item, a
    // long item, unbalanced collections, absurd sizes) gives an invalid one.
    static KXHIDTelephonyReport parse(const QByteArray& descriptor);

    bool isValid() const { return m_valid; }
    // An application collection of the telephony page, or a telephony button.
    bool isTelephony() const { return m_telephony; }
    bool usesReportIds() const { return m_reportIds; }
    const QList<Field>& inputs() const { return m_inputs; }
    const QList<Field>& outputs() const { return m_outputs; }
    bool hasOutput(quint32 usage) const;

    // The telephony controls' values in one input report (with its report id first when
    // the device numbers its reports); nothing for a report of another id.
    QHash<quint32, int> decodeInput(const QByteArray& report) const;
    // The output reports that set the lamps (each with its report id first, 0 when the
    // device does not number its reports); a lamp the device lacks is left out.
    QList<QByteArray> encodeLamps(const QHash<quint32, int>& lamps) const;

    // The SDK's button numbers: 0 end, 1 flash, 2 hook switch, 4 mute, 5 redial.
    // Comparing two decoded reports: lifting the hook is the hook switch, hanging up is
    // end; flash, mute, redial and drop count when pressed.
    static QList<unsigned> buttonsForChange(const QHash<quint32, int>& before, const QHash<quint32, int>& after);

private:
    bool m_valid = false;
    bool m_telephony = false;
    bool m_reportIds = false;
    QList<Field> m_inputs;
    QList<Field> m_outputs;
    QHash<quint8, int> m_outputBits;
};
