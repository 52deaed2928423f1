#pragma once

#include <QImage>
#include <QString>

class QWidget;

class QAbstractButton;

// Gives a button its pictures by name: the normal one, the one under the pointer and,
// for a button that can be on, the one it shows while on or disabled. The button's
// "imageName" property names the picture it currently shows. A name without a picture
// leaves the button as it was. The picture replaces the button's text unless keepText
// (a title that says more than the picture, such as a count).
namespace VQX3ButtonPictures {
void setButtonPictures(QAbstractButton* button, const QString& normal, const QString& hover,
                       const QString& onOrDisabled = QString(), bool keepText = false);
// Shows the picture that fits the button's state again (after a change of its state
// made outside a click, such as setChecked or setEnabled).
void refresh(QAbstractButton* button);
// The named picture as the button shows it: a dark picture on a dark ground is drawn in
// the button's text colour instead, so it stays readable in the dark theme.
QImage pictureForButton(const QWidget* button, const QString& name);
} // namespace VQX3ButtonPictures
