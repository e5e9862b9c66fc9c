#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <future>
#include <zlib.h>

namespace cropdesk::exporting {

// A workbook written as it goes: each sheet's rows are turned into its XML and deflated straight
// into the ZIP file, so neither the rows nor the sheet are ever held whole. Text cells are inline
// strings; the styles are the title (bold), a date and a date with its time.
class XlsxFile
{
public:
    enum class Style
    {
        Plain,
        Title,
        Date,
        Moment,
    };

    explicit XlsxFile(const QString& path);
    ~XlsxFile();
    XlsxFile(const XlsxFile&) = delete;
    XlsxFile& operator=(const XlsxFile&) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }

    // A new sheet "SheetN"; the one before it ends.
    void addSheet();
    // Rows are numbered from 1 within their sheet, cells by column from 0, each in order.
    void beginRow(qint64 row);
    void endRow();
    void addText(int column, const QByteArray& utf8, Style style = Style::Plain);
    void addNumber(int column, double value, Style style = Style::Plain);
    void addInteger(int column, qint64 value);

    // Ends the last sheet and writes the workbook's other parts and the ZIP directory; the
    // error text, or empty.
    QString finish();

    // Excel's day number of a day and a time (days since 1899-12-30, the time as a fraction).
    static double serial(qint64 julianDay, qint64 msecsOfDay);
    // The longest text a cell holds.
    static constexpr qsizetype kLongestText = 32767;

private:
    struct Entry
    {
        QByteArray name;
        qint64 offset = 0;
        quint32 crc = 0;
        qint64 compressed = 0;
        qint64 size = 0;
    };

    void beginEntry(const QByteArray& name);
    void deflateBuffered(int flush);
    void awaitDeflating();
    void deflatePiece(int flush);
    void endEntry();
    void writeEntry(const QByteArray& name, const QByteArray& content);
    void beginCell(int column, const char* attributes);
    void endSheet();
    void fail(const QString& error);
    void write(const char* data, qint64 size);

    QFile m_file;
    QString m_error;
    QList<Entry> m_entries;
    bool m_inEntry = false;
    bool m_inSheet = false;
    int m_sheets = 0;
    z_stream m_zip{};
    bool m_zipReady = false;
    QByteArray m_pending;    // XML being made
    QByteArray m_deflating;  // XML being deflated and written
    std::future<void> m_running;
    QByteArray m_compressed; // deflate's output buffer
    QByteArray m_row;        // the current row's number as text
    QList<QByteArray> m_columnNames;
    quint16 m_dosTime = 0;
    quint16 m_dosDate = 0;
};

} // namespace cropdesk::exporting
