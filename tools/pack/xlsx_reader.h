// The first sheet of an .xlsx workbook as a table. An .xlsx is a zip of XML
// parts; this reads the zip's central directory, inflates the few parts it
// needs with our own inflate (src/images/inflate.h), and takes the cells' texts
// from the sheet and its shared strings. Formulas give their cached result,
// numbers their text as stored, dates their serial number. Portable.
//
// Notes on the format (ECMA-376 and the zip APPNOTE): the workbook part
// (xl/workbook.xml) lists the sheets in order, each naming a relationship in
// xl/_rels/workbook.xml.rels whose target is the sheet's part; a cell
// <c r="B3" t="s"><v>4</v></c> holds the fifth shared string, t="inlineStr"
// holds its text in <is><t>, t="str" a formula's text result in <v>.
#pragma once

#include <cstddef>

#include "table_reader.h"

// Workbook entries above this size once inflated are refused: a sheet of 100,000 short
// rows stays well below.
constexpr size_t kMaxXlsxPartSize = 64u << 20;

// Appends the rows of the first sheet to `table` (as addTableRow). False when
// the zip or its parts cannot be read (table then partly filled).
bool readXlsxFirstSheet(const char* data, size_t size, size_t maxRows, Table* table);
