// Reading CSV and tab-separated tables (see table_reader.h).
#include "table_reader.h"

#include <cstdint>

#include "utf8_cp1252.h"
#include "xlsx_reader.h"

namespace {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, which the source reader
// then reports as a character the player cannot show.
std::string utf16ToUtf8(const unsigned char* p, size_t size, bool bigEndian) {
    std::string out;
    out.reserve(size);
    auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? (uint32_t(p[i]) << 8 | p[i + 1]) : (uint32_t(p[i + 1]) << 8 | p[i]);
    };
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < size) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(&out, c);
    }
    return out;
}

// UTF-16 without a mark: text of Latin letters has a zero in most of its
// high bytes, and no UTF-8 or 1252 text holds a zero byte.
bool looksLikeUtf16(const unsigned char* p, size_t size, bool* bigEndian) {
    if (size < 4 || size % 2 != 0) return false;
    size_t evenZeros = 0, oddZeros = 0;
    const size_t n = size < 4096 ? size : 4096;
    for (size_t i = 0; i + 1 < n; i += 2) {
        evenZeros += p[i] == 0;
        oddZeros += p[i + 1] == 0;
    }
    const size_t pairs = n / 2;
    if (oddZeros * 2 > pairs && evenZeros * 8 < pairs) {
        *bigEndian = false;
        return true;
    }
    if (evenZeros * 2 > pairs && oddZeros * 8 < pairs) {
        *bigEndian = true;
        return true;
    }
    return false;
}

bool isBlank(const std::string& cell) {
    for (char c : cell) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// The delimiter of the first record: a tab when there is one, else the more
// frequent of semicolon and comma outside quotes (a semicolon on a tie, as
// French spreadsheets write).
char guessDelimiter(const std::string& text) {
    size_t tabs = 0, semicolons = 0, commas = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size() && i < (1u << 16); ++i) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        tabs += c == '\t';
        semicolons += c == ';';
        commas += c == ',';
    }
    if (tabs > 0) return '\t';
    return commas > semicolons ? ',' : ';';
}

// RFC 4180 with a spreadsheet's leniency: a quote opens a quoted cell only at
// its start, a doubled quote inside is one quote, text after the closing quote
// is kept, and a line ends with CR LF, LF or CR alone.
void splitDelimited(const std::string& text, size_t at, char delimiter, size_t maxRows, Table* table) {
    std::vector<std::string> cells;
    std::string cell;
    int number = 1;
    bool quoted = false, cellStarted = false;
    auto endCell = [&] {
        if (cells.size() < kMaxTableColumns) cells.push_back(cell);
        cell.clear();
        cellStarted = false;
    };
    auto endRow = [&] {
        endCell();
        addTableRow(table, number++, &cells, maxRows);
        cells.clear();
    };
    const size_t size = text.size();
    while (at < size) {
        const char c = text[at++];
        if (quoted) {
            if (c == '"') {
                if (at < size && text[at] == '"') {
                    cell.push_back('"');
                    ++at;
                } else {
                    quoted = false;
                }
            } else {
                cell.push_back(c);
            }
        } else if (c == '"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == delimiter) {
            endCell();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && at < size && text[at] == '\n') ++at;
            endRow();
        } else {
            cell.push_back(c);
            cellStarted = true;
        }
    }
    if (!cells.empty() || !cell.empty() || cellStarted) endRow();
}

}  // namespace

void addTableRow(Table* table, int number, std::vector<std::string>* cells, size_t maxRows) {
    bool blank = true;
    for (const std::string& c : *cells) blank = blank && isBlank(c);
    if (blank) return;
    table->lastRowNumber = number;
    if (table->rows.size() >= maxRows) {
        if (table->rowsNotKept++ == 0) table->firstRowNotKept = number;
        return;
    }
    table->rows.push_back({number, std::move(*cells)});
}

void readTableText(const std::string& utf8, size_t maxRows, Table* table) {
    *table = Table();
    size_t at = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    table->delimiter = guessDelimiter(utf8.substr(at, 1u << 16));
    splitDelimited(utf8, at, table->delimiter, maxRows, table);
}

TableStatus readTable(const char* data, size_t size, size_t maxRows, Table* table) {
    *table = Table();
    if (size > kMaxTableFileSize) return TableStatus::TooLarge;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    if (size >= 4 && p[0] == 'P' && p[1] == 'K' && p[2] == 3 && p[3] == 4) {
        const TableStatus status = readXlsxFirstSheet(data, size, maxRows, table) ? TableStatus::Ok
                                                                                   : TableStatus::BadWorkbook;
        if (status != TableStatus::Ok) *table = Table();
        table->encoding = TableEncoding::Workbook;
        return status;
    }
    std::string text;
    TableEncoding encoding;
    bool bigEndian = false;
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        text.assign(data + 3, size - 3);
        encoding = TableEncoding::Utf8Bom;
    } else if (size >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        bigEndian = p[0] == 0xFE;
        text = utf16ToUtf8(p + 2, size - 2, bigEndian);
        encoding = bigEndian ? TableEncoding::Utf16BE : TableEncoding::Utf16LE;
    } else if (looksLikeUtf16(p, size, &bigEndian)) {
        text = utf16ToUtf8(p, size, bigEndian);
        encoding = bigEndian ? TableEncoding::Utf16BE : TableEncoding::Utf16LE;
    } else {
        text.assign(data, size);
        size_t bad;
        encoding = isUtf8(data, size, &bad) ? TableEncoding::Utf8 : TableEncoding::Windows1252;
        if (encoding == TableEncoding::Windows1252) text = cp1252ToUtf8(text);
    }
    // No text table holds a NUL: these are the bytes of a program, a picture, an archive.
    if (text.find('\0') != std::string::npos) return TableStatus::Binary;
    readTableText(text, maxRows, table);
    table->encoding = encoding;
    return TableStatus::Ok;
}

Wording tableStatusWording(TableStatus status) {
    switch (status) {
    case TableStatus::Ok: return {"read", "lu"};
    case TableStatus::Binary:
        return {"is not a table: save it from the spreadsheet as CSV, tab-separated text or .xlsx",
                "n'est pas un tableau : enregistrez-le depuis le tableur en CSV, en texte séparé par des "
                "tabulations ou en .xlsx"};
    case TableStatus::TooLarge:
        return {"is too large for a table of questions (more than 16 MB)",
                "est trop gros pour un tableau de questions (plus de 16 Mo)"};
    case TableStatus::BadWorkbook:
        return {"is an .xlsx workbook that cannot be read (damaged, protected, or without a sheet); save it again "
                "from the spreadsheet, or as CSV",
                "est un classeur .xlsx illisible (abîmé, protégé ou sans feuille) ; enregistrez-le à nouveau "
                "depuis le tableur, ou en CSV"};
    }
    return {"", ""};
}
