/*
 * Runs the login window: account set, department, person and password, driven by focus entering
 * and leaving its pick lists. Entering the account-set list checks the configuration and fills the
 * list. Leaving it, or entering the department or person list, opens the chosen set as the
 * session's MainConnection, upgrading it first when needed, and those lists are filled from that
 * connection. logIn hands the choices to core::Login and, on success, shows the main window and
 * hides this one. m_opening guards against re-entry during an upgrade, and m_ending silences the
 * handlers once the window is going.
 */
#include "shell/tdlf.h"

#include "accountsets/screens/upgradeprompt.h"
#include "core/accountsets.h"
#include "core/login.h"
#include "shell/tmanin.h"
#include "ui/actionrunner.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/messages.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace cropdesk::shell {

namespace {

QLabel* productName(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("Tillora种植业管理系统"), parent);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// For an initial password "abc" this gives 系统登陆(默认用户原始密码：abc).
QString Tdlf::caption(const QString& initialPassword)
{
    return QStringLiteral("系统登陆(默认用户原始密码：") + initialPassword + QStringLiteral(")");
}

Tdlf::Tdlf(ui::AppContext& context, Tmanin& mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_context(context),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Tdlf"));
    setWindowTitle(caption(context.config.initialPassword));

    // Left: what the product is.
    auto* about = new QVBoxLayout;
    about->addWidget(productName(this));
    about->addWidget(new QLabel(QStringLiteral("版本 2016"), this));
    auto* description = new QLabel(
        QStringLiteral("适用于花卉栽培、苗圃、塑料大棚、园林企业、果园、中草药种植企业，甚至农村的农业生产。"), this);
    description->setWordWrap(true);
    description->setCursor(Qt::PointingHandCursor);
    description->setToolTip(ui::makerWebPage());
    description->setObjectName(QStringLiteral("description"));
    connect(description, &QLabel::linkActivated, this, [] { QDesktopServices::openUrl(QUrl(ui::makerWebPage())); });
    // The text is wrapped in a link styled as plain black text, so it looks unchanged but emits
    // linkActivated, which opens the maker's page. The tooltip shows the same address.
    description->setText(QStringLiteral("<a href=\"%1\" style=\"color:black;text-decoration:none\">%2</a>")
                             .arg(ui::makerWebPage(), description->text()));
    about->addWidget(description);
    about->addStretch();

    // Right: the three groups.
    auto* accountGroup = new QGroupBox(QStringLiteral("请选择帐套:"), this);
    m_accountSets = new ui::PickList(ui::PickList::Keys::None, accountGroup);
    // Opening the login window checks the configuration and lists the account sets at once.
    m_accountSets->setEnteredAsWindowOpens(true);
    m_accountSets->setAccessibleName(QStringLiteral("请选择帐套:"));
    (new QVBoxLayout(accountGroup))->addWidget(m_accountSets);

    auto* personGroup = new QGroupBox(QStringLiteral("请选择部门和人员"), this);
    m_departments = new ui::PickList(ui::PickList::Keys::BackspaceOnly, personGroup);
    m_people = new ui::PickList(ui::PickList::Keys::BackspaceOnly, personGroup);
    m_password = ui::makePasswordField(personGroup);
    m_password->setToolTip(QStringLiteral("默认用户原始密码为：") + context.config.initialPassword);
    auto* grid = new QGridLayout(personGroup);
    grid->addWidget(ui::captionFor(m_departments, QStringLiteral("部      门"), personGroup), 0, 0);
    grid->addWidget(m_departments, 0, 1);
    grid->addWidget(ui::captionFor(m_people, QStringLiteral("人      员"), personGroup), 1, 0);
    grid->addWidget(m_people, 1, 1);
    grid->addWidget(ui::captionFor(m_password, QStringLiteral("密      码"), personGroup), 2, 0);
    grid->addWidget(m_password, 2, 1);

    m_logIn = ui::makeButton(QStringLiteral("登陆"), this);
    m_quit = ui::makeButton(QStringLiteral("退出"), this);
    m_logIn->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_logIn);
    buttons->addWidget(m_quit);

    auto* right = new QVBoxLayout;
    right->addWidget(accountGroup);
    right->addWidget(personGroup);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(about, 1);
    layout->addLayout(right, 1);
    ui::nameControlsByText(this);

    connect(m_accountSets, &ui::PickList::entered, this, &Tdlf::accountSetEntered);
    connect(m_accountSets, &ui::PickList::left, this, &Tdlf::accountSetLeft);
    connect(m_departments, &ui::PickList::entered, this, &Tdlf::departmentEntered);
    connect(m_people, &ui::PickList::entered, this, &Tdlf::personEntered);
    connect(m_password, &QLineEdit::returnPressed, this, &Tdlf::logIn);
    connect(m_logIn, &QPushButton::clicked, this, &Tdlf::logIn);
    connect(m_quit, &QPushButton::clicked, this, &QWidget::close);

    resize(620, 300);
    // The fixed size is the layout's size hint, grown to at least 620 by 300. The window is then
    // centred on its screen's available area; without a screen it stays where it is.
    setFixedSize(sizeHint().expandedTo(QSize(620, 300)));
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tdlf::accountSetEntered()
{
    core::Session& session = m_context.session;
    // Focus can reach the list before the window is shown or while it is going away, and nothing
    // runs then.
    if (!isVisible() || m_ending)
        return;
    if (!m_context.config.problem.isEmpty()) {
        // m_ending is set before the message and the closing, because both move the focus and
        // would enter the lists again.
        m_ending = true;
        m_context.messages.information(this, m_context.config.problem);
        m_mainWindow.close();
        close();
        return;
    }
    if (!m_context.config.isPresent()) {
        m_ending = true;
        m_context.messages.information(
            this, QStringLiteral("没有找到环境配置信息，请运行 ‘‘envsetup’’ 输入服务端信息后再运行此系统！"));
        // The setup program is started only when the context supplies a starter. Both windows
        // close either way.
        if (m_context.startProgram)
            m_context.startProgram(QStringLiteral("envsetup"));
        m_mainWindow.close();
        close();
        return;
    }
    session.AccountSetList = core::listAccountSets(m_context.location());
    m_accountSets->refill(session.AccountSetList);
    if (m_accountSets->count() > 0)
        m_accountSets->setCurrentIndex(0);
}

void Tdlf::accountSetLeft()
{
    openChosenAccountSet();
}

bool Tdlf::openChosenAccountSet()
{
    core::Session& session = m_context.session;
    const QString name = m_accountSets->text();
    if (name.isEmpty())
        return false;
    // If the same set is already open it is reused, so moving in and out of the lists does not
    // reopen the database.
    if (name == session.AccountSet && session.MainConnection.isOpen())
        return true;
    // An upgrade's progress window moves the focus away and back, which enters the lists again
    // meanwhile; such a list is filled once the account set is open.
    if (m_opening)
        return false;
    m_opening = true;
    ui::runAction(m_context.messages, this, [&] {
        // The old connection is closed and the name cleared first. When preparing is refused, the
        // session holds no set and isOpen() below gives false.
        session.MainConnection.close();
        session.AccountSet.clear();
        // An account set of an older version is upgraded before anything reads it.
        if (!accountsets::prepareAccountSet(m_context.messages, this, m_context.location(), name))
            return;
        session.MainConnection = core::openAccountSet(m_context.location(), name);
        session.AccountSet = name;
    });
    m_opening = false;
    // A handler that was refused while the set was opening runs now. std::exchange clears it
    // first, so it runs at most once, and only when the set did open.
    if (const auto again = std::exchange(m_enteredMeanwhile, nullptr); again && session.MainConnection.isOpen())
        (this->*again)();
    return session.MainConnection.isOpen();
}

void Tdlf::departmentEntered()
{
    if (!isVisible() || m_ending)
        return;
    // The list is emptied first, so another set's departments are never shown while the new set
    // opens or after it fails.
    m_departments->refill({});
    if (m_accountSets->text().isEmpty()) {
        m_context.messages.information(this, QStringLiteral("请先选择帐套！"));
        return;
    }
    if (!openChosenAccountSet()) {
        if (m_opening)
            m_enteredMeanwhile = &Tdlf::departmentEntered;
        return;
    }
    ui::runAction(m_context.messages, this,
                  [&] { m_departments->refill(core::Login::departments(m_context.session.MainConnection)); });
}

void Tdlf::personEntered()
{
    if (!isVisible() || m_ending)
        return;
    m_people->refill({});
    if (m_accountSets->text().isEmpty()) {
        m_context.messages.information(this, QStringLiteral("请先选择帐套！"));
        return;
    }
    if (!openChosenAccountSet()) {
        if (m_opening)
            m_enteredMeanwhile = &Tdlf::personEntered;
        return;
    }
    ui::runAction(m_context.messages, this, [&] {
        // People are listed for the department currently in the department list. Entering this
        // list again after changing the department refreshes them.
        m_people->refill(core::Login::people(m_context.session.MainConnection, m_departments->text()));
    });
}

void Tdlf::logIn()
{
    ui::runAction(m_context.messages, this, [&] {
        // The set is opened here only when it is closed and a department is chosen. Otherwise
        // core::Login::logIn decides, and its MissingChoice answer is shown below.
        if (!m_context.session.MainConnection.isOpen() && !m_departments->text().isEmpty() &&
            !openChosenAccountSet())
            return;
        const auto outcome = core::Login::logIn(m_context.session, m_departments->text(), m_people->text(),
                                                m_password->text());
        switch (outcome) {
        case core::Login::Outcome::MissingChoice:
            m_context.messages.information(this, QStringLiteral("请选择部门或人员!"));
            return;
        case core::Login::Outcome::WrongPassword:
            m_context.messages.information(this, QStringLiteral("密码不正确，请重新输入"), QStringLiteral("提示信息"));
            return;
        case core::Login::Outcome::LoggedIn:
            // m_ending is set before hide(), because hiding moves the focus through the lists,
            // whose handlers must do nothing then.
            m_ending = true;
            m_mainWindow.showAfterLogin();
            hide();
            return;
        }
    });
}

} // namespace cropdesk::shell
