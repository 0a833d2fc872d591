// Reading a table of questions: a spreadsheet's CSV (comma or semicolon),
// tab-separated text (what a spreadsheet puts on the clipboard), or an .xlsx
// workbook's first sheet (xlsx_reader.h). Text is taken as UTF-8 with or
// without a byte order mark, UTF-16 (with a mark, or recognised by its zero
// bytes), or else Windows-1252; every cell comes out as UTF-8. Portable.
//
// The caller gives the bytes; the table keeps at most `maxRows` rows that hold
// something, and only counts those after them, so a huge file costs no more
// memory than its bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "wording.h"

// Larger files are refused before they are read: no table of questions comes near.
constexpr size_t kMaxTableFileSize = 16u << 20;
// Cells beyond this many in a row are not kept (no quiz has that many fields).
constexpr size_t kMaxTableColumns = 64;

enum class TableStatus {
    Ok,
    Binary,         // holds NUL bytes or is a program or picture: no text table
    TooLarge,       // more than kMaxTableFileSize bytes
    BadWorkbook,    // a zip that is no readable .xlsx (damaged, encrypted, Zip64, no sheet)
};

enum class TableEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252, Workbook };

struct TableRow {
    int number = 0;  // as the spreadsheet numbers it: the first row is 1
    std::vector<std::string> cells;  // UTF-8, as written (quotes undone)
};

struct Table {
    std::vector<TableRow> rows;  // rows with at least one non-blank cell, in order
    int rowsNotKept = 0;         // rows with something in them after the first maxRows
    int firstRowNotKept = 0;     // the number of the first of those
    int lastRowNumber = 0;       // of the last row that holds something
    TableEncoding encoding = TableEncoding::Utf8;
    char delimiter = ';';        // of a text table
};

// Reads `size` bytes as a table, by their content (an .xlsx starts as a zip).
// On failure `table` holds nothing.
TableStatus readTable(const char* data, size_t size, size_t maxRows, Table* table);

// The same for text already in UTF-8 (the clipboard's text).
void readTableText(const std::string& utf8, size_t maxRows, Table* table);

// Adds a row to `table`, or only counts it once maxRows rows are kept; rows of
// blank cells are dropped. For the readers of each format.
void addTableRow(Table* table, int number, std::vector<std::string>* cells, size_t maxRows);

// What went wrong, in English and French.
Wording tableStatusWording(TableStatus status);
