#pragma once

#include <QDialog>

namespace cropdesk::shell {

// "关于...": what the product is and how to reach its maker.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace cropdesk::shell
