#include "VQX3AlertHandler.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

#include <memory>

namespace {

std::unique_ptr<VQX3AlertHandler>& sharedSlot() {
    static std::unique_ptr<VQX3AlertHandler> slot;
    return slot;
}

QList<QPointer<QMessageBox>>& openBoxes() {
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}

} // namespace

VQX3AlertHandler& VQX3AlertHandler::sharedInstance() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<VQX3AlertHandler>();
        registerSharedInstanceReset([] {
            for (const auto& box : openBoxes()) {
                delete box.data();
            }
            openBoxes().clear();
            sharedSlot().reset();
        });
    }
    return *slot;
}

void VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                                          const QString& preferredWindowIdentifier, const QString& /*emblemImage*/,
                                          ButtonHandler buttonHandler) {
    VQX3Log::debug("[%@] Showing alert '%@' over '%@'", ClassName, title, preferredWindowIdentifier);
    auto* box = new QMessageBox(QMessageBox::Warning, title, message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QList<QAbstractButton*> buttons;
    for (const QString& name : buttonNames) {
        buttons << box->addButton(name, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    }
    ++m_openAlerts;
    openBoxes() << box;
    QObject::connect(box, &QMessageBox::buttonClicked, box, [this, buttons, buttonHandler](QAbstractButton* button) {
        --m_openAlerts;
        if (buttonHandler) {
            buttonHandler(static_cast<int>(buttons.indexOf(button)));
        }
    });
    box->open();
}

void VQX3AlertHandler::closeAllAlerts() {
    for (const auto& box : openBoxes()) {
        if (box) {
            box->disconnect();
            box->close();
        }
    }
    openBoxes().clear();
    m_openAlerts = 0;
}
