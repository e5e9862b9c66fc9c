/*
 * Builds captioned and button widgets and names controls for screen readers. captionFor makes a
 * buddy label and gives the control the caption as its accessible name; placeCaptioned lays such
 * caption/field pairs into a grid; nameControlsByText fills in names still left empty afterwards.
 */
#include "ui/controls.h"

#include "ui/datagrid.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace cropdesk::ui {

QLabel* captionFor(QWidget* control, const QString& caption, QWidget* parent)
{
    // Without a parent given, the label joins the control's own parent widget.
    auto* label = new QLabel(caption, parent ? parent : control->parentWidget());
    label->setBuddy(control);
    control->setAccessibleName(caption);
    return label;
}

void placeCaptioned(QGridLayout* grid, QWidget* control, const QString& caption, int row, int column, int span)
{
    // Pair `column` takes grid columns 2×column for the caption and 2×column+1 for the field: pair
    // 1 puts its caption in grid column 2 and its field in column 3.
    grid->addWidget(captionFor(control, caption, grid->parentWidget()), row, column * 2);
    grid->addWidget(control, row, column * 2 + 1, 1, span);
}

DataGrid* makeSortingGrid(QAbstractItemModel* model, const QString& name, QWidget* parent)
{
    auto* grid = new DataGrid(parent);
    grid->setModel(model);
    grid->setTitleSorting(true);
    grid->setAccessibleName(name);
    return grid;
}

QPushButton* makeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    return button;
}

void nameControlsByText(QWidget* root)
{
    const auto buttons = root->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        // A name already set, as captionFor sets one, is kept.
        if (button->accessibleName().isEmpty())
            button->setAccessibleName(button->text());
    }
    const auto groups = root->findChildren<QGroupBox*>();
    for (QGroupBox* group : groups) {
        if (group->accessibleName().isEmpty())
            group->setAccessibleName(group->title());
    }
}

} // namespace cropdesk::ui
