#pragma once

#include <QString>

// The identifiers under which the settings lists register their kinds of cell. Two equal
// the name of their cell kind; the others end in "Identifier".
inline const QString VQX3MenuTableCellViewIdentifier = QStringLiteral("VQX3MenuTableCellViewIdentifier");
inline const QString VQX3MenuTableButtonCellViewIdentifier = QStringLiteral("VQX3MenuTableButtonCellView");
inline const QString VQX3TextFieldCellIdentifier = QStringLiteral("VQX3TextFieldCellIdentifier");
inline const QString VQX3SecureTextFieldCellIdentifier = QStringLiteral("VQX3SecureTextFieldCellIdentifier");
inline const QString VQX3HyperlinkTextFieldCellIdentifier = QStringLiteral("VQX3HyperlinkTextFieldCellIdentifier");
inline const QString VQX3PopUpButtonCellIdentifier = QStringLiteral("VQX3PopUpButtonCellIdentifier");
inline const QString VQX3PopUpRightButtonCellIdentifier = QStringLiteral("VQX3PopUpRightButtonCellIdentifier");
inline const QString VQX3CellPresenceFollowerIdentifier = QStringLiteral("VQX3CellPresenceFollowerIdentifier");
inline const QString VQX3CellWithTCDeviceIdentifier = QStringLiteral("VQX3CellWithTCDeviceIdentifier");
inline const QString VQX3CheckBoxCellIdentifier = QStringLiteral("VQX3CheckBoxCellIdentifier");
inline const QString VQX3LabelCellIdentifier = QStringLiteral("VQX3LabelCellIdentifier");
inline const QString VQX3PickerCellIdentifier = QStringLiteral("VQX3PickerCellIdentifier");
inline const QString VQX3CredentialsCellIdentifier = QStringLiteral("VQX3CredentialsCellIdentifier");
inline const QString VQX3AudioDeviceCellIdentifier = QStringLiteral("VQX3AudioDeviceCellIdentifier");
inline const QString VQX3MutedAudioDeviceCellIdentifier = QStringLiteral("VQX3MutedAudioDeviceCellIdentifier");
inline const QString VQX3VideoDeviceCellIdentifier = QStringLiteral("VQX3VideoDeviceCellIdentifier");
inline const QString VQX3CertificateCellIdentifier = QStringLiteral("VQX3CertificateCellIdentifier");
inline const QString VQX3CellWithTextFieldAndButtonIdentifier = QStringLiteral("VQX3CellWithTextFieldAndButton");
inline const QString VQX3CellWithSpinnerIdentifier = QStringLiteral("VQX3CellWithSpinnerIdentifier");
inline const QString VQX3MenuFollowersProviderTableCellViewIdentifier =
    QStringLiteral("VQX3MenuFollowersProviderTableCellViewIdentifier");
