#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace cropdesk::ui {

// A label in front of `control`, whose accessible name becomes the caption: screen readers and
// tests find fields by the words in front of them.
QLabel* captionFor(QWidget* control, const QString& caption, QWidget* parent = nullptr);

// A button whose accessible name is its text.
QPushButton* makeButton(const QString& text, QWidget* parent = nullptr);

// Gives every button, check box and group box below `root` that has no accessible name yet its
// own text as one.
void nameControlsByText(QWidget* root);

} // namespace cropdesk::ui
