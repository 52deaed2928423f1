#pragma once

#include "ScheduledTooltipPresenter.h"

#include "Platform/Foundation/Clock.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A shown window to put controls in, with the manual clock installed.
struct ControlsFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QWidget window;
    void SetUp() override {
        Clock::setCurrent(clock);
        ScheduledTooltipPresenter::install();
        window.resize(400, 300);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QPoint global(QWidget* widget, QPoint local) { return widget->mapToGlobal(local); }
};

// A plain square image of one colour, for image-per-state controls.
inline QImage swatch(QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}
