#pragma once

#include <QWidget>
#include <QtTest>

namespace cropdesk::ui::testing {

// The control below `root` whose accessible name is `name`; fails the test when there is not
// exactly one.
template <class T = QWidget> T* findControl(QWidget* root, const QString& name)
{
    T* found = nullptr;
    int matches = 0;
    const auto candidates = root->findChildren<T*>();
    for (T* candidate : candidates) {
        if (candidate->accessibleName() == name) {
            found = candidate;
            ++matches;
        }
    }
    if (matches != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 controls named \"%2\"").arg(matches).arg(name)), __FILE__, __LINE__);
        return nullptr;
    }
    return found;
}

} // namespace cropdesk::ui::testing
