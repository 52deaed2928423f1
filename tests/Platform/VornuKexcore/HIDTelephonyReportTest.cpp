// Telephony headsets read from their HID report descriptors: which bits are the hook
// switch, flash, mute and redial buttons, which are the lamps, and which button
// presses a sequence of reports makes.

#include "Platform/VornuKexcore/Services/KXHIDTelephonyDevices.h"
#include "Platform/VornuKexcore/Services/KXHIDTelephonyReport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray data;
    for (const int value : values) {
        data.append(char(value));
    }
    return data;
}

// The layout of a USB headset with numbered reports: consumer volume keys in report 1;
// in report 2 the hook switch (absolute), phone mute, flash and redial (relative) and
// padding; in output report 3 the off-hook, ring and mute lamps and padding.
const QByteArray NumberedHeadset = bytes({
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,
    0x95, 0x02, 0x09, 0xE9, 0x09, 0xEA, 0x81, 0x02, 0x95, 0x06, 0x81, 0x03, 0xC0,       // volume
    0x05, 0x0B, 0x09, 0x05, 0xA1, 0x01, 0x85, 0x02, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, // telephony headset
    0x95, 0x01, 0x09, 0x20, 0x81, 0x22,                                                 // hook switch
    0x09, 0x2F, 0x09, 0x21, 0x09, 0x24, 0x95, 0x03, 0x81, 0x06,                         // mute, flash, redial
    0x95, 0x04, 0x81, 0x03,                                                             // padding
    0x85, 0x03, 0x05, 0x08, 0x09, 0x17, 0x09, 0x18, 0x09, 0x09, 0x95, 0x03, 0x91, 0x22, // lamps
    0x95, 0x05, 0x91, 0x03, 0xC0,
});

// A headset without report numbers whose buttons come as an array of two slots.
const QByteArray ArrayHeadset = bytes({
    0x05, 0x0B, 0x09, 0x05, 0xA1, 0x01, 0x15, 0x01, 0x25, 0x03, 0x75, 0x08,
    0x95, 0x02, 0x09, 0x20, 0x09, 0x2F, 0x09, 0x21, 0x81, 0x00, 0xC0,
});

const QByteArray Mouse = bytes({
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00,
    0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x03, 0xC0,
});

// Feeds the reports one by one and collects the buttons they press.
QList<unsigned> press(const KXHIDTelephonyReport& report, const QList<QByteArray>& reports) {
    QList<unsigned> buttons;
    QHash<quint32, int> state;
    for (const QByteArray& input : reports) {
        QHash<quint32, int> next = state;
        const QHash<quint32, int> values = report.decodeInput(input);
        for (auto it = values.begin(); it != values.end(); ++it) {
            next.insert(it.key(), it.value());
        }
        buttons += KXHIDTelephonyReport::buttonsForChange(state, next);
        state = next;
    }
    return buttons;
}

} // namespace

TEST(HIDTelephonyReportTest, ANumberedHeadsetsButtonsAndLamps) {
    const auto report = KXHIDTelephonyReport::parse(NumberedHeadset);
    ASSERT_TRUE(report.isValid());
    EXPECT_TRUE(report.isTelephony());
    EXPECT_TRUE(report.usesReportIds());
    for (const quint32 lamp :
         {KXHIDTelephonyReport::OffHookLamp, KXHIDTelephonyReport::RingLamp, KXHIDTelephonyReport::MuteLamp}) {
        EXPECT_TRUE(report.hasOutput(lamp)) << lamp;
    }
    EXPECT_FALSE(report.hasOutput(KXHIDTelephonyReport::Ringer));

    const QHash<quint32, int> offHook = report.decodeInput(bytes({0x02, 0x01}));
    EXPECT_EQ(offHook.value(KXHIDTelephonyReport::HookSwitch), 1);
    EXPECT_EQ(offHook.value(KXHIDTelephonyReport::PhoneMute), 0);
    EXPECT_TRUE(report.decodeInput(bytes({0x01, 0x01})).value(KXHIDTelephonyReport::HookSwitch, -1) == -1)
        << "a volume report says nothing of the hook";

    // Lift the hook, press mute (and let go), flash, a volume key, redial, hang up.
    const QList<unsigned> buttons = press(report, {
                                                      bytes({0x02, 0x01}),
                                                      bytes({0x02, 0x03}),
                                                      bytes({0x02, 0x01}),
                                                      bytes({0x02, 0x05}),
                                                      bytes({0x01, 0x01}),
                                                      bytes({0x02, 0x09}),
                                                      bytes({0x02, 0x00}),
                                                  });
    EXPECT_EQ(buttons, (QList<unsigned>{2, 4, 1, 5, 0}));

    // Off-hook and mute lamps on, ring off: one report 3 with bits 0 and 2.
    EXPECT_EQ(report.encodeLamps({{KXHIDTelephonyReport::OffHookLamp, 1},
                                  {KXHIDTelephonyReport::RingLamp, 0},
                                  {KXHIDTelephonyReport::MuteLamp, 1},
                                  {KXHIDTelephonyReport::Ringer, 1}}),
              QList<QByteArray>{bytes({0x03, 0x05})});
}

TEST(HIDTelephonyReportTest, ArrayButtonsUnnumberedReportsAndOtherDevices) {
    const auto report = KXHIDTelephonyReport::parse(ArrayHeadset);
    ASSERT_TRUE(report.isValid());
    EXPECT_TRUE(report.isTelephony());
    EXPECT_FALSE(report.usesReportIds());
    // Slot values 1..3 name the hook switch, mute and flash; 0 is an empty slot.
    EXPECT_EQ(press(report, {bytes({0x01, 0x00}), bytes({0x01, 0x02}), bytes({0x02, 0x01}), bytes({0x00, 0x00})}),
              (QList<unsigned>{2, 4, 0}));
    EXPECT_TRUE(report.encodeLamps({{KXHIDTelephonyReport::OffHookLamp, 1}}).isEmpty()) << "no lamps";

    const auto mouse = KXHIDTelephonyReport::parse(Mouse);
    EXPECT_TRUE(mouse.isValid());
    EXPECT_FALSE(mouse.isTelephony());

    // Descriptors that cannot be read are refused whole.
    const struct {
        const char* what;
        QByteArray descriptor;
    } broken[] = {
        {"a truncated item", NumberedHeadset.left(NumberedHeadset.size() - 2)},
        {"an unclosed collection", ArrayHeadset.left(ArrayHeadset.size() - 1)},
        {"a long item", bytes({0xFE, 0x02, 0x00, 0x00, 0x00})},
        {"report id 0", bytes({0x85, 0x00})},
        {"an absurd report size", bytes({0x05, 0x0B, 0x09, 0x20, 0x75, 0x40, 0x95, 0x01, 0x81, 0x02})},
        {"a pop without a push", bytes({0xB4})},
    };
    for (const auto& example : broken) {
        EXPECT_FALSE(KXHIDTelephonyReport::parse(example.descriptor).isValid()) << example.what;
    }
    EXPECT_TRUE(KXHIDTelephonyReport().decodeInput(bytes({0x02, 0x01})).isEmpty());
}

TEST(HIDTelephonyReportTest, WithoutAnAttachedHeadsetNothingIsReadAndTheLogSaysSo) {
    if (!KXHIDTelephonyDevices::enumerate().isEmpty()) {
        GTEST_SKIP() << "a telephony headset is attached to this machine";
    }
    TestSupport::LogCapture log;
    KXHIDTelephonyDevices devices([](const KXHIDTelephonyDevices::Event&) {});
    EXPECT_EQ(devices.start(), 0);
    EXPECT_EQ(devices.openCount(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("No telephony headset is attached")));
    devices.setLamps(true, true, true); // nothing to write to
    EXPECT_TRUE(KXHIDTelephonyDevices::reportDescriptorOfHidraw(QStringLiteral("/dev/sda")).isEmpty());
}

// Every user's service lists the headsets on a worker of its own, and two users sign in
// at once: the listings run side by side and each ends with the same answer.
TEST(HIDTelephonyReportTest, DeviceListsReadOnSeveralThreadsAtOnceAgree) {
    const QList<KXHIDTelephonyDevices::Device> expected = KXHIDTelephonyDevices::enumerate();
    std::atomic<int> differing{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            for (int round = 0; round < 500; ++round) {
                if (KXHIDTelephonyDevices::enumerate().size() != expected.size()) {
                    ++differing;
                }
            }
        });
    }
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(differing, 0);
}
