/*
 * Turns text into a QR module grid through libqrencode and draws it. encode copies the dark and
 * light modules into m_modules row by row and leaves the symbol empty when encoding fails. paint
 * scales that grid into any rectangle with a white quiet-zone border, and image renders it onto a
 * white square picture.
 */
#include "sales/screens/qrsymbol.h"

#include <QPainter>
#include <qrencode.h>

namespace cropdesk::sales {

QrSymbol QrSymbol::encode(const QString& text)
{
    QrSymbol symbol;
    const QByteArray bytes = text.toUtf8();
    // 8-bit mode keeps the UTF-8 bytes as they are; the version is the smallest one tried.
    QRcode* code = QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), kVersion, QR_ECLEVEL_L);
    if (!code)
        return symbol;
    symbol.m_width = code->width;
    symbol.m_modules.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < symbol.m_modules.size(); ++i)
        symbol.m_modules[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return symbol;
}

void QrSymbol::paint(QPainter& painter, const QRectF& target) const
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(target, Qt::white);
    if (!isNull()) {
        // Width and height are scaled apart, so a non-square target stretches the modules; the
        // quiet zone adds kQuietZone white modules on each side.
        const double module = target.width() / (m_width + 2 * kQuietZone);
        const double moduleHigh = target.height() / (m_width + 2 * kQuietZone);
        painter.setBrush(Qt::black);
        for (int y = 0; y < m_width; ++y) {
            // Runs of dark modules as one rectangle: no hairline seams between neighbours.
            for (int x = 0; x < m_width;) {
                if (!dark(x, y)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < m_width && dark(end, y))
                    ++end;
                // Adding kQuietZone shifts each run past the white border.
                painter.drawRect(QRectF(target.left() + (x + kQuietZone) * module,
                                        target.top() + (y + kQuietZone) * moduleHigh, (end - x) * module,
                                        moduleHigh));
                x = end;
            }
        }
    }
    painter.restore();
}

QImage QrSymbol::image(int side) const
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, side, side));
    return picture;
}

} // namespace cropdesk::sales
