/*
 * Keeps one attributed string and signals its changes: a replacement signals at once, while
 * addAttributes() calls stay silent until endEditing() signals them together.
 */
#include "VQX3TextStorage.h"

VQX3TextStorage::VQX3TextStorage(const VQX3AttributedString& string, QObject* parent)
    : QObject(parent), m_string(string) {}

void VQX3TextStorage::setAttributedString(const VQX3AttributedString& string) {
    m_string = string;
    emit didProcessEditing();
}

void VQX3TextStorage::addAttributes(const QTextCharFormat& attributes, qsizetype location, qsizetype length) {
    m_string.addAttributes(attributes, location, length);
}

void VQX3TextStorage::endEditing() { emit didProcessEditing(); }
