/*
 * Serves generated slide pictures and keeps the list of slides, with every answer and report
 * delivered on a later main-thread turn. A fetch parks its handler in a slot for its kind, and
 * whichever of finish and cancel comes first empties that slot, so the other finds nothing to
 * call. Changes to the slide list take effect at once, while the delegate hears of them
 * afterwards.
 */
#include "KXSlider.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

void KXSliderSlide::fetch(int kind, FetchHandler completionHandler) {
    ++m_fetches[kind];
    m_pending[kind] = std::move(completionHandler);
    std::weak_ptr<KXSliderSlide> weak = weak_from_this();
    // The far end answers on a later turn, so that a cancel can come first.
    dispatchMain([weak, kind] {
        if (auto self = weak.lock()) {
            self->finish(kind, false);
        }
    });
}

void KXSliderSlide::cancel(int kind) {
    if (!m_pending[kind]) {
        return;
    }
    // The answer already under way finds nothing pending.
    auto handler = std::move(m_pending[kind]);
    m_pending[kind] = nullptr;
    // Captures the handler alone, so the cancellation is still answered if the slide is destroyed
    // before this turn.
    dispatchMain([handler] { handler({}, KXMakeError(KXErrorCancelled)); });
}

void KXSliderSlide::finish(int kind, bool cancelled) {
    auto handler = std::move(m_pending[kind]);
    // Cleared before the handler runs, so a handler that starts another fetch of this kind does
    // not lose its new entry.
    m_pending[kind] = nullptr;
    if (!handler || cancelled) {
        return;
    }
    auto& server = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    if (auto code = server.takeFailure(SimulatedCollaborationOperation::FetchSlide)) {
        handler({}, KXMakeError(*code));
        return;
    }
    const QSize size = kind == 0 ? QSize(160, 90) : QSize(1280, 720);
    QImage image(size, QImage::Format_RGB32);
    // The slide number picks the hue, wrapped into 0 to 359: slide 1 gets 37, slide 10 gets 370 %
    // 360 = 10.
    image.fill(QColor::fromHsv(int(m_number * 37 % 360), 120, 220));
    {
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(m_number));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    handler(data, std::nullopt);
}

void KXSlider::addSlides(const QList<quint32>& numbers) {
    QList<std::shared_ptr<KXSliderSlide>> added;
    for (quint32 number : numbers) {
        added.append(std::make_shared<KXSliderSlide>(number));
    }
    m_slides.append(added);
    std::weak_ptr<KXSlider> weak = weak_from_this();
    dispatchMain([weak, added] {
        auto self = weak.lock();
        if (auto delegate = self ? self->m_delegate.lock() : nullptr) {
            delegate->sliderDidAddSlides(self, added);
        }
    });
}

void KXSlider::removeSlides(const QList<quint32>& numbers) {
    QList<std::shared_ptr<KXSliderSlide>> removed;
    // Takes out every slide with a listed number, repeated ones included; numbers that match
    // nothing are ignored.
    m_slides.removeIf([&](const std::shared_ptr<KXSliderSlide>& slide) {
        if (numbers.contains(slide->number())) {
            removed.append(slide);
            return true;
        }
        return false;
    });
    std::weak_ptr<KXSlider> weak = weak_from_this();
    dispatchMain([weak, removed] {
        auto self = weak.lock();
        if (auto delegate = self ? self->m_delegate.lock() : nullptr) {
            delegate->sliderDidRemoveSlides(self, removed);
        }
    });
}
