#pragma once

#include <QString>

class QWidget;

namespace cropdesk::ui {

// Every message box of the program goes through here, so tests can read the texts and answer
// the questions.
class Messages
{
public:
    virtual ~Messages() = default;

    // A plain message; an empty title means the program's title (ui::applicationTitle()).
    virtual void information(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void warning(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // The default error box for a failure the action could not handle (database errors and the like).
    virtual void error(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // Questions with a question icon; true for OK or Yes.
    virtual bool askOkCancel(QWidget* parent, const QString& text, const QString& title = defaultQuestionTitle()) = 0;
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& title = defaultQuestionTitle()) = 0;

    static QString defaultQuestionTitle() { return QStringLiteral("你确定？"); }
};

// The real boxes.
class QtMessages final : public Messages
{
public:
    void information(QWidget* parent, const QString& text, const QString& title = {}) override;
    void warning(QWidget* parent, const QString& text, const QString& title = {}) override;
    void error(QWidget* parent, const QString& text, const QString& title = {}) override;
    bool askOkCancel(QWidget* parent, const QString& text, const QString& title = defaultQuestionTitle()) override;
    bool askYesNo(QWidget* parent, const QString& text, const QString& title = defaultQuestionTitle()) override;
};

} // namespace cropdesk::ui
