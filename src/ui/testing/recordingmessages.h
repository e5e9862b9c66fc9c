#pragma once

#include "ui/messages.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace cropdesk::ui::testing {

// Records every message and answers questions from a queue. A question nobody prepared an
// answer for fails the test, and so does an error box unless the test expects one.
class RecordingMessages final : public Messages
{
public:
    enum class Kind { Information, Warning, Error, OkCancel, YesNo };
    struct Shown
    {
        Kind kind;
        QString title;
        QString text;
    };

    void information(QWidget* parent, const QString& text, const QString& title = {}) override;
    void warning(QWidget* parent, const QString& text, const QString& title = {}) override;
    void error(QWidget* parent, const QString& text, const QString& title = {}) override;
    bool askOkCancel(QWidget* parent, const QString& text, const QString& title = defaultQuestionTitle()) override;
    bool askYesNo(QWidget* parent, const QString& text, const QString& title = defaultQuestionTitle()) override;

    void answer(bool yes) { m_answers.enqueue(yes); }
    void expectErrors(bool expected) { m_errorsExpected = expected; }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.constLast().text; }
    QString lastTitle() const { return m_shown.isEmpty() ? QString() : m_shown.constLast().title; }
    void clear() { m_shown.clear(); }

private:
    bool nextAnswer(const QString& text);

    QList<Shown> m_shown;
    QQueue<bool> m_answers;
    bool m_errorsExpected = false;
};

} // namespace cropdesk::ui::testing
