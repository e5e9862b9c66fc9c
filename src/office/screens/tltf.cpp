/*
 * A chat-room client window. 连接主机 asks for a host, connects a TCP socket and waits briefly for a
 * quick outcome. It then asks for a nickname and sends it at once, or holds it until the
 * connection comes up. From there, socket signals drive the rest: connected marks the link
 * established and sends a waiting nickname, failed reports an attempt that never came up, and read
 * feeds bytes to a MessageReader so that handle can apply each complete message to the online list
 * or the chat log. send writes a talk message to the name chosen on the list, and closing the
 * window aborts the connection.
 */
#include "office/screens/tltf.h"

#include "core/hjpzconfig.h"
#include "ui/controls.h"
#include "ui/messages.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

namespace cropdesk::office {

const QString Tltf::kConnectFailed = QStringLiteral("连接失败");
const QString Tltf::kNoPartner = QStringLiteral("请选择交谈对象");
const QString Tltf::kConnected = QStringLiteral("连接成功");

namespace {

const QString kAskTitle = QStringLiteral("建立连接");
// A host that neither answers nor refuses is given up after this long.
constexpr int kConnectTimeoutMs = 10000;
// A refused or unreachable host usually answers at once; its failure comes before any nickname question.
constexpr int kQuickAnswerMs = 300;

// Default Ask: a modal text dialog whose Cancel answers the preset, so callers never see a
// separate cancelled state.
QString askWithDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& preset)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, preset, &ok);
    return ok ? answer : preset;
}

} // namespace

// The socket is a child of the window and is deleted with it; the reader is replaced on every
// connection attempt.
Tltf::Tltf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("聊天室客户端"), parent), m_ask(askWithDialog),
      m_socket(new QTcpSocket(this)), m_reader(std::make_unique<chat::MessageReader>())
{
    setObjectName(QStringLiteral("Tltf"));

    m_chat = new QPlainTextEdit(this);
    m_chat->setReadOnly(true);
    m_chat->setAccessibleName(QStringLiteral("聊天记录"));
    m_chat->setMinimumSize(360, 260);

    auto* onlineBox = new QGroupBox(QStringLiteral("在线名单"), this);
    m_online = new QListWidget(onlineBox);
    m_online->setAccessibleName(QStringLiteral("在线名单"));
    m_online->setMaximumWidth(160);
    auto* onlineLayout = new QVBoxLayout(onlineBox);
    onlineLayout->addWidget(m_online);

    auto* textBox = new QGroupBox(QStringLiteral("聊天文字（按回车发送））"), this);
    m_text = new QLineEdit(textBox);
    m_text->setAccessibleName(QStringLiteral("聊天文字（按回车发送））"));
    auto* textLayout = new QVBoxLayout(textBox);
    textLayout->addWidget(m_text);

    auto* connectButton = ui::makeButton(QStringLiteral("连接主机"), this);
    auto* quit = ui::makeButton(QStringLiteral("退出系统"), this);
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    m_status = new QLabel(bar);
    bar->addWidget(m_status, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_chat, 1);
    top->addWidget(onlineBox);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(textBox, 1);
    bottom->addWidget(connectButton);
    bottom->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    layout->addWidget(bar);

    // A one-shot timer started for each attempt. Its timeout goes to failed like a socket error,
    // and connected stops it.
    m_connectTimeout.setSingleShot(true);
    m_connectTimeout.setInterval(kConnectTimeoutMs);
    connect(&m_connectTimeout, &QTimer::timeout, this, &Tltf::failed);
    connect(m_socket, &QTcpSocket::connected, this, &Tltf::connected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &Tltf::failed);
    connect(m_socket, &QTcpSocket::disconnected, this, &Tltf::disconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &Tltf::read);
    connect(connectButton, &QPushButton::clicked, this, &Tltf::connectToServer);
    // Closing goes through closeEvent, which aborts the connection.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_text, &QLineEdit::returnPressed, this, &Tltf::send);
}

Tltf::~Tltf()
{
    // Cuts the socket's signals off from this window first, so anything the socket emits while it
    // is destroyed as a child never reaches slots of a window already being torn down.
    m_socket->disconnect(this);
}

void Tltf::connectToServer()
{
    // The address as hjpz.ini has it now: the setup tool may have changed it since the start.
    QString preset = context().config.serverIp;
    // Only a file that reads without a problem overrides the address held in the context;
    // otherwise the context's value is offered.
    if (const QString file = context().config.file; !file.isEmpty()) {
        if (const core::HjpzConfig now = core::HjpzConfig::read(file); now.problem.isEmpty())
            preset = now.serverIp;
    }
    const QString host = m_ask(this, kAskTitle, QStringLiteral("请输入IP        "), preset).trimmed();
    // A blank or all-space answer returns here and leaves any existing connection as it was.
    if (host.isEmpty())
        return;
    // Drops any earlier connection and its half-read bytes, and clears m_established so that
    // failures of this new attempt are reported.
    m_socket->abort();
    m_reader = std::make_unique<chat::MessageReader>();
    m_established = false;
    m_status->clear();
    m_socket->connectToHost(host, m_port);
    // If the socket is already unconnected right after connectToHost, the failure is reported at
    // once and the timer is never started.
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        messages().information(this, kConnectFailed);
        return;
    }
    m_connectTimeout.start();
    {
        // Waits up to 300 ms for connected or errorOccurred. The window's own slots run inside
        // this loop, so by the time it ends a refused port has already been reported by failed.
        // This loop does not process user input.
        QEventLoop quickAnswer;
        QTimer::singleShot(kQuickAnswerMs, &quickAnswer, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::connected, &quickAnswer, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::errorOccurred, &quickAnswer, &QEventLoop::quit);
        quickAnswer.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return; // reported as it failed
    // Asked while the socket may still be connecting, and the modal dialog runs its own event
    // loop, so connected or failed can fire while it is open. If the socket is still connecting
    // afterwards, the nickname waits in m_pendingNickname for connected to send; if it is already
    // unconnected, the nickname is dropped.
    const QString nickname =
        m_ask(this, kAskTitle, QStringLiteral("请输入昵称        "), QStringLiteral("Tillora"));
    // The question may have been answered before or after the connection came up.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        write(chat::nicknameMessage(nickname));
    else if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_pendingNickname = nickname;
}

// Marks the link established so later socket errors are no longer reported as failed connections;
// std::exchange sends the waiting nickname and leaves m_pendingNickname null, so it goes out only
// once.
void Tltf::connected()
{
    m_connectTimeout.stop();
    m_established = true;
    m_status->setText(kConnected);
    if (!m_pendingNickname.isNull())
        write(chat::nicknameMessage(std::exchange(m_pendingNickname, {})));
}

// Reached from socket errors and from the timeout. abort also ends an attempt still hanging at the
// 10 s mark, and the pending nickname is dropped so a later attempt does not send it.
void Tltf::failed()
{
    // Only a connection that never came up is reported; a server that goes away later shows
    // as the end of the connection.
    if (m_established)
        return;
    m_connectTimeout.stop();
    m_pendingNickname = QString();
    m_socket->abort();
    messages().information(this, kConnectFailed);
}

void Tltf::disconnected()
{
    m_status->clear();
    // Nobody on the list can be reached any more.
    m_online->clear();
}

void Tltf::send()
{
    QListWidgetItem* partner = m_online->currentItem();
    // Needs both a current item and its selection; otherwise nothing is written and the text stays
    // in the field.
    if (!partner || !partner->isSelected()) {
        messages().information(this, kNoPartner);
        return;
    }
    write(chat::talkMessage(partner->text(), m_text->text()));
    // The field is cleared after writing, even when write dropped the message because no
    // connection was up.
    m_text->clear();
}

void Tltf::write(const QString& message)
{
    // Messages go out only on a connected socket; at any other time they are dropped without
    // notice.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(chat::encode(message));
}

void Tltf::read()
{
    // All available bytes go to the reader, which returns at most one completed message per call.
    // A talk whose last byte arrives later only comes out on that later read.
    const std::optional<QString> message = m_reader->feed(m_socket->readAll());
    // An overflowed reader is replaced, discarding what it had buffered, so reading starts again
    // on fresh input.
    if (m_reader->overflowed())
        m_reader = std::make_unique<chat::MessageReader>();
    if (message)
        handle(*message);
}

void Tltf::handle(const QString& message)
{
    const chat::ServerMessage parsed = chat::parseServerMessage(message);
    switch (parsed.kind) {
    // Each user list replaces the whole online list and announces its last name as having entered;
    // an empty list clears the list and announces nothing.
    case chat::ServerMessage::Kind::UserList:
        m_online->clear();
        m_online->addItems(parsed.names);
        if (!parsed.names.isEmpty())
            m_chat->appendPlainText(parsed.names.constLast() + QStringLiteral("进入了"));
        break;
    case chat::ServerMessage::Kind::Talk:
        // Plain text: whatever a peer sends is shown as typed, never as markup, and on one line,
        // so a talk cannot pass for a line of another sender.
        m_chat->appendPlainText(chat::oneLine(parsed.sender) + QStringLiteral("对你说") + chat::oneLine(parsed.text));
        break;
    case chat::ServerMessage::Kind::Leave:
        // Walks backwards so takeItem does not shift rows not yet visited, and removes every
        // match. With 乙, 乙, 丙, a leave for 乙 takes row 1 and then row 0, leaving 丙; an unknown
        // name removes nothing.
        for (int row = m_online->count() - 1; row >= 0; --row) {
            if (m_online->item(row)->text() == parsed.name)
                delete m_online->takeItem(row);
        }
        break;
    // Messages of any other kind are ignored.
    case chat::ServerMessage::Kind::Other:
        break;
    }
}

void Tltf::closeEvent(QCloseEvent* event)
{
    // Stops the timer and forgets a waiting nickname so nothing is reported or sent after closing;
    // abort then ends the connection at once.
    m_connectTimeout.stop();
    m_pendingNickname = QString();
    m_socket->abort();
    ui::DataScreen::closeEvent(event);
}

} // namespace cropdesk::office
