#pragma once

#include <QString>

class QAbstractItemModel;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace cropdesk::ui {

class DataGrid;

// A label in front of `control`, whose accessible name becomes the caption: screen readers and
// tests find fields by the words in front of them.
QLabel* captionFor(QWidget* control, const QString& caption, QWidget* parent = nullptr);

// Puts `control` with its caption in front into cell pair `column` of `row` of a grid of
// caption/field pairs; the field spans `span` grid columns.
void placeCaptioned(QGridLayout* grid, QWidget* control, const QString& caption, int row, int column, int span = 1);

// A button whose accessible name is its text.
QPushButton* makeButton(const QString& text, QWidget* parent = nullptr);

// A grid over `model` that sorts by a title click, named `name` for screen readers.
DataGrid* makeSortingGrid(QAbstractItemModel* model, const QString& name, QWidget* parent);

// Gives every button, check box and group box below `root` that has no accessible name yet its
// own text as one.
void nameControlsByText(QWidget* root);

} // namespace cropdesk::ui
