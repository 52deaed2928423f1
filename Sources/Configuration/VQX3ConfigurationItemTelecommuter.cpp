/*
 * Implements the row for one other phone: it builds the label menu, filters the number and passes
 * the user's edits to the delegate. A row starts with its initial label and phone equal to the
 * current ones, and isDirty later compares the two pairs. Menu picks arrive in itemSelected, which
 * reads the value given to the entry when the menu was built and turns it into one of three
 * delegate calls.
 */
#include "VQX3ConfigurationItemTelecommuter.h"

#include "VQX3XSDConfigurationSelectionItem.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

#include <algorithm>

namespace {

bool isDialable(const QString& text) {
    return std::all_of(text.begin(), text.end(), VQX3ConfigurationItemTelecommuter::isPhoneCharacter);
}

} // namespace

bool VQX3ConfigurationItemTelecommuter::isPhoneCharacter(QChar c) {
    // isDigit accepts decimal digits of any script, not just 0 to 9; of the white space
    // characters, just the plain space passes.
    return c.isDigit() || c == QLatin1Char(' ') || PhoneSymbols.contains(c);
}

std::shared_ptr<VQX3ConfigurationItemTelecommuter>
VQX3ConfigurationItemTelecommuter::itemWithLabel(const QString& label, const QString& phone,
                                                 const QStringList& labels) {
    auto item = std::make_shared<VQX3ConfigurationItemTelecommuter>();
    item->setTitle(label);
    item->setInitialLabel(label);
    item->setInitialPhone(phone);
    // No delegate is attached yet, so loading the number notifies nobody. A number with other
    // characters is ignored here, which leaves the phone null and the entry dirty.
    item->setPhone(phone);
    item->setupLabels(labels);
    const qsizetype index = labels.indexOf(label);
    if (index >= 0) {
        item->setValue(qint64(index));
    }
    return item;
}

QList<std::shared_ptr<VQX3XSDConfigurationSelectionItem>>
VQX3ConfigurationItemTelecommuter::processLabelItems(const QStringList& labels) {
    QList<std::shared_ptr<VQX3XSDConfigurationSelectionItem>> items;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto item = std::make_shared<VQX3XSDConfigurationSelectionItem>();
        item->setTitleKey(labels.at(i));
        item->setValue(double(i));
        items << item;
    }
    return items;
}

void VQX3ConfigurationItemTelecommuter::setupLabels(const QStringList& labels) {
    auto items = processLabelItems(labels);
    // The two commands go after the labels so that a label's position equals its value: with two
    // labels, they hold 0 and 1 and "Custom..." follows with -1.
    items << newLabelItem() << removePhoneItem();
    setSelectionItems(items);
}

QString VQX3ConfigurationItemTelecommuter::placeholderPhone() {
    return VQX3LocalizedString("VQX3FeaturesManagerEditSheetNumber", "Number");
}

QString VQX3ConfigurationItemTelecommuter::description() const {
    return cocoaFormat(QStringLiteral("{ label: %@, phone: %@, dirty: %@ }"), title(), m_phone,
                       isDirty() ? QStringLiteral("YES") : QStringLiteral("NO"));
}

void VQX3ConfigurationItemTelecommuter::setPhone(const QString& phone) {
    if (phone.isNull() || !isDialable(phone)) {
        return;
    }
    m_phone = phone;
    if (auto delegate = tcDelegate()) {
        delegate->didChangePhoneForTCItem(*this, phone);
    }
}

bool VQX3ConfigurationItemTelecommuter::isDirty() const {
    // Setting the flag to false does not make an edited entry clean; the comparisons below still
    // decide.
    if (m_dirty) {
        return true;
    }
    // A missing number equals nothing: an entry without one is always new.
    if (m_phone.isNull() || m_initialPhone.isNull()) {
        return true;
    }
    return m_phone != m_initialPhone || title() != m_initialLabel;
}

std::shared_ptr<VQX3XSDConfigurationSelectionItem> VQX3ConfigurationItemTelecommuter::newLabelItem() {
    // Created once and reused, so a menu rebuilt by setupLabels gets the same entry again.
    if (!m_newLabelItem) {
        m_newLabelItem = std::make_shared<VQX3XSDConfigurationSelectionItem>();
        m_newLabelItem->setTitleKey(VQX3LocalizedString("VQXConfigurationTC.title.custom", "Custom..."));
        m_newLabelItem->setValue(NewLabelValue);
    }
    return m_newLabelItem;
}

std::shared_ptr<VQX3XSDConfigurationSelectionItem> VQX3ConfigurationItemTelecommuter::removePhoneItem() {
    if (!m_removePhoneItem) {
        m_removePhoneItem = std::make_shared<VQX3XSDConfigurationSelectionItem>();
        m_removePhoneItem->setTitleKey(VQX3LocalizedString("VQXConfigurationTC.title.removePhone", "Remove Phone"));
    }
    return m_removePhoneItem;
}

void VQX3ConfigurationItemTelecommuter::itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) {
    auto delegate = tcDelegate();
    if (!item || !delegate) {
        return;
    }
    const QVariant chosen = item->representedObject();
    if (!chosen.isValid() || chosen.isNull()) {
        delegate->removeTCItem(*this);
        return;
    }
    const double value = chosen.toDouble();
    if (value == NewLabelValue) {
        delegate->addCustomLabelForTCItem(*this);
        return;
    }
    // The row's own title and value are not touched here; applying the new label is left to the
    // delegate.
    delegate->didChangeLabelForTCItem(*this, item->titleValue(), qint64(value));
}
