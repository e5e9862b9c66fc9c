#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace cropdesk::sales {

// A QR code symbol of a text in UTF-8, made with libqrencode: version 10 at the lowest error
// correction, or the next version that holds the text whole. Drawn with its quiet zone, so a
// standard reader finds it on screen and on paper.
class QrSymbol
{
public:
    static constexpr int kVersion = 10;
    static constexpr int kQuietZone = 4; // modules of white around the symbol

    // An empty symbol when the text does not fit any version.
    static QrSymbol encode(const QString& text);

    bool isNull() const { return m_width == 0; }
    int width() const { return m_width; } // modules per side, without the quiet zone
    bool dark(int x, int y) const
    {
        return m_modules[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
    }

    // Draws the symbol with its quiet zone stretched into `target`: white ground, black modules.
    void paint(QPainter& painter, const QRectF& target) const;
    // The symbol as a square picture of `side` pixels.
    QImage image(int side) const;

private:
    int m_width = 0;
    std::vector<bool> m_modules;
};

} // namespace cropdesk::sales
