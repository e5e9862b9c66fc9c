/*
 * Stands in for the program's message boxes in tests. Each call appends a Shown record (kind,
 * title, text) to m_shown instead of opening a box, so a test can read back what a user would have
 * seen. The two question methods take their answers from the queue that answer() fills, in the
 * order they were queued. An error box the test did not expect, or a question with no queued
 * answer, fails the running test through QTest::qFail.
 */
#include "recordingmessages.h"

#include <QTest>

namespace cropdesk::ui::testing {

void RecordingMessages::information(QWidget*, const QString& text, const QString& title)
{
    m_shown << Shown{Kind::Information, title, text};
}

void RecordingMessages::warning(QWidget*, const QString& text, const QString& title)
{
    m_shown << Shown{Kind::Warning, title, text};
}

void RecordingMessages::error(QWidget*, const QString& text, const QString& title)
{
    m_shown << Shown{Kind::Error, title, text};
    // The record is appended before the check, so even a failing test lists this box in shown().
    if (!m_errorsExpected)
        QTest::qFail(qPrintable(QStringLiteral("unexpected error box: ") + text), __FILE__, __LINE__);
}

bool RecordingMessages::nextAnswer(const QString& text)
{
    // When the queue is empty, the test is marked failed and the caller gets false, so the code
    // under test goes on as if the user declined.
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unanswered question: ") + text), __FILE__, __LINE__);
        return false;
    }
    return m_answers.dequeue();
}

bool RecordingMessages::askOkCancel(QWidget*, const QString& text, const QString& title)
{
    m_shown << Shown{Kind::OkCancel, title, text};
    return nextAnswer(text);
}

bool RecordingMessages::askYesNo(QWidget*, const QString& text, const QString& title)
{
    m_shown << Shown{Kind::YesNo, title, text};
    return nextAnswer(text);
}

QStringList RecordingMessages::texts() const
{
    QStringList all;
    for (const Shown& shown : m_shown)
        all << shown.text;
    return all;
}

} // namespace cropdesk::ui::testing
