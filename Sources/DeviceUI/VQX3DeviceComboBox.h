#pragma once

#include "Sources/Toolkit/VQX3CustomComboBox.h"

#include <QStringList>

// The device drop-down of the settings page's audio and camera rows: the toolkit's combo
// box with its list, filled with device names. The keyboard works it too (Up and Down
// choose the previous or next device, Space, Return and Alt+Down open the list), and
// screen readers read it as a combo box named by its row whose value is the chosen
// device, opened by its press action and stepped through the devices by its increase and
// decrease actions, as the Up and Down keys do.
class VQX3DeviceComboBox : public VQX3CustomComboBox {
    Q_OBJECT
public:
    explicit VQX3DeviceComboBox(QWidget* parent = nullptr);

    // What screen readers call the box (the row's title); the box's own accessible name
    // follows the title it shows.
    QString rowName() const { return m_rowName; }
    void setRowName(const QString& name);

    // Refills the list with these names and shows the named one (the placeholder when it
    // is not among them); the delegate is not told: nobody chose.
    void setDeviceNames(const QStringList& names, const QString& selection);
    QStringList deviceNames() const;
    // The shown device's place in the list, -1 for none.
    int currentIndex() const;
    // The shown device, empty for none.
    QString currentText() const;
    // Shows that device without telling the delegate (a choice made elsewhere).
    void showDevice(const QString& name);
    // Chooses the device at that place as a click on its row of the list does: it is
    // shown and the delegate told. Nothing for a place out of the list or a box that is
    // off.
    void chooseDeviceAt(int index);
    // Opens the list as a click does (not while it is empty or the box is off).
    void openList();

    // On: the box takes clicks, keys and the focus; off: it is dimmed and takes none.
    void setEnabled(bool enabled);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_rowName;
};
