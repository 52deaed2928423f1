#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class VQX3Contact;

// One contact's quick-connect card in the engagement bar's popover: name, number and
// audio and video call buttons.
class VQX3InstantConnectionWidgetViewController : public QWidget {
public:
    explicit VQX3InstantConnectionWidgetViewController(QWidget* parent = nullptr);

    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    void setContact(const std::shared_ptr<VQX3Contact>& contact);

private:
    void call(bool video);

    std::shared_ptr<VQX3Contact> m_contact;
    QLabel* m_name;
    QLabel* m_number;
};
