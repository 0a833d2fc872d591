// The table reader: delimiters, quoting, encodings, empty and ragged rows, row limits, and .xlsx workbooks built here with zlib.
#include "table_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// "1[a|b] 3[c]": each row's number and cells.
std::string describe(const Table& t) {
    std::string out;
    for (const TableRow& r : t.rows) {
        if (!out.empty()) out += ' ';
        out += std::to_string(r.number) + "[";
        for (size_t i = 0; i < r.cells.size(); ++i) out += (i ? "|" : "") + r.cells[i];
        out += "]";
    }
    return out;
}

std::string utf16(const std::string& ascii, bool bigEndian, bool mark) {
    std::string out;
    if (mark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

TEST(TableReader, ReadsTextTables) {
    struct Case {
        std::string bytes;
        const char* want;
        char delimiter;
        TableEncoding encoding;
    } cases[] = {
        {"question;r\xC3\xA9ponse\r\nParis;France\r\n", "1[question|réponse] 2[Paris|France]", ';', TableEncoding::Utf8},
        {"a,b\nc,d", "1[a|b] 2[c|d]", ',', TableEncoding::Utf8},
        {"a\tb;c,d\nx\ty", "1[a|b;c,d] 2[x|y]", '\t', TableEncoding::Utf8},
        {"a;b,c\n", "1[a|b,c]", ';', TableEncoding::Utf8},  // a tie goes to the semicolon
        {"\"two\nlines\";\"say \"\"hi\"\"\";\"a;b\"\n", "1[two\nlines|say \"hi\"|a;b]", ';', TableEncoding::Utf8},
        {"\"open\"tail;x\n", "1[opentail|x]", ';', TableEncoding::Utf8},
        {"\"never closed;x\ny", "1[never closed;x\ny]", ';', TableEncoding::Utf8},
        {"\xEF\xBB\xBFq;r\n", "1[q|r]", ';', TableEncoding::Utf8Bom},
        {utf16("q;r\r\nb;c", false, true), "1[q|r] 2[b|c]", ';', TableEncoding::Utf16LE},
        {utf16("q;r\r\nb;c", true, true), "1[q|r] 2[b|c]", ';', TableEncoding::Utf16BE},
        {utf16("q;r\r\nb;c", false, false), "1[q|r] 2[b|c]", ';', TableEncoding::Utf16LE},
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, "1[\xF0\x9F\x98\x80]", ';', TableEncoding::Utf16LE},  // a surrogate pair
        {"\xFF\xFE\x3D\xD8x\0"s, "1[\xEF\xBF\xBDx]", ';', TableEncoding::Utf16LE},        // a lone one
        {"caf\xE9;\x80\n", "1[café|€]", ';', TableEncoding::Windows1252},
        {"a\n\n;\n \t\nb\r\rc\r", "1[a] 5[b] 7[c]", ';', TableEncoding::Utf8},  // blank rows dropped, CR ends
        {"a;b;c\nd\n;;;e", "1[a|b|c] 2[d] 3[|||e]", ';', TableEncoding::Utf8},  // ragged
        {"", "", ';', TableEncoding::Utf8},
    };
    for (const Case& c : cases) {
        Table t;
        ASSERT_EQ(readTable(c.bytes.data(), c.bytes.size(), 1000, &t), TableStatus::Ok) << c.want;
        EXPECT_EQ(describe(t), c.want);
        EXPECT_EQ(t.delimiter, c.delimiter) << c.want;
        EXPECT_EQ(t.encoding, c.encoding) << c.want;
    }
}

TEST(TableReader, RefusesWhatIsNoTable) {
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const std::string program("MZ\x90\0\3\0\0\0", 8);
    Table t;
    EXPECT_EQ(readTable(png.data(), png.size(), 10, &t), TableStatus::Binary);
    EXPECT_EQ(readTable(program.data(), program.size(), 10, &t), TableStatus::Binary);
    EXPECT_TRUE(t.rows.empty());
    const std::string huge(kMaxTableFileSize + 1, 'a');
    EXPECT_EQ(readTable(huge.data(), huge.size(), 10, &t), TableStatus::TooLarge);
    for (TableStatus s : {TableStatus::Binary, TableStatus::TooLarge, TableStatus::BadWorkbook}) {
        EXPECT_FALSE(tableStatusWording(s).fr.empty());
        EXPECT_NE(tableStatusWording(s).fr, tableStatusWording(s).en);
    }
}

TEST(TableReader, KeepsAtMostMaxRowsAndCountsTheRest) {
    std::string text;
    for (int i = 1; i <= 10000; ++i) text += "q" + std::to_string(i) + ";r\n";
    Table all, some;
    ASSERT_EQ(readTable(text.data(), text.size(), 20000, &all), TableStatus::Ok);
    EXPECT_EQ(all.rows.size(), 10000u);
    EXPECT_EQ(all.rows.back().cells[0], "q10000");
    EXPECT_EQ(all.rowsNotKept, 0);
    ASSERT_EQ(readTable(text.data(), text.size(), 97, &some), TableStatus::Ok);
    EXPECT_EQ(some.rows.size(), 97u);
    EXPECT_EQ(some.rowsNotKept, 10000 - 97);
    EXPECT_EQ(some.firstRowNotKept, 98);
    EXPECT_EQ(some.lastRowNumber, 10000);
    // A row of many cells keeps the first kMaxTableColumns; a long cell stays whole.
    const std::string wide = std::string(200, ';') + "\n" + std::string(10000, 'x') + "\n";
    ASSERT_EQ(readTable(wide.data(), wide.size(), 10, &some), TableStatus::Ok);
    EXPECT_EQ(some.rows.size(), 1u);  // the first row is only empty cells
    EXPECT_EQ(some.rows[0].cells[0].size(), 10000u);
    readTableText(std::string(200, 'a') + std::string(100, ';') + "b", 10, &some);
    EXPECT_EQ(some.rows[0].cells.size(), kMaxTableColumns);
}

// A zip written here: each part stored or deflated (raw, as zip writes it).
struct ZipPart {
    std::string name, data;
    bool deflate;
};

void put16(std::string* s, uint32_t v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8 & 0xFF));
}
void put32(std::string* s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

std::string deflated(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string zip(const std::vector<ZipPart>& parts) {
    std::string out, directory;
    for (const ZipPart& p : parts) {
        const std::string body = p.deflate ? deflated(p.data) : p.data;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(p.data.data()),
                                                         static_cast<uInt>(p.data.size())));
        const uint32_t offset = static_cast<uint32_t>(out.size());
        std::string common;
        put16(&common, 20);
        put16(&common, 0);
        put16(&common, p.deflate ? 8 : 0);
        put32(&common, 0);  // time and date
        put32(&common, crc);
        put32(&common, static_cast<uint32_t>(body.size()));
        put32(&common, static_cast<uint32_t>(p.data.size()));
        put16(&common, static_cast<uint32_t>(p.name.size()));
        put16(&common, 0);
        put32(&out, 0x04034b50);
        out += common + p.name + body;
        put32(&directory, 0x02014b50);
        put16(&directory, 20);
        directory += common;
        put16(&directory, 0);  // comment
        put32(&directory, 0);  // disk, attributes
        put32(&directory, 0);
        put32(&directory, offset);
        directory += p.name;
    }
    const uint32_t at = static_cast<uint32_t>(out.size());
    out += directory;
    put32(&out, 0x06054b50);
    put32(&out, 0);
    put16(&out, static_cast<uint32_t>(parts.size()));
    put16(&out, static_cast<uint32_t>(parts.size()));
    put32(&out, static_cast<uint32_t>(directory.size()));
    put32(&out, at);
    put16(&out, 0);
    return out;
}

const char kWorkbook[] =
    "<?xml version=\"1.0\"?><workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Questions\" sheetId=\"7\" r:id=\"rId3\"/><sheet name=\"Autre\" r:id=\"rId1\"/></sheets>"
    "</workbook>";
const char kRelations[] =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId3\" Target=\"/xl/worksheets/questions.xml\"/></Relationships>";
const char kShared[] =
    "<sst count=\"3\"><si><t>question</t></si><si><t xml:space=\"preserve\">r&#233;ponse </t></si>"
    "<si><r><t>Pa</t></r><r><rPr><b/></rPr><t>ris</t></r><rPh><t>ぱり</t></rPh></si><si/></sst>";
const char kSheet[] =
    "<worksheet><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
    "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>2</v></c><c r=\"B4\"><v>12.5</v></c>"
    "<c r=\"C4\" t=\"inlineStr\"><is><t>Tom &amp; &lt;Jerry&gt;</t></is></c><c r=\"D4\" t=\"b\"><v>1</v></c></row>"
    "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>3</v></c><c r=\"B5\" t=\"e\"><v>#DIV/0!</v></c></row>"
    "<row r=\"6\"><c t=\"str\"><f>A1</f><v>formula</v></c><c t=\"s\"><v>99</v></c></row>"
    "</sheetData></worksheet>";

TEST(TableReader, ReadsTheFirstSheetOfAWorkbook) {
    for (bool deflate : {false, true}) {
        const std::string book = zip({{"[Content_Types].xml", "<Types/>", deflate},
                                      {"xl/workbook.xml", kWorkbook, deflate},
                                      {"xl/_rels/workbook.xml.rels", kRelations, deflate},
                                      {"xl/sharedStrings.xml", kShared, deflate},
                                      {"xl/worksheets/sheet1.xml", "<worksheet/>", deflate},
                                      {"xl/worksheets/questions.xml", kSheet, deflate}});
        Table t;
        ASSERT_EQ(readTable(book.data(), book.size(), 100, &t), TableStatus::Ok);
        EXPECT_EQ(t.encoding, TableEncoding::Workbook);
        // Row 5 holds only an empty shared string and an error: dropped. A missing string is empty.
        EXPECT_EQ(describe(t), "1[question||réponse ] 4[Paris|12.5|Tom & <Jerry>|VRAI] 6[formula|]");
    }
    // Without relationships the first sheet is where spreadsheets write it.
    const std::string plain = zip({{"xl/worksheets/sheet1.xml",
                                    "<x:worksheet><x:sheetData><x:row><x:c t=\"inlineStr\"><x:is><x:t>a</x:t></x:is>"
                                    "</x:c></x:row></x:sheetData></x:worksheet>",
                                    true}});
    Table t;
    ASSERT_EQ(readTable(plain.data(), plain.size(), 100, &t), TableStatus::Ok);
    EXPECT_EQ(describe(t), "1[a]");
}

TEST(TableReader, RefusesDamagedWorkbooks) {
    const std::string good = zip({{"xl/worksheets/sheet1.xml", kSheet, true}});
    std::vector<std::string> bad = {
        good.substr(0, good.size() - 10),  // the end record cut
        good.substr(0, 40) + std::string(good.size() - 40, '\0'),
        zip({{"xl/other.xml", kSheet, true}}),  // no sheet
    };
    std::string corrupt = good;
    corrupt[30 + std::string("xl/worksheets/sheet1.xml").size()] = 7;  // a final block of the reserved type
    bad.push_back(corrupt);
    std::string encrypted = good;
    encrypted[good.find("PK\x01\x02") + 8] = 1;  // the directory's flags
    bad.push_back(encrypted);
    std::string huge = good;
    huge.replace(good.find("PK\x01\x02") + 24, 4, "\xFF\xFF\xFF\xFF");  // Zip64's "see the extra field"
    bad.push_back(huge);
    for (size_t i = 0; i < bad.size(); ++i) {
        Table t;
        EXPECT_EQ(readTable(bad[i].data(), bad[i].size(), 100, &t), TableStatus::BadWorkbook) << "case " << i;
        EXPECT_TRUE(t.rows.empty()) << "case " << i;
    }
}

}  // namespace
