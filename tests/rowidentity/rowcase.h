#pragma once

#include "db/connection.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace cropdesk::ui::testing {
class RecordingMessages;
}

namespace cropdesk::testing {

// One action of a window on a row the user picks in its grid. The account set holds (at least) two
// rows that the grid tells apart by the text in its column `markerTitle`: the one the user chooses
// (`chosen`) and another, stored so that a click on the title `sortTitle` (where the grid sorts by
// its titles) shows them the other way round. The user clicks the other row and moves onto the
// chosen one with the arrow keys. A case is a row of the one table every such window is tested
// with.
struct RowCase
{
    QString name;        // "客户管理: 修改"
    QString window;      // the window's object name, as the main program registers it
    QString grid;        // the grid's accessible name, or of a control it sits in; none: the window's one grid
    QString markerTitle; // the grid column whose texts tell the two rows apart
    QString chosen;      // its text in the row the user chooses
    QString sortTitle;   // the title clicked between choosing and acting; none where the grid does not sort
    // Stores the two rows (and whatever else the window needs) before the window opens.
    std::function<void(db::Connection&)> store;
    // Works the window after the choice and the sort: fills what the action needs, presses the
    // button; questions are answered yes (queued by the driver).
    std::function<void(QWidget* window)> act;
    // The rows of the tables the action writes, as text; compared before and after.
    std::function<QString(db::Connection&)> state;
    // What `state` reads after the action fell on the chosen row.
    QString acted;
    // A second workstation changes the chosen row between the choice and the action.
    std::function<void(db::Connection&)> changeElsewhere;
    // The refusal then shown: db::rowChangedText() unless the window's own.
    QString changedRefusal;
    // What the user does in the opened window before choosing the row: filter lists, or the tab
    // the grid is on where the window opens on another.
    std::function<void(QWidget* window)> prepare = {};
};

// Picks `value` in the window's pick list of that caption, as a user does.
void pickIn(QWidget* window, const QString& caption, const QString& value);

// Presses the window's button of that caption, as a user does.
void press(QWidget* window, const QString& caption);
// Brings forward every tab page that holds `control`, as a user clicks the tabs.
void showPageOf(QWidget* control);
// Types into the window's field of that caption, its tab page brought forward first.
void typeInto(QWidget* window, const QString& caption, const QString& text);
// The rows a query gives, one "a|b|c" line each, values trimmed.
QString rowsOf(const db::Connection& connection, const QString& sql);

// The cases of each area, in the one table.
QList<RowCase> salesRowCases();
QList<RowCase> peopleRowCases();
QList<RowCase> stockRowCases();
QList<RowCase> landRowCases();

} // namespace cropdesk::testing
