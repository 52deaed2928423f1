#include "VQX3TooltipHandler.h"

#include "VQX3TooltipWindow.h"

#include "Platform/Foundation/Clock.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QWidget>

#include <cfloat>
#include <cmath>

// Drops the bubble whenever it closes; outlived by nothing that calls it.
class VQX3TooltipHandler::PopoverDelegate : public VQX3PopoverDelegate {
public:
    explicit PopoverDelegate(VQX3TooltipHandler* owner) : m_owner(owner) {}
    void popoverDidCloseByUserInteraction(VQX3Popover*) override {
        if (m_owner) {
            m_owner->setTooltipWindow(nullptr);
        }
    }
    void detach() { m_owner = nullptr; }

private:
    VQX3TooltipHandler* m_owner;
};

VQX3TooltipHandler::VQX3TooltipHandler()
    : m_alive(std::make_shared<int>(0)), m_popoverDelegate(std::make_shared<PopoverDelegate>(this)) {}

VQX3TooltipHandler::~VQX3TooltipHandler() {
    m_popoverDelegate->detach();
    if (m_timer) {
        m_timer->cancel();
    }
    if (auto* window = tooltipWindow()) {
        window->setPopoverDelegate({});
        window->hide();
    }
}

void VQX3TooltipHandler::installAsToolkitPresenter() {
    VQX3TooltipPresenter::setFactory([] { return std::make_shared<VQX3TooltipHandler>(); });
}

void VQX3TooltipHandler::showTooltipForView(QWidget* view, const QRectF& rect, const QString& message, double delay) {
    if (m_timer) {
        m_timer->cancel();
    }
    std::weak_ptr<int> alive = m_alive;
    QPointer<QWidget> target = view;
    m_timer = Clock::current().schedule(delay, false, [this, alive, target, rect, message] {
        if (alive.expired() || !target) {
            return;
        }
        show(target, rect.isNull() ? QRectF(target->rect()) : rect, message);
    });
}

void VQX3TooltipHandler::cancelCurrentTooltip() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    if (auto* window = tooltipWindow()) {
        window->close();
    }
}

bool VQX3TooltipHandler::isTooltipPending() const { return m_timer && m_timer->isActive(); }

bool VQX3TooltipHandler::isTooltipShown() const { return m_window && m_window->isVisible(); }

QString VQX3TooltipHandler::shownMessage() const {
    return isTooltipShown() && m_label ? tooltipLabel()->text() : QString();
}

VQX3TooltipWindow* VQX3TooltipHandler::tooltipWindow() const { return static_cast<VQX3TooltipWindow*>(m_window.get()); }

QLabel* VQX3TooltipHandler::tooltipLabel() const { return static_cast<QLabel*>(m_label.data()); }

void VQX3TooltipHandler::setTooltipWindow(VQX3TooltipWindow* window) {
    if (tooltipWindow() == window) {
        return;
    }
    if (auto* old = tooltipWindow()) {
        // Dropped from inside its own closing: it goes once that has returned.
        old->setPopoverDelegate({});
    }
    m_window.reset(window);
}

VQX3TooltipWindow* VQX3TooltipHandler::loadedTooltipWindow() {
    if (!m_window) {
        auto* window = new VQX3TooltipWindow;
        window->setPopoverDelegate(m_popoverDelegate);
        setTooltipWindow(window);
    }
    return tooltipWindow();
}

namespace {
// The room between the bubble's edge and its text.
constexpr int TextInsetX = 7;
constexpr int TextInsetY = 3;
} // namespace

void VQX3TooltipHandler::show(QWidget* view, const QRectF& rect, const QString& message) {
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    const QFontMetricsF metrics(font);
    auto* field = new QLabel;
    field->setFont(font);
    field->setText(message);
    field->setTextFormat(Qt::PlainText);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    field->setAlignment(Qt::AlignCenter);
    // The bubble's own text colour (light text on it read as selected text), with the
    // room a tooltip leaves around its text; a maximum width is the text's.
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    field->setPalette(palette);
    field->setContentsMargins(TextInsetX, TextInsetY, TextInsetX, TextInsetY);
    const QSizeF insets(2 * TextInsetX, 2 * TextInsetY);
    QSizeF size = QSizeF(std::ceil(metrics.horizontalAdvance(message)) + 2, std::ceil(metrics.height())) + insets;
    if (m_maxWidth > 0) {
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, m_maxWidth, FLT_MAX), Qt::AlignCenter | Qt::TextWordWrap, message);
        field->setWordWrap(true);
        size = QSizeF(std::min(m_maxWidth, std::ceil(bounds.width()) + 2), std::ceil(bounds.height())) + insets;
    }
    field->resize(size.toSize());
    VQX3TooltipWindow* window = loadedTooltipWindow();
    window->setSubViewController(field);
    m_label = field;
    window->showRelativeToRect(rect, view);
}
