// The first sheet of an .xlsx workbook (see xlsx_reader.h).
#include "xlsx_reader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "images/inflate.h"
#include "utf8_cp1252.h"

// Every check of the zip's bytes goes through this: a damaged workbook fails as a whole.
#define XLSX_CHECK(condition) \
    do {                      \
        if (!(condition)) return false; \
    } while (0)

namespace {

uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

struct ZipEntry {
    std::string name;
    uint32_t method = 0;
    uint32_t flags = 0;
    uint64_t compressedSize = 0, size = 0, localOffset = 0;
};

class Zip {
public:
    Zip(const char* data, size_t size) : p_(reinterpret_cast<const unsigned char*>(data)), size_(size) {}

    // Reads the central directory.
    bool open() {
        // The end record is in the last 22 + 65535 bytes (its comment may be that long).
        XLSX_CHECK(size_ >= 22);
        size_t end = size_ - 22;
        const size_t lowest = size_ > 22 + 65535 ? size_ - 22 - 65535 : 0;
        while (le32(p_ + end) != 0x06054b50) {
            XLSX_CHECK(end > lowest);
            --end;
        }
        const uint32_t count = le16(p_ + end + 10);
        const uint64_t dirSize = le32(p_ + end + 12), dirOffset = le32(p_ + end + 16);
        XLSX_CHECK(dirOffset <= end && dirSize <= end - dirOffset);  // Zip64 writes 0xFFFFFFFF here
        size_t at = static_cast<size_t>(dirOffset);
        for (uint32_t i = 0; i < count; ++i) {
            XLSX_CHECK(at + 46 <= end && le32(p_ + at) == 0x02014b50);
            ZipEntry e;
            e.flags = le16(p_ + at + 8);
            e.method = le16(p_ + at + 10);
            e.compressedSize = le32(p_ + at + 20);
            e.size = le32(p_ + at + 24);
            const size_t nameLength = le16(p_ + at + 28), extra = le16(p_ + at + 30), comment = le16(p_ + at + 32);
            e.localOffset = le32(p_ + at + 42);
            XLSX_CHECK(at + 46 + nameLength + extra + comment <= end);
            e.name.assign(reinterpret_cast<const char*>(p_ + at + 46), nameLength);
            entries_.push_back(e);
            at += 46 + nameLength + extra + comment;
        }
        return true;
    }

    // The bytes of the part called `name` (replaced); false when there is none
    // or it cannot be read.
    bool read(const std::string& name, std::string* out) const {
        out->clear();
        const ZipEntry* e = find(name);
        XLSX_CHECK(e != nullptr);
        XLSX_CHECK((e->flags & 1) == 0);  // encrypted
        XLSX_CHECK(e->size <= kMaxXlsxPartSize);
        XLSX_CHECK(e->localOffset <= size_ && size_ - e->localOffset >= 30);
        const unsigned char* local = p_ + e->localOffset;
        XLSX_CHECK(le32(local) == 0x04034b50);
        const uint64_t dataAt = e->localOffset + 30 + le16(local + 26) + le16(local + 28);
        XLSX_CHECK(dataAt <= size_ && e->compressedSize <= size_ - dataAt);
        const unsigned char* data = p_ + dataAt;
        if (e->method == 0) {
            XLSX_CHECK(e->compressedSize == e->size);
            out->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(e->size));
            return true;
        }
        XLSX_CHECK(e->method == 8);
        out->resize(static_cast<size_t>(e->size));
        InflateSegment segment{data, static_cast<size_t>(e->compressedSize)};
        size_t written = 0;
        const InflateStatus status = inflateRaw(&segment, 1, reinterpret_cast<uint8_t*>(&(*out)[0]) , out->size(),
                                                &written);
        XLSX_CHECK(status == InflateStatus::Ok && written == e->size);
        return true;
    }

    bool has(const std::string& name) const { return find(name) != nullptr; }

private:
    const ZipEntry* find(const std::string& name) const {
        for (const ZipEntry& e : entries_) {
            if (e.name == name) return &e;
        }
        return nullptr;
    }

    const unsigned char* p_;
    size_t size_;
    std::vector<ZipEntry> entries_;
};

// A forward reader of the few XML shapes these parts use: elements, their
// attributes, and text between them. Comments, processing instructions and
// CDATA are passed over.
class XmlReader {
public:
    explicit XmlReader(const std::string& text) : t_(text) {}

    enum Kind { Open, Close, Text, End };

    // The next element start (`name`, attributes in `attrs_`, `selfClosing`),
    // end, or run of text (`text`, entities resolved).
    Kind next() {
        for (;;) {
            if (at_ >= t_.size()) return End;
            if (t_[at_] != '<') {
                const size_t lt = t_.find('<', at_);
                const size_t stop = lt == std::string::npos ? t_.size() : lt;
                text = decodeEntities(t_.substr(at_, stop - at_));
                at_ = stop;
                return Text;
            }
            if (t_.compare(at_, 4, "<!--") == 0) {
                skipPast("-->");
                continue;
            }
            if (t_.compare(at_, 9, "<![CDATA[") == 0) {
                const size_t end = t_.find("]]>", at_ + 9);
                const size_t stop = end == std::string::npos ? t_.size() : end;
                text = t_.substr(at_ + 9, stop - at_ - 9);
                at_ = end == std::string::npos ? t_.size() : end + 3;
                return Text;
            }
            if (t_.compare(at_, 2, "<?") == 0 || t_.compare(at_, 2, "<!") == 0) {
                skipPast(">");
                continue;
            }
            return tag();
        }
    }

    // The value of attribute `name` of the element just opened, "" when absent.
    std::string attribute(const char* name) const {
        for (const auto& a : attrs_) {
            if (a.first == name) return a.second;
        }
        return std::string();
    }

    std::string name;  // of the element opened or closed, without its prefix ("x:c" is "c")
    std::string text;
    bool selfClosing = false;

private:
    void skipPast(const char* end) {
        const size_t at = t_.find(end, at_);
        at_ = at == std::string::npos ? t_.size() : at + std::strlen(end);
    }

    static std::string localName(const std::string& qualified) {
        const size_t colon = qualified.find(':');
        return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    }

    Kind tag() {
        const size_t end = t_.find('>', at_);
        const size_t stop = end == std::string::npos ? t_.size() : end;
        std::string inner = t_.substr(at_ + 1, stop - at_ - 1);
        at_ = end == std::string::npos ? t_.size() : end + 1;
        attrs_.clear();
        const bool closing = !inner.empty() && inner[0] == '/';
        selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing) inner.pop_back();
        size_t i = closing ? 1 : 0;
        const size_t nameStart = i;
        while (i < inner.size() && !isSpace(inner[i])) ++i;
        name = localName(inner.substr(nameStart, i - nameStart));
        while (i < inner.size()) {
            while (i < inner.size() && isSpace(inner[i])) ++i;
            const size_t eq = inner.find('=', i);
            if (eq == std::string::npos) break;
            std::string key = inner.substr(i, eq - i);
            while (!key.empty() && isSpace(key.back())) key.pop_back();
            size_t q = eq + 1;
            while (q < inner.size() && isSpace(inner[q])) ++q;
            if (q >= inner.size() || (inner[q] != '"' && inner[q] != '\'')) break;
            const size_t close = inner.find(inner[q], q + 1);
            if (close == std::string::npos) break;
            attrs_.push_back({localName(key), decodeEntities(inner.substr(q + 1, close - q - 1))});
            i = close + 1;
        }
        return closing ? Close : Open;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        static std::string decodeEntities(const std::string& s) {
        if (s.find('&') == std::string::npos) return s;
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            const size_t semi = s[i] == '&' ? s.find(';', i) : std::string::npos;
            if (semi == std::string::npos || semi - i > 10) {
                out.push_back(s[i]);
                continue;
            }
            const std::string e = s.substr(i + 1, semi - i - 1);
            if (e == "amp") out += '&';
            else if (e == "lt") out += '<';
            else if (e == "gt") out += '>';
            else if (e == "quot") out += '"';
            else if (e == "apos") out += '\'';
            else if (e.size() > 1 && e[0] == '#') {
                const bool hex = e[1] == 'x' || e[1] == 'X';
                uint32_t c = 0;
                bool ok = e.size() > (hex ? 2u : 1u);
                for (size_t k = hex ? 2 : 1; ok && k < e.size(); ++k) {
                    const char d = e[k];
                    uint32_t v;
                    if (d >= '0' && d <= '9') v = uint32_t(d - '0');
                    else if (hex && d >= 'a' && d <= 'f') v = uint32_t(d - 'a' + 10);
                    else if (hex && d >= 'A' && d <= 'F') v = uint32_t(d - 'A' + 10);
                    else ok = false, v = 0;
                    c = c * (hex ? 16 : 10) + v;
                    if (c > 0x10FFFF) ok = false;
                }
                if (!ok) {
                    out.push_back(s[i]);
                    continue;
                }
                if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
                appendUtf8(&out, c);
            } else {
                out.push_back(s[i]);
                continue;
            }
            i = semi;
        }
        return out;
    }

    const std::string& t_;
    size_t at_ = 0;
    std::vector<std::pair<std::string, std::string>> attrs_;
};

// Each <si> as one text: its <t> pieces (rich-text runs too), phonetic guides left out.
std::vector<std::string> sharedStrings(const std::string& xml) {
    std::vector<std::string> out;
    XmlReader r(xml);
    int inPhonetic = 0;
    bool inT = false, inSi = false;
    for (XmlReader::Kind k; (k = r.next()) != XmlReader::End;) {
        if (k == XmlReader::Open && !r.selfClosing) {
            if (r.name == "si") inSi = true, out.emplace_back();
            else if (r.name == "rPh") ++inPhonetic;
            else if (r.name == "t") inT = true;
        } else if (k == XmlReader::Open && r.name == "si") {
            out.emplace_back();
        } else if (k == XmlReader::Close) {
            if (r.name == "si") inSi = false;
            else if (r.name == "rPh" && inPhonetic > 0) --inPhonetic;
            else if (r.name == "t") inT = false;
        } else if (k == XmlReader::Text && inSi && inT && inPhonetic == 0) {
            out.back() += r.text;
        }
    }
    return out;
}

// "BC12" → column 54 (from 0); -1 without letters.
int columnOf(const std::string& reference) {
    int column = 0;
    size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
        column = column * 26 + (reference[i] - 'A' + 1);
        if (column > 16384) return -1;  // past the last column a sheet has
    }
    return i == 0 ? -1 : column - 1;
}

int numberOf(const std::string& s, int otherwise) {
    if (s.empty() || s.size() > 9) return otherwise;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return otherwise;
        n = n * 10 + (c - '0');
    }
    return n;
}

void readSheet(const std::string& xml, const std::vector<std::string>& strings, size_t maxRows, Table* table) {
    XmlReader r(xml);
    std::vector<std::string> cells;
    int rowNumber = 0, column = -1;
    std::string type, value;
    bool inRow = false, inCell = false, inValue = false, inInline = false, inPhonetic = false;
    auto endCell = [&] {
        std::string text = value;
        if (type == "s") {
            const int index = numberOf(value, -1);
            text = index >= 0 && static_cast<size_t>(index) < strings.size() ? strings[static_cast<size_t>(index)]
                                                                            : std::string();
        } else if (type == "b") {
            text = value == "1" ? "VRAI" : "FAUX";
        } else if (type == "e") {
            text.clear();  // #DIV/0! and the like: no text of the author's
        }
        if (column >= 0 && static_cast<size_t>(column) < kMaxTableColumns) {
            if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
            cells[static_cast<size_t>(column)] = text;
        }
        inCell = false;
    };
    for (XmlReader::Kind k; (k = r.next()) != XmlReader::End;) {
        if (k == XmlReader::Open) {
            if (r.name == "row") {
                rowNumber = numberOf(r.attribute("r"), rowNumber + 1);
                cells.clear();
                column = -1;
                inRow = !r.selfClosing;
            } else if (r.name == "c" && inRow) {
                const int at = columnOf(r.attribute("r"));
                column = at >= 0 ? at : column + 1;
                type = r.attribute("t");
                value.clear();
                inCell = true;
                if (r.selfClosing) endCell();
            } else if (inCell && !r.selfClosing) {
                if (r.name == "v") inValue = true;
                else if (r.name == "is") inInline = true;
                else if (r.name == "rPh") inPhonetic = true;
                else if (r.name == "t" && inInline && !inPhonetic) inValue = true;
            }
        } else if (k == XmlReader::Close) {
            if (r.name == "v" || r.name == "t") inValue = false;
            else if (r.name == "is") inInline = false;
            else if (r.name == "rPh") inPhonetic = false;
            else if (r.name == "c" && inCell) endCell();
            else if (r.name == "row" && inRow) {
                addTableRow(table, rowNumber, &cells, maxRows);
                inRow = false;
            }
        } else if (k == XmlReader::Text && inCell && inValue) {
            value += r.text;
        }
    }
}

// The part of the workbook's first sheet: through the relationships, else where
// every spreadsheet writes it.
std::string firstSheetPart(const Zip& zip) {
    std::string workbook, rels;
    std::string id;
    if (zip.read("xl/workbook.xml", &workbook)) {
        XmlReader r(workbook);
        for (XmlReader::Kind k; (k = r.next()) != XmlReader::End;) {
            if (k == XmlReader::Open && r.name == "sheet") {
                id = r.attribute("id");
                break;
            }
        }
    }
    if (!id.empty() && zip.read("xl/_rels/workbook.xml.rels", &rels)) {
        XmlReader r(rels);
        for (XmlReader::Kind k; (k = r.next()) != XmlReader::End;) {
            if (k == XmlReader::Open && r.name == "Relationship" && r.attribute("Id") == id) {
                std::string target = r.attribute("Target");
                if (!target.empty() && target[0] == '/') return target.substr(1);
                return "xl/" + target;
            }
        }
    }
    return "xl/worksheets/sheet1.xml";
}

}  // namespace

bool readXlsxFirstSheet(const char* data, size_t size, size_t maxRows, Table* table) {
    Zip zip(data, size);
    XLSX_CHECK(zip.open());
    std::string sheet, strings;
    XLSX_CHECK(zip.read(firstSheetPart(zip), &sheet));
    std::vector<std::string> shared;
    if (zip.has("xl/sharedStrings.xml")) {
        XLSX_CHECK(zip.read("xl/sharedStrings.xml", &strings));
        shared = sharedStrings(strings);
    }
    readSheet(sheet, shared, maxRows, table);
    return true;
}
