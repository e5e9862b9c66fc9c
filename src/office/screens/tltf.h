#pragma once

#include "office/chat/chatprotocol.h"
#include "ui/datascreen.h"

#include <QAbstractSocket>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTcpSocket;

namespace cropdesk::office {

// "聊天室客户端": private text messages through the chat-room server. The connection is made
// by hand with "连接主机" and closed with the window.
class Tltf : public ui::DataScreen
{
    Q_OBJECT

public:
    static const QString kConnectFailed; // "连接失败"
    static const QString kNoPartner;     // "请选择交谈对象"
    static const QString kConnected;     // "连接成功"

    // Asks for a text under `title` with `prompt`, preset with `preset`; cancelling answers
    // the preset.
    using Ask = std::function<QString(QWidget* parent, const QString& title, const QString& prompt,
                                      const QString& preset)>;

    explicit Tltf(ui::AppContext& context, QWidget* parent = nullptr);
    ~Tltf() override;

    // Tests answer the two questions of "连接主机" and reach a server on a port of their own.
    void setAsk(Ask ask) { m_ask = std::move(ask); }
    void setPort(quint16 port) { m_port = port; }

    void connectToServer();
    void send();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connected();
    void failed();
    void disconnected();
    void read();
    void handle(const QString& message);
    void write(const QString& message);

    Ask m_ask;
    quint16 m_port = chat::kDefaultPort;
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<chat::MessageReader> m_reader;
    QString m_pendingNickname;
    bool m_established = false;
    QTimer m_connectTimeout;
    QPlainTextEdit* m_chat = nullptr;
    QListWidget* m_online = nullptr;
    QLineEdit* m_text = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace cropdesk::office
