#include "VQX3CallLogMenuPopover.h"

#include "Sources/Toolkit/VQX3Accessibility.h"

#include "VQX3ContactContextMenuController.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Platform/Foundation/Notifications.h"

#include <QVBoxLayout>

namespace {

// Tells the menu when its popover closes, however it was closed.
class MenuCloseWatch : public VQX3PopoverDelegate {
public:
    explicit MenuCloseWatch(std::function<void()> closed) : m_closed(std::move(closed)) {}
    void popoverDidClose(VQX3Popover*) override {
        if (m_closed) {
            m_closed();
        }
    }

private:
    std::function<void()> m_closed;
};

} // namespace

VQX3CallLogMenuPopover::~VQX3CallLogMenuPopover() {
    m_closing = true; // a popover going away with its menu tells nobody
    delete m_window;
}

VQX3Popover* VQX3CallLogMenuPopover::window() const { return m_window; }

void VQX3CallLogMenuPopover::build(const Names& names, const QStringList& titles,
                                   std::function<void(qsizetype index)> chosen) {
    m_closing = true;
    delete m_window;
    m_closing = false;
    m_buttons.clear();
    m_window = new VQX3Popover();
    m_window->setObjectName(names.window);
    m_window->setClosesWhenResignsKey(true);
    auto* content = new QWidget;
    if (!names.content.isEmpty()) {
        content->setObjectName(names.content);
    }
    content->setMinimumWidth(names.minimumWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(0);
    for (qsizetype index = 0; index < titles.size(); ++index) {
        auto* button = new VQX3HoverButton(content);
        button->setObjectName(names.item + QString::number(index));
        button->setButtonTitle(titles.at(index));
        button->setAccessibleName(titles.at(index));
        button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setHorizontalTitleMargin(14);
        button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
        button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        button->setHoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
        button->setFixedHeight(26);
        QObject::connect(button, &QAbstractButton::clicked, button, [chosen, index] {
            if (chosen) {
                chosen(index);
            }
        });
        column->addWidget(button);
        m_buttons.append(button);
    }
    m_window->setSubViewController(content);
    VQX3Accessibility::readAsMenu(m_window, QList<QAbstractButton*>(m_buttons.begin(), m_buttons.end()));
    m_closeWatch = std::make_shared<MenuCloseWatch>([this] {
        if (m_open && !m_closing) {
            close();
        }
    });
    m_window->setPopoverDelegate(m_closeWatch);
}

void VQX3CallLogMenuPopover::showRelativeToRect(const QRect& rect, QWidget* view) {
    if (!m_window || !view) {
        return;
    }
    m_window->showRelativeToRect(QRectF(rect), view);
    m_open = true;
}

void VQX3CallLogMenuPopover::close() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    const bool wasOpen = m_open;
    m_open = false;
    if (m_window && m_window->isVisible()) {
        m_window->close();
    }
    m_closing = false;
    if (wasOpen) {
        NotificationCenter::defaultCenter().post(VQX3ContactContextMenuController::DidCloseNotification);
    }
}
