/*
 * Writes an XLSX workbook as a ZIP file in a single forward pass, seeking back only to patch each
 * entry's header. Each entry starts with a local header that has placeholder CRC and sizes. Its
 * XML grows in m_pending and is handed in pieces of about kPiece bytes to a std::async worker that
 * deflates and writes them, while the caller builds the next piece. endEntry then patches the
 * header. Callers call addSheet, then for each row beginRow, the add* cells and endRow, and call
 * finish last. finish closes the open sheet, writes the workbook, relations, styles and content
 * types, then the central directory, with ZIP64 records when needed. The first error is kept in
 * m_error; later writes are skipped and finish returns it.
 */
#include "export/xlsxfile.h"

#include "db/values.h"

#include <QCoreApplication>
#include <QDateTime>

namespace cropdesk::exporting {

namespace {

// XML waiting for deflate, and deflate's output, in pieces of this size.
constexpr qsizetype kPiece = 1 << 20;
// Standard ZIP record signatures, written little-endian by put32.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEnd = 0x06054b50;
constexpr quint32 kEnd64 = 0x06064b50;
constexpr quint32 kEnd64Locator = 0x07064b50;
// Version 2.0 is enough for deflate; 4.5 is needed once ZIP64 fields appear.
constexpr quint16 kVersion = 20;
constexpr quint16 kZip64Version = 45;
// An extra field no reader knows, holding the room for ZIP64 sizes.
constexpr quint16 kPadding = 0x6364;
constexpr quint16 kDeflated = 8;
// Placed in a 32-bit field, this sentinel tells readers the real value sits in the ZIP64 extra
// field.
constexpr quint32 kNone32 = 0xFFFFFFFF;
// Excel's day 0 is 1899-12-30 as a Julian day.
constexpr qint64 kExcelEpoch = 2415019;

// Translations are looked up under the namespace's context name.
QString tr(const char* text)
{
    return QCoreApplication::translate("cropdesk::exporting", text);
}

void put16(QByteArray& out, quint16 value)
{
    // ZIP fields are little-endian, so the low byte goes first.
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}

void put64(QByteArray& out, quint64 value)
{
    put32(out, quint32(value & 0xFFFFFFFF));
    put32(out, quint32(value >> 32));
}

// "A", "B", … "Z", "AA", …
QByteArray columnName(int column)
{
    QByteArray name;
    // Bijective base 26: column 0 gives "A", and column 27 gives n = 28, then "B" with n = 1, then
    // "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(char('A' + (n - 1) % 26));
    return name;
}

// Text as XML character data; control characters XML cannot carry as OOXML's _xHHHH_.
void appendEscaped(QByteArray& out, const QByteArray& text)
{
    // Unchanged runs between escapes are copied in one append each.
    const char* run = text.constData();
    const char* const end = run + text.size();
    for (const char* c = run; c < end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const char* escape = nullptr;
        if (byte == '&')
            escape = "&amp;";
        else if (byte == '<')
            escape = "&lt;";
        else if (byte == '>')
            escape = "&gt;";
        else if (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r')
            continue;
        out.append(run, c - run);
        if (escape) {
            out.append(escape);
        } else {
            char code[8];
            // E.g. byte 0x01 becomes _x0001_.
            std::snprintf(code, sizeof code, "_x%04X_", byte);
            out.append(code);
        }
        run = c + 1;
    }
    out.append(run, end - run);
}

// The numbers index cellXfs in stylesXml: 1 is the bold font, and 2 and 3 point at formats 164 and
// 165.
const char* styleAttribute(XlsxFile::Style style)
{
    switch (style) {
    case XlsxFile::Style::Plain:
        return "";
    case XlsxFile::Style::Title:
        return " s=\"1\"";
    case XlsxFile::Style::Date:
        return " s=\"2\"";
    case XlsxFile::Style::Moment:
        return " s=\"3\"";
    }
    return "";
}

const char* const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Formats 164 and 165 are the custom date and moment codes that cellXfs 2 and 3 apply; font 1 is
// the bold title font.
QByteArray stylesXml()
{
    return QByteArray(kXmlHead) + "<styleSheet xmlns=\"" + kMain +
           "\">"
           "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
           "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/></numFmts>"
           "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
           "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
           "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
}

} // namespace

// If the file cannot be opened, construction stops here; finish then reports the file's error
// string.
XlsxFile::XlsxFile(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // DOS time keeps seconds in 2-second steps, e.g. 14:37:09 gives (14 << 11) | (37 << 5) | 4 =
    // 29860.
    m_dosTime = quint16((now.time().hour() << 11) | (now.time().minute() << 5) | (now.time().second() / 2));
    // DOS dates count years from 1980, so earlier clocks are clamped to that year.
    m_dosDate = quint16(((qMax(now.date().year(), 1980) - 1980) << 9) | (now.date().month() << 5) | now.date().day());
    // The slack lets a row push m_pending past kPiece before endRow hands it off.
    m_pending.reserve(kPiece + 4096);
    m_deflating.reserve(kPiece + 4096);
    // The output buffer handed to deflate; each fill is written straight to the file.
    m_compressed.resize(kPiece);
}

XlsxFile::~XlsxFile()
{
    // The worker touches this object's members, so it must finish before they are destroyed.
    awaitDeflating();
    // The deflate state is released when an entry is still open.
    if (m_zipReady)
        deflateEnd(&m_zip);
}

double XlsxFile::serial(qint64 julianDay, qint64 msecsOfDay)
{
    // E.g. one day past kExcelEpoch at noon gives 1 + 43200000 / 86400000 = 1.5.
    return double(julianDay - kExcelEpoch) + double(msecsOfDay) / 86400000.0;
}

void XlsxFile::fail(const QString& error)
{
    // Only the first error is kept, since later ones usually follow from it.
    if (m_error.isEmpty())
        m_error = error;
}

void XlsxFile::write(const char* data, qint64 size)
{
    // Once anything has failed, nothing more reaches the file.
    if (!m_error.isEmpty())
        return;
    if (m_file.write(data, size) != size)
        fail(m_file.errorString());
}

void XlsxFile::beginEntry(const QByteArray& name)
{
    Entry entry;
    entry.name = name;
    // The offset is kept so endEntry can seek back, and the central directory records it.
    entry.offset = m_file.pos();
    m_entries.append(entry);
    // CRC and sizes are filled in when the entry ends. Room is kept for the ZIP64 sizes a sheet
    // past 4 GB needs; until then it is an extra field readers skip.
    QByteArray header;
    put32(header, kLocalHeader);
    put16(header, kVersion);
    // No general-purpose flags are set, so the real sizes go back into this header instead of a
    // data descriptor.
    put16(header, 0);
    put16(header, kDeflated);
    put16(header, m_dosTime);
    put16(header, m_dosDate);
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put16(header, quint16(name.size()));
    // An extra length of 20 is the 4-byte extra header plus 16 bytes of room for two 64-bit sizes.
    put16(header, 20);
    header += name;
    // Under kPadding, the 16 zero bytes stay skipped until endEntry turns them into the ZIP64
    // field.
    put16(header, kPadding);
    put16(header, 16);
    put64(header, 0);
    put64(header, 0);
    write(header.constData(), header.size());

    // Each entry starts from a fresh stream.
    m_zip = z_stream{};
    // The fastest level: the XML of a sheet is repetitive enough to shrink well even so.
    m_zipReady = deflateInit2(&m_zip, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!m_zipReady)
        fail(tr("无法压缩数据"));
    m_inEntry = true;
}

void XlsxFile::deflateBuffered(int flush)
{
    // One piece is deflated and written on a thread of its own while the next is made here.
    awaitDeflating();
    // Swapping hands the filled buffer over without copying it.
    std::swap(m_pending, m_deflating);
    m_pending.clear();
    // The lambda captures this, so the object has to outlive the task; the destructor's wait
    // ensures that.
    m_running = std::async(std::launch::async, [this, flush] { deflatePiece(flush); });
}

void XlsxFile::awaitDeflating()
{
    if (m_running.valid())
        m_running.get();
}

// Runs on the worker thread. It uses m_deflating, m_zip, m_compressed, the file and the last
// entry, while the caller only appends to m_pending.
void XlsxFile::deflatePiece(int flush)
{
    Entry& entry = m_entries.last();
    if (!m_zipReady)
        return;
    // The CRC and size cover the uncompressed XML, piece by piece.
    entry.crc = quint32(
        crc32_z(entry.crc, reinterpret_cast<const Bytef*>(m_deflating.constData()), size_t(m_deflating.size())));
    entry.size += m_deflating.size();
    m_zip.next_in = reinterpret_cast<Bytef*>(m_deflating.data());
    m_zip.avail_in = uInt(m_deflating.size());
    int state = Z_OK;
    do {
        m_zip.next_out = reinterpret_cast<Bytef*>(m_compressed.data());
        m_zip.avail_out = uInt(m_compressed.size());
        state = deflate(&m_zip, flush);
        const qint64 produced = m_compressed.size() - m_zip.avail_out;
        write(m_compressed.constData(), produced);
        entry.compressed += produced;
    } while (state == Z_OK && (m_zip.avail_in > 0 || m_zip.avail_out == 0));
    // Only a stream error is reported; other states simply end the loop.
    if (state == Z_STREAM_ERROR)
        fail(tr("无法压缩数据"));
}

void XlsxFile::endEntry()
{
    // Deflates whatever is pending, even nothing, with Z_FINISH to close the stream, then waits so
    // the sizes are final.
    deflateBuffered(Z_FINISH);
    awaitDeflating();
    if (m_zipReady)
        deflateEnd(&m_zip);
    m_zipReady = false;
    m_inEntry = false;
    const Entry& entry = m_entries.last();
    const qint64 end = m_file.pos();
    // A size at or above 0xFFFFFFFF cannot fit the 32-bit fields, so the sentinels and the ZIP64
    // field are used.
    const bool large = entry.size >= kNone32 || entry.compressed >= kNone32;
    QByteArray fields;
    put32(fields, entry.crc);
    put32(fields, large ? kNone32 : quint32(entry.compressed));
    put32(fields, large ? kNone32 : quint32(entry.size));
    QByteArray extra;
    if (large) {
        put16(extra, 1);
        put16(extra, 16);
        put64(extra, quint64(entry.size));
        put64(extra, quint64(entry.compressed));
    }
    // After a failure the header is left unpatched; the result is an error either way.
    if (!m_error.isEmpty())
        return;
    // The CRC sits at offset 14, after the signature, version, flags, method, time and date; the
    // two sizes follow it.
    if (!m_file.seek(entry.offset + 14))
        return fail(m_file.errorString());
    write(fields.constData(), fields.size());
    if (large) {
        QByteArray version;
        put16(version, kZip64Version);
        // A ZIP64 entry needs version 4.5 at offset 4.
        if (!m_file.seek(entry.offset + 4))
            return fail(m_file.errorString());
        write(version.constData(), version.size());
        // The extra field starts at 30 + the name length; the ZIP64 id 1 overwrites the padding
        // id, and the sizes fill the room.
        if (!m_file.seek(entry.offset + 30 + entry.name.size()))
            return fail(m_file.errorString());
        write(extra.constData(), extra.size());
    }
    // Moves back to the end so the next entry is appended there.
    if (!m_file.seek(end))
        fail(m_file.errorString());
}

void XlsxFile::writeEntry(const QByteArray& name, const QByteArray& content)
{
    beginEntry(name);
    // m_pending is empty here, because each endEntry hands off and clears it.
    m_pending = content;
    endEntry();
}

void XlsxFile::addSheet()
{
    // A new sheet first closes the one that is open.
    if (m_inSheet)
        endSheet();
    // Sheets are numbered from 1, matching the names finish writes.
    ++m_sheets;
    beginEntry("xl/worksheets/sheet" + QByteArray::number(m_sheets) + ".xml");
    m_pending += kXmlHead;
    m_pending += "<worksheet xmlns=\"";
    m_pending += kMain;
    m_pending += "\" xmlns:r=\"";
    m_pending += kRelations;
    m_pending += "\"><sheetData>";
    m_inSheet = true;
}

void XlsxFile::endSheet()
{
    m_pending += "</sheetData></worksheet>";
    endEntry();
    m_inSheet = false;
}

void XlsxFile::beginRow(qint64 row)
{
    // The row number is kept as text, to end each cell reference in the row.
    m_row = QByteArray::number(row);
    m_pending += "<row r=\"";
    m_pending += m_row;
    m_pending += "\">";
}

void XlsxFile::endRow()
{
    m_pending += "</row>";
    // Pieces are handed off only at row ends, so no row is split between them.
    if (m_pending.size() >= kPiece)
        deflateBuffered(Z_NO_FLUSH);
}

void XlsxFile::beginCell(int column, const char* attributes)
{
    // Column names are computed once and cached as columns are first used.
    while (m_columnNames.size() <= column)
        m_columnNames.append(columnName(int(m_columnNames.size())));
    m_pending += "<c r=\"";
    m_pending += m_columnNames.at(column);
    m_pending += m_row;
    m_pending += '"';
    m_pending += attributes;
    m_pending += '>';
}

void XlsxFile::addText(int column, const QByteArray& utf8, Style style)
{
    // Only the title style applies to text; other styles are ignored for text cells.
    beginCell(column, style == Style::Title ? " s=\"1\" t=\"inlineStr\"" : " t=\"inlineStr\"");
    m_pending += "<is><t xml:space=\"preserve\">";
    appendEscaped(m_pending, utf8);
    m_pending += "</t></is></c>";
}

void XlsxFile::addNumber(int column, double value, Style style)
{
    beginCell(column, styleAttribute(style));
    m_pending += "<v>";
    // Written as the shortest text that reads back as the same double, e.g. 0.30000000000000004 in
    // the tests.
    db::appendShortest(m_pending, value);
    m_pending += "</v></c>";
}

// Integers go out without passing through a double, so values past 2^53 stay exact.
void XlsxFile::addInteger(int column, qint64 value)
{
    beginCell(column, "");
    m_pending += "<v>";
    db::appendShortest(m_pending, value);
    m_pending += "</v></c>";
}

QString XlsxFile::finish()
{
    // A file that never opened has nothing to finish; the first error, or else the file's own, is
    // returned.
    if (!m_file.isOpen())
        return m_error.isEmpty() ? m_file.errorString() : m_error;
    if (m_inSheet)
        endSheet();
    // A workbook with no sheets gets one empty sheet.
    if (m_sheets == 0) {
        addSheet();
        endSheet();
    }
    QByteArray sheets, sheetRelations, sheetTypes;
    for (int n = 1; n <= m_sheets; ++n) {
        const QByteArray number = QByteArray::number(n);
        // The sheet names and relation ids follow the sheet numbers, e.g. Sheet2 uses rId2.
        sheets += "<sheet name=\"Sheet" + number + "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
        sheetRelations += "<Relationship Id=\"rId" + number + "\" Type=\"" + kRelations +
                          "/worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
        sheetTypes += "<Override PartName=\"/xl/worksheets/sheet" + number +
                      ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    // Styles take the id after the last sheet, e.g. rId4 with three sheets.
    const QByteArray stylesId = "rId" + QByteArray::number(m_sheets + 1);
    writeEntry("xl/workbook.xml", QByteArray(kXmlHead) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelations +
                                      "\"><sheets>" + sheets + "</sheets></workbook>");
    writeEntry("xl/_rels/workbook.xml.rels",
               QByteArray(kXmlHead) +
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                   sheetRelations + "<Relationship Id=\"" + stylesId + "\" Type=\"" + kRelations +
                   "/styles\" Target=\"styles.xml\"/></Relationships>");
    writeEntry("xl/styles.xml", stylesXml());
    writeEntry("_rels/.rels", QByteArray(kXmlHead) +
                                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                  "<Relationship Id=\"rId1\" Type=\"" +
                                  kRelations + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    writeEntry("[Content_Types].xml",
               QByteArray(kXmlHead) +
                   "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                   "<Override PartName=\"/xl/workbook.xml\" "
                   "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>" +
                   sheetTypes +
                   "<Override PartName=\"/xl/styles.xml\" "
                   "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>");

    // The central directory, with ZIP64 records where an offset no longer fits 32 bits.
    const qint64 directory = m_file.pos();
    // Each entry gets a central record carrying the CRC, sizes and offset that were gathered while
    // writing.
    QByteArray central;
    for (const Entry& entry : std::as_const(m_entries)) {
        const bool large = entry.size >= kNone32 || entry.compressed >= kNone32;
        const bool farOffset = entry.offset >= kNone32;
        QByteArray extra;
        // The ZIP64 field holds only the values whose 32-bit field carries the sentinel, sizes
        // before the offset.
        if (large) {
            put64(extra, quint64(entry.size));
            put64(extra, quint64(entry.compressed));
        }
        if (farOffset)
            put64(extra, quint64(entry.offset));
        put32(central, kCentralHeader);
        put16(central, extra.isEmpty() ? kVersion : kZip64Version);
        put16(central, extra.isEmpty() ? kVersion : kZip64Version);
        put16(central, 0);
        put16(central, kDeflated);
        put16(central, m_dosTime);
        put16(central, m_dosDate);
        put32(central, entry.crc);
        put32(central, large ? kNone32 : quint32(entry.compressed));
        put32(central, large ? kNone32 : quint32(entry.size));
        put16(central, quint16(entry.name.size()));
        // The extra length counts the 4-byte header that is written below.
        put16(central, quint16(extra.isEmpty() ? 0 : extra.size() + 4));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, farOffset ? kNone32 : quint32(entry.offset));
        central += entry.name;
        if (!extra.isEmpty()) {
            put16(central, 1);
            put16(central, quint16(extra.size()));
            central += extra;
        }
    }
    const qint64 directorySize = central.size();
    // ZIP64 end records are needed when the directory starts past 4 GB or the count reaches
    // 0xFFFF.
    const bool far = directory >= kNone32 || m_entries.size() >= 0xFFFF;
    if (far) {
        const qint64 record = directory + directorySize;
        put32(central, kEnd64);
        // The record's size does not count its own leading 12 bytes, which leaves 44.
        put64(central, 44);
        put16(central, kZip64Version);
        put16(central, kZip64Version);
        put32(central, 0);
        put32(central, 0);
        put64(central, quint64(m_entries.size()));
        put64(central, quint64(m_entries.size()));
        put64(central, quint64(directorySize));
        put64(central, quint64(directory));
        put32(central, kEnd64Locator);
        put32(central, 0);
        // The locator points at the ZIP64 end record, which starts right after the directory.
        put64(central, quint64(record));
        put32(central, 1);
    }
    put32(central, kEnd);
    put16(central, 0);
    put16(central, 0);
    // In ZIP64 mode the classic end record holds only sentinels.
    put16(central, far ? 0xFFFF : quint16(m_entries.size()));
    put16(central, far ? 0xFFFF : quint16(m_entries.size()));
    put32(central, far ? kNone32 : quint32(directorySize));
    put32(central, far ? kNone32 : quint32(directory));
    put16(central, 0);
    write(central.constData(), central.size());
    // Buffered bytes are flushed to catch a late write failure.
    if (m_error.isEmpty() && !m_file.flush())
        fail(m_file.errorString());
    // The file is closed whether or not an error occurred.
    m_file.close();
    // Empty on success.
    return m_error;
}

} // namespace cropdesk::exporting
