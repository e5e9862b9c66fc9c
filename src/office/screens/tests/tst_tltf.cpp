/*
 * Drives the chat client window through its buttons, list and text field against a real
 * ChatServer, a bare QTcpServer, or no server at all. Each Client owns one window whose two
 * connection questions are answered from a queue and recorded, so a test checks both the prompts
 * shown and what was sent. Checks that wait on socket traffic use QTRY_* so the event loop runs
 * until the result arrives. Checks on work the window does synchronously use plain QCOMPARE.
 */
#include "office/chat/chatprotocol.h"
#include "office/chat/chatserver.h"
#include "office/screens/tltf.h"
#include "ui/appcontext.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;
using ui::testing::findControl;

namespace {

// One chat window with the answers to its two questions and the texts it was asked with.
struct Client
{
    // Declared before context and window because members are built in declaration order: context
    // is made from session and messages, and the window from context.
    core::Session session;
    ui::testing::RecordingMessages messages;
    ui::AppContext context;
    office::Tltf window;
    // Queue of answers handed out one per question; once it runs dry, every question is answered
    // with its preset.
    QStringList answers;
    // Each question asked, as title|prompt|preset, in the order asked.
    QStringList asked;

    Client(quint16 port, QStringList answersToGive)
        : context{session, messages, QString(), configWithServer(), [](const QString&) { return true; }},
          window(context), answers(std::move(answersToGive))
    {
        window.setPort(port);
        // Replaces the dialog so connectNow runs without user input; the lambda captures this, so
        // the Client must outlive any connect attempt.
        window.setAsk([this](QWidget*, const QString& title, const QString& prompt, const QString& preset) {
            asked << title + '|' + prompt + '|' + preset;
            // An answer "cancel" stands for the cancel button, which answers the preset.
            const QString answer = answers.isEmpty() ? preset : answers.takeFirst();
            return answer == "cancel" ? preset : answer;
        });
        window.show();
    }
    static core::HjpzConfig configWithServer()
    {
        core::HjpzConfig config;
        config.serverIp = "127.0.0.1";
        return config;
    }
    QStringList online() const
    {
        QStringList names;
        // const_cast only because this method is const while the lookup is handed the window
        // itself.
        auto* list = findControl<QListWidget>(const_cast<office::Tltf*>(&window), "在线名单");
        for (int row = 0; row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    }
    QString chat() { return findControl<QPlainTextEdit>(&window, "聊天记录")->toPlainText(); }
    QString status() { return window.findChild<QStatusBar*>()->findChild<QLabel*>()->text(); }
    void connectNow() { QTest::mouseClick(findControl<QPushButton>(&window, "连接主机"), Qt::LeftButton); }
    // An empty or unknown name leaves the list's current item as it was, so send decides from
    // whatever is already chosen.
    void say(const QString& to, const QString& text)
    {
        auto* list = findControl<QListWidget>(&window, "在线名单");
        const auto found = list->findItems(to, Qt::MatchExactly);
        if (!found.isEmpty())
            list->setCurrentItem(found.first());
        auto* field = findControl<QLineEdit>(&window, "聊天文字（按回车发送））");
        field->setText(text);
        // Return fires the field's returnPressed, which is what sends.
        QTest::keyClick(field, Qt::Key_Return);
    }
};

// Port 0 lets the system pick a free port; the probe stops listening when it goes out of scope, so
// a connection there is refused.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestTltf : public QObject
{
    Q_OBJECT

private slots:
    void twoClientsTalkThroughTheServer()
    {
        office::chat::ChatServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        Client a(server.port(), {"cancel", "张三"});
        a.connectNow();
        QCOMPARE(a.asked,
                 (QStringList{"建立连接|请输入IP        |127.0.0.1", "建立连接|请输入昵称        |Tillora"}));
        QTRY_COMPARE(a.online(), QStringList{"张三"});
        QCOMPARE(a.status(), QString("连接成功"));
        // The padded host checks that the answer is trimmed before connecting.
        Client b(server.port(), {" 127.0.0.1 ", "李四"});
        b.connectNow();
        QTRY_COMPARE(b.online(), (QStringList{"张三", "李四"}));
        QTRY_COMPARE(a.online(), (QStringList{"张三", "李四"}));
        // a saw both arrivals and b only its own, since each user list announces just its last
        // name.
        QCOMPARE(a.chat(), QString("张三进入了\n李四进入了"));
        QCOMPARE(b.chat(), QString("李四进入了"));

        // With no partner chosen the window refuses and writes nothing.
        a.say("", "没人");
        QCOMPARE(a.messages.texts(), QStringList{"请选择交谈对象"});
        const QString markup = "<a href=x>y</a>";
        a.say("李四", markup);
        QTRY_COMPARE(b.chat(), "李四进入了\n张三对你说  " + markup);
        // Markup arrives as typed text, so the document holds no link element.
        QVERIFY(!findControl<QPlainTextEdit>(&b.window, "聊天记录")->document()->toHtml().contains("<a "));
        QVERIFY(findControl<QLineEdit>(&a.window, "聊天文字（按回车发送））")->text().isEmpty());
        b.say("张三", "收到");
        QTRY_VERIFY(a.chat().endsWith("李四对你说  收到"));
        // Optional screenshot, saved into the folder named by CROPDESK_SCREENSHOT.
        if (const QString folder = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !folder.isEmpty())
            a.window.grab().save(folder + "/Tltf.png");

        // Closing a window ends its connection; the others hear who left.
        findControl<QPushButton>(&b.window, "退出系统")->click();
        QTRY_COMPARE(a.online(), QStringList{"张三"});
        // b's list is emptied by its own disconnect, and because b had connected, the abort is not
        // reported as a failure.
        QCOMPARE(b.online(), QStringList{});
        QCOMPARE(b.messages.texts(), QStringList{});
    }

    void aMessageSplitInsideACharacterShowsWhole()
    {
        QTcpServer fake;
        QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
        Client a(fake.serverPort(), {"127.0.0.1", "张三"});
        a.connectNow();
        // The window lets the connection come up before it asks for the nickname.
        if (!fake.hasPendingConnections())
            QVERIFY(fake.waitForNewConnection(5000));
        // The first bytes from the client are exactly the encoded nickname message.
        QTcpSocket* peer = fake.nextPendingConnection();
        QTRY_VERIFY(peer->bytesAvailable() > 0);
        QCOMPARE(peer->readAll(), office::chat::encode("昵称@张三"));

        const QByteArray list = office::chat::encode("添加用户@用户甲^x@");
        peer->write(list);
        QTRY_COMPARE(a.online(), QStringList{"用户甲"});
        const QByteArray talk = office::chat::encode("交谈@用户甲@你好");
        // Everything but the final byte: the reader must hold the incomplete message back, so
        // after 100 ms the log is unchanged.
        peer->write(talk.left(talk.size() - 1));
        peer->flush();
        QTest::qWait(100);
        QCOMPARE(a.chat(), QString("用户甲进入了"));
        peer->write(talk.right(1));
        QTRY_COMPARE(a.chat(), QString("用户甲进入了\n用户甲对你说你好"));

        // A leave for a name listed twice removes both; one for a stranger changes nothing.
        peer->write(office::chat::encode("添加用户@乙^1@乙^2@丙^3@"));
        QTRY_COMPARE(a.online(), (QStringList{"乙", "乙", "丙"}));
        // Pauses keep each message in its own read, because the window handles at most one message
        // per readyRead.
        QTest::qWait(50);
        peer->write(office::chat::encode("离开@丁"));
        QTest::qWait(50);
        peer->write(office::chat::encode("离开@乙"));
        QTRY_COMPARE(a.online(), QStringList{"丙"});
        QCOMPARE(a.messages.texts(), QStringList{});
    }

    void noServerSaysConnectFailedAndBlankHostDoesNothing()
    {
        // A blank host trims to nothing, so only one question is asked and no connection or
        // message follows.
        Client a(freePort(), {"   "});
        a.connectNow();
        QCOMPARE(a.asked.size(), 1);
        QCOMPARE(a.messages.texts(), QStringList{});

        a.answers = QStringList{"127.0.0.1", "张三"};
        QElapsedTimer timer;
        timer.start();
        a.connectNow();
        QTRY_COMPARE(a.messages.texts(), QStringList{"连接失败"});
        // Well under the 10 s timeout, so the refusal was caught in the short wait and not by the
        // timer.
        QVERIFY(timer.elapsed() < 5000);
        // A failed attempt leaves the status empty.
        QCOMPARE(a.status(), QString());
        // The refusal came before any nickname question.
        QCOMPARE(a.asked.size(), 2);
    }

    // The host offered is the address hjpz.ini holds when the button is pressed.
    void theHostOfferedIsReadWhenConnecting()
    {
        QTemporaryDir folder;
        const QString ini = folder.filePath("hjpz.ini");
        auto writeIp = [&](const QString& ip) {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QString("[服务器ip]\nip=%1\n[数据库]\n类型=SQLite\n数据目录=data\n").arg(ip).toUtf8());
        };
        writeIp("127.0.0.2");
        // Both host answers are blank, so each press asks only the host question and stops there.
        Client a(freePort(), {"   ", "   "});
        a.context.config = core::HjpzConfig::read(ini);
        QCOMPARE(a.context.config.serverIp, QString("127.0.0.2"));
        a.connectNow();
        // The file changes after the config was read; the second press must still offer the new
        // address, because connectToServer re-reads the file.
        writeIp("127.0.0.3");
        a.connectNow();
        QCOMPARE(a.asked, (QStringList{"建立连接|请输入IP        |127.0.0.2", "建立连接|请输入IP        |127.0.0.3"}));
    }
};

QTEST_MAIN(TestTltf)
#include "tst_tltf.moc"
