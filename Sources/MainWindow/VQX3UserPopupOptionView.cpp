/*
 * Builds a caption over a tool button that acts as a pop-up list. The selection is kept in a
 * dynamic property on the QMenu and not in the widget, so a menu brings its selected item along
 * when it is put in the button. setMenu and selectItem both end by copying the selected action's
 * text and icon to the button; an action retitled later needs another
 * synchronizeTitleAndSelectedItem call.
 */
#include "VQX3UserPopupOptionView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int TopMargin = 18;
constexpr int LeftMargin = 8;
constexpr int Spacing = 5;
constexpr const char* SelectedItemProperty = "selectedItem";

} // namespace

VQX3UserPopupOptionView::VQX3UserPopupOptionView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, TopMargin, 0, 0);
    column->setSpacing(Spacing);
    m_description = new QLabel(QStringLiteral("description"), this);
    m_description->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_description->setContentsMargins(LeftMargin, 0, 0, 0);
    QPalette colours = m_description->palette();
    colours.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_description->setPalette(colours);
    column->addWidget(m_description);

    m_optionButton = new QToolButton(this);
    m_optionButton->setObjectName(VQX3AutomationUserDetailsPoupOptionButtonIdentifier);
    // A click (or a screen reader's press) opens the menu at once, as a press held
    // down does; an instant pop-up would offer assistive tools no action that opens it.
    m_optionButton->setPopupMode(QToolButton::DelayedPopup);
    m_optionButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_optionButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_optionButton, &QToolButton::clicked, this, [this] {
        if (QMenu* shown = menu(); shown && m_optionButton->isEnabled()) {
            // The menu opens with the selected item at the button's lower left corner; with none
            // selected, the menu's own top left corner goes there.
            shown->popup(m_optionButton->mapToGlobal(QPoint(0, m_optionButton->height())), selectedItem());
        }
    });
    column->addWidget(m_optionButton);
}

void VQX3UserPopupOptionView::setMenu(QMenu* menu) {
    if (m_optionButton->menu() == menu) {
        return;
    }
    // The button must hold the new menu before selectItem runs, since that call falls back to the
    // button's menu.
    m_optionButton->setMenu(menu);
    // The test is whether a selection was ever stored, so a menu handed over with its own choice
    // keeps it. An empty menu yields a null item and an empty button.
    if (menu && !menu->property(SelectedItemProperty).isValid()) {
        // A menu shows its first item until another is selected.
        selectItem(menu->actions().value(0));
    }
    synchronizeTitleAndSelectedItem();
}

QMenu* VQX3UserPopupOptionView::menu() const { return m_optionButton->menu(); }

QAction* VQX3UserPopupOptionView::selectedItem() const {
    QMenu* shown = menu();
    if (!shown) {
        return nullptr;
    }
    auto* item = shown->property(SelectedItemProperty).value<QAction*>();
    // The stored pointer is only compared with the menu's current actions, so an item since
    // removed from the menu counts as no selection.
    return shown->actions().contains(item) ? item : nullptr;
}

// Selecting in a menu that is not in the button only marks that menu; the button's own text stays
// the same.
void VQX3UserPopupOptionView::selectItem(QAction* item, QMenu* menu) {
    if (QMenu* target = menu ? menu : this->menu()) {
        target->setProperty(SelectedItemProperty, QVariant::fromValue(item));
    }
    synchronizeTitleAndSelectedItem();
}

void VQX3UserPopupOptionView::synchronizeTitleAndSelectedItem() {
    QAction* item = selectedItem();
    m_optionButton->setText(item ? item->text() : QString());
    m_optionButton->setIcon(item ? item->icon() : QIcon());
    const QString caption = m_description->text();
    // The caption "Status" with the item "Away" is read out as "Status: Away".
    m_optionButton->setAccessibleName(item ? caption + QStringLiteral(": ") + item->text() : caption);
}
