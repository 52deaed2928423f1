#include "VQX3DeviceComboBox.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The list's margins above and below its rows, as the toolkit's list has them.
constexpr int ListMargins = 10;

// The device drop-down as screen readers see it.
class AccessibleDeviceComboBox : public QAccessibleWidget {
public:
    explicit AccessibleDeviceComboBox(VQX3DeviceComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    VQX3DeviceComboBox* box() const { return static_cast<VQX3DeviceComboBox*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && !box()->rowName().isEmpty()) {
            return box()->rowName();
        }
        if (kind == QAccessible::Value) {
            return box()->currentText().isEmpty() ? box()->placeholderString() : box()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->showingPopover();
        state.hasPopup = true;
        return state;
    }
    QStringList actionNames() const override {
        if (!box()->isEnabled()) {
            return {};
        }
        return {showMenuAction(), pressAction(), increaseAction(), decreaseAction()};
    }
    void doAction(const QString& action) override {
        if (!box()->isEnabled()) {
            return;
        }
        if (action == showMenuAction() || action == pressAction()) {
            box()->openList();
        } else if (action == increaseAction()) {
            box()->chooseDeviceAt(box()->currentIndex() + 1);
        } else if (action == decreaseAction()) {
            box()->chooseDeviceAt(box()->currentIndex() < 0 ? 0 : box()->currentIndex() - 1);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* deviceComboBoxFactory(const QString&, QObject* object) {
    if (auto* box = qobject_cast<VQX3DeviceComboBox*>(object)) {
        return new AccessibleDeviceComboBox(box);
    }
    return nullptr;
}

} // namespace

VQX3DeviceComboBox::VQX3DeviceComboBox(QWidget* parent) : VQX3CustomComboBox(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(&deviceComboBoxFactory);
        return true;
    }();
    (void)installed;
    setComboBoxMenu(new VQX3CustomComboBoxMenu(this));
    setFixedHeight(24);
    setEnabled(true);
}

void VQX3DeviceComboBox::setRowName(const QString& name) {
    m_rowName = name;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void VQX3DeviceComboBox::setDeviceNames(const QStringList& names, const QString& selection) {
    VQX3CustomComboBoxMenu* menu = comboBoxMenu();
    if (!menu) {
        return;
    }
    auto items = menu->itemsArray();
    items->clear();
    std::shared_ptr<VQX3CustomComboBoxMenuItem> shown;
    for (const QString& name : names) {
        auto item = std::make_shared<VQX3CustomComboBoxMenuItem>(name, name);
        if (name == selection && !shown) {
            shown = item;
        }
        items->append(item);
    }
    setSelectedItemWithoutNotifyingDelegate(shown);
    if (showingPopover() && menuPopover()) {
        menuPopover()->adjustContentHeight(double(names.size()) * VQX3CustomComboBoxMenu::RowHeight + ListMargins);
    }
}

QStringList VQX3DeviceComboBox::deviceNames() const {
    QStringList names;
    if (VQX3CustomComboBoxMenu* menu = comboBoxMenu()) {
        for (const auto& item : *menu->itemsArray()) {
            names << item->titleValue();
        }
    }
    return names;
}

int VQX3DeviceComboBox::currentIndex() const {
    VQX3CustomComboBoxMenu* menu = comboBoxMenu();
    if (!menu) {
        return -1;
    }
    const qint64 index = menu->selectedIndex();
    return index >= 0 && index < menu->itemsArray()->size() ? int(index) : -1;
}

QString VQX3DeviceComboBox::currentText() const {
    const int index = currentIndex();
    return index < 0 ? QString() : comboBoxMenu()->itemsArray()->at(index)->titleValue();
}

void VQX3DeviceComboBox::showDevice(const QString& name) {
    if (VQX3CustomComboBoxMenu* menu = comboBoxMenu()) {
        setSelectedItemWithoutNotifyingDelegate(menu->menuItemForTitle(name));
    }
}

void VQX3DeviceComboBox::chooseDeviceAt(int index) {
    VQX3CustomComboBoxMenu* menu = comboBoxMenu();
    if (!menu || !enabled() || index < 0 || index >= menu->itemsArray()->size()) {
        return;
    }
    setSelectedItem(menu->itemsArray()->at(index));
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, currentText());
        QAccessible::updateAccessibility(&event);
    }
}

void VQX3DeviceComboBox::openList() {
    // As a click does: an empty list or a box that is off opens nothing.
    if (enabled() && comboBoxMenu() && comboBoxMenu()->count() > 0 && !showingPopover()) {
        showPopOver();
    }
}

void VQX3DeviceComboBox::setEnabled(bool enabled) {
    VQX3CustomComboBox::setEnabled(enabled);
    QWidget::setEnabled(enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

void VQX3DeviceComboBox::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        if (!alt) {
            chooseDeviceAt(currentIndex() < 0 ? 0 : currentIndex() - 1);
            return;
        }
        break;
    case Qt::Key_Down:
        if (alt) {
            openList();
        } else {
            chooseDeviceAt(currentIndex() + 1);
        }
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openList();
        return;
    case Qt::Key_Escape:
        if (showingPopover()) {
            closePopover();
            return;
        }
        break;
    default:
        break;
    }
    VQX3CustomComboBox::keyPressEvent(event);
}

void VQX3DeviceComboBox::paintEvent(QPaintEvent* event) {
    VQX3CustomComboBox::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        QColor ring = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
        painter.setPen(QPen(ring, 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
