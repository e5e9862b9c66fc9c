#include "shell/tmanin.h"

#include "core/clock.h"

#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

namespace cropdesk::shell {

Tmanin::Tmanin(ui::AppContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("Tmanin"));
    setWindowTitle(ui::applicationTitle());

    m_accountSet = new QLabel(this);
    m_user = new QLabel(this);
    m_clock = new QLabel(this);
    m_accountSet->setAccessibleName(QStringLiteral("当前帐套："));
    m_user->setAccessibleName(QStringLiteral("当前用户："));
    m_clock->setAccessibleName(QStringLiteral("当前时间："));
    statusBar()->addWidget(m_accountSet, 1);
    statusBar()->addWidget(m_user, 1);
    statusBar()->addPermanentWidget(m_clock);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &Tmanin::updateClock);
}

void Tmanin::showAfterLogin()
{
    const core::Session& session = m_context.session;
    setWindowTitle(ui::applicationTitle());
    m_accountSet->setText(QStringLiteral("当前帐套：") + session.AccountSet);
    m_user->setText(QStringLiteral("当前用户：") + session.CurrentDepartment + QStringLiteral("的") + session.CurrentUser);
    updateClock();
    m_clockTimer->start();
    showMaximized();
}

QString Tmanin::accountSetPane() const
{
    return m_accountSet->text();
}

QString Tmanin::userPane() const
{
    return m_user->text();
}

void Tmanin::updateClock()
{
    const QDateTime now = core::Clock::now();
    const QLocale locale;
    m_clock->setText(QStringLiteral("当前时间：") + locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                     locale.toString(now.time(), QStringLiteral("HH:mm:ss")));
}

} // namespace cropdesk::shell
