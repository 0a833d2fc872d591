// The web folder, the one-file page and the SCORM package of a quiz.
#include "web_bundle.h"

#include <cctype>
#include <cstdio>

#include "file_formats.h"
#include "file_io.h"
#include "quiz_resources.h"
#include "quiz_source.h"
#include "utf8_cp1252.h"
#include "zip_writer.h"

namespace {

constexpr int kQuizPackage = 104;
constexpr int kCodesPackage = 105;
constexpr int kPictureBase = 400;
constexpr int kAnswerPictureBase = 10400;

// One picture or media file of the quiz as quiz.js lists it.
struct MediaEntry {
    int question;
    const char* role;  // "picture", "answer", "media"
    std::string name;  // in the folder
    const char* type;
    bool swapped;
    const std::vector<uint8_t>* bytes;
};

struct QuizParts {
    const std::vector<uint8_t>* quizPackage = nullptr;
    const std::vector<uint8_t>* codesPackage = nullptr;
    std::vector<MediaEntry> media;
};

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += digits[(v >> shift) & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += two ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

Wording resourceProblem(const QuizResource& r) {
    const std::string name = (r.typeName.empty() ? std::string("RCDATA") : r.typeName) + " " + std::to_string(r.number);
    return {"the resource " + name + " is not one of a quiz's", "la ressource " + name + " n'est pas celle d'un quiz"};
}

// Sorts the resources into the packages and the media files.
bool splitResources(const QuizSource& source, const std::vector<QuizResource>& resources, QuizParts* parts,
                    Wording* error) {
    const bool mediaQuiz = playsMedia(static_cast<int32_t>(source.kind));
    for (const QuizResource& r : resources) {
        const bool img = r.typeName == "IMG", rcdata = r.typeName.empty();
        const int n = r.number;
        if (r.typeName == kVersionResourceType) {
            continue;  // what Windows shows of the executable: nothing for a page
        } else if (r.typeName == "PATCH" && (n == kQuizPackage || n == kCodesPackage)) {
            (n == kQuizPackage ? parts->quizPackage : parts->codesPackage) = &r.bytes;
        } else if ((img || rcdata) && n > kPictureBase && n <= kPictureBase + 96) {
            const int q = n - kPictureBase;
            if (mediaQuiz && img) {
                const MediaFormat format = mediaFormat(r.bytes.data(), r.bytes.size());
                parts->media.push_back({q, "media", "media/q" + std::to_string(q) + "." + mediaExtension(format),
                                        mediaMediaType(format), false, &r.bytes});
            } else {
                const PictureFormat format = pictureFormat(r.bytes.data(), r.bytes.size());
                parts->media.push_back({q, "picture", "media/q" + std::to_string(q) + "." + pictureExtension(format),
                                        pictureMediaType(format), false, &r.bytes});
            }
        } else if ((img || rcdata) && n > kAnswerPictureBase && n <= kAnswerPictureBase + 96) {
            const int q = n - kAnswerPictureBase;
            // IMG answer pictures are stored with their 4-bit halves exchanged: the page exchanges them back.
            std::vector<uint8_t> head(r.bytes.begin(), r.bytes.begin() + (r.bytes.size() < 16 ? r.bytes.size() : 16));
            if (img) swapNibbles(&head);
            const PictureFormat format = pictureFormat(head.data(), head.size());
            parts->media.push_back({q, "answer", "media/a" + std::to_string(q) + "." + (img ? "bin" : pictureExtension(format)),
                                    pictureMediaType(format), img, &r.bytes});
        } else {
            *error = resourceProblem(r);
            return false;
        }
    }
    if (!parts->quizPackage || !parts->codesPackage) {
        *error = {"the quiz has no packages to put in the page", "le quiz n'a pas de paquets à mettre dans la page"};
        return false;
    }
    return true;
}

// quiz.js: the packages as they are in the executable and the list of files,
// each `src` the file's name in the folder or, inline, a data: URL. Swapped
// answer pictures are data: URLs in every form: the page must read their bytes,
// which a page opened from disk cannot fetch.
std::string quizScript(const std::vector<QuizResource>& resources, const QuizParts& parts, bool inline_) {
    std::string js = "// The quiz for its web page (web/bundle-format.md), written by vexal-pack.\n"
                     "globalThis.vexalQuiz = {\n  format: 1,\n  id: \"" + webQuizId(resources) + "\",\n"
                     "  quizPackage: \"" + base64(*parts.quizPackage) + "\",\n"
                     "  codesPackage: \"" + base64(*parts.codesPackage) + "\",\n  files: [";
    for (size_t i = 0; i < parts.media.size(); ++i) {
        const MediaEntry& m = parts.media[i];
        const std::string src = inline_ || m.swapped ? std::string("data:") + (m.swapped ? "application/octet-stream" : m.type) +
                                              ";base64," + base64(*m.bytes)
                                        : m.name;
        js += std::string(i ? "," : "") + "\n    { question: " + std::to_string(m.question) + ", role: \"" + m.role +
              "\", src: \"" + src + "\", type: \"" + m.type + "\"" + (m.swapped ? ", swapped: true" : "") + " }";
    }
    js += parts.media.empty() ? "]\n};\n" : "\n  ]\n};\n";
    return js;
}

const WebFile* pageFile(const std::vector<WebFile>& page, const std::string& name) {
    for (const WebFile& f : page) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

bool needPageFiles(const std::vector<WebFile>& page, std::initializer_list<const char*> names, Wording* error) {
    for (const char* name : names) {
        if (!pageFile(page, name)) {
            *error = {std::string("the page's file ") + name + " is missing (a broken build)",
                      std::string("le fichier ") + name + " de la page manque (une construction défectueuse)"};
            return false;
        }
    }
    return true;
}

std::string textOf(const WebFile& f) { return std::string(f.bytes.begin(), f.bytes.end()); }

// A script's text made safe to stand between <script> and </script>: "</script"
// in any case becomes "<\/script", which reads the same in a string or a pattern.
std::string inlineScript(const std::string& text) {
    std::string out = "<script>\n";
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] != '<' || i + 8 > text.size() || text[i + 1] != '/') continue;
        std::string word = text.substr(i + 2, 6);
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "script") out += '\\';
    }
    return out + "\n</script>\n";
}

// Replaces the tag of index.html that names `file` ("<script src=\"engine.js\" ...></script>",
// "<link ... href=\"vexal.css\">") by `replacement`; false when there is none.
bool replaceTagNaming(std::string* html, const std::string& tag, const std::string& file, const std::string& replacement) {
    const std::string attribute = (tag == "script" ? "src=\"" : "href=\"") + file + "\"";
    for (size_t start = html->find("<" + tag); start != std::string::npos; start = html->find("<" + tag, start + 1)) {
        size_t end = html->find('>', start);
        if (end == std::string::npos) return false;
        if (html->substr(start, end - start).find(attribute) == std::string::npos) continue;
        ++end;
        if (tag == "script") {
            const size_t closing = html->find("</script>", end);
            if (closing == std::string::npos) return false;
            end = closing + 9;
        }
        while (end < html->size() && (*html)[end] == '\n') ++end;
        html->replace(start, end - start, replacement);
        return true;
    }
    return false;
}

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

}  // namespace

std::string webQuizId(const std::vector<QuizResource>& resources) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int number : {kQuizPackage, kCodesPackage}) {
        for (const QuizResource& r : resources) {
            if (r.typeName != "PATCH" || r.number != number) continue;
            for (uint8_t b : r.bytes) hash = (hash ^ b) * 0x100000001B3ull;
            hash = (hash ^ 0xFF) * 0x100000001B3ull;  // the end of one package
        }
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool makeWebFolder(const QuizSource& source, const std::vector<QuizResource>& resources,
                   const std::vector<WebFile>& page, std::vector<WebFile>* files, Wording* error) {
    files->clear();
    QuizParts parts;
    if (!needPageFiles(page, {"index.html", "engine.js", "vexal.js"}, error) ||
        !splitResources(source, resources, &parts, error)) {
        return false;
    }
    *files = page;
    files->push_back({"quiz.js", bytesOf(quizScript(resources, parts, false))});
    for (const MediaEntry& m : parts.media) files->push_back({m.name, *m.bytes});
    return true;
}

bool writeWebFolder(const std::string& folder, const std::vector<WebFile>& files, Wording* error) {
    if (!makeFolder(folder, error)) return false;
    for (const WebFile& f : files) {
        for (size_t slash = f.name.find('/'); slash != std::string::npos; slash = f.name.find('/', slash + 1)) {
            if (!makeFolder(folder + "/" + f.name.substr(0, slash), error)) return false;
        }
        if (!writeWholeFile(folder + "/" + f.name, f.bytes.data(), f.bytes.size(), error)) return false;
    }
    return true;
}

bool makeWebSingleFile(const QuizSource& source, const std::vector<QuizResource>& resources,
                       const std::vector<WebFile>& page, std::string* html, Wording* error) {
    html->clear();
    QuizParts parts;
    if (!needPageFiles(page, {"index.html", "engine.js", "vexal.js", "vexal.css"}, error) ||
        !splitResources(source, resources, &parts, error)) {
        return false;
    }
    std::string text = textOf(*pageFile(page, "index.html"));
    const std::string css = textOf(*pageFile(page, "vexal.css"));
    bool ok = css.find("</style") == std::string::npos &&
              replaceTagNaming(&text, "link", "vexal.css", "<style>\n" + css + "\n</style>\n");
    replaceTagNaming(&text, "link", "manifest.webmanifest", "");
    if (const WebFile* icon = pageFile(page, "icon-192.png")) {
        replaceTagNaming(&text, "link", "icon-192.png",
                         "<link rel=\"icon\" href=\"data:image/png;base64," + base64(icon->bytes) + "\" type=\"image/png\">\n");
    }
    // Inline scripts cannot wait as deferred ones do: they go at the end of the body, in the same order.
    for (const char* script : {"engine.js", "quiz.js", "vexal.js"}) ok = ok && replaceTagNaming(&text, "script", script, "");
    const size_t bodyEnd = text.rfind("</body>");
    if (!ok || bodyEnd == std::string::npos) {
        *error = {"the page's index.html does not load vexal.css, engine.js, quiz.js and vexal.js as expected",
                  "le fichier index.html de la page ne charge pas vexal.css, engine.js, quiz.js et vexal.js comme prévu"};
        return false;
    }
    text.insert(bodyEnd, inlineScript(textOf(*pageFile(page, "engine.js"))) +
                             inlineScript(quizScript(resources, parts, true)) +
                             inlineScript(textOf(*pageFile(page, "vexal.js"))));
    *html = text;
    return true;
}

std::string scormManifest(const QuizSource& source, const std::vector<WebFile>& files) {
    // The source's texts are held in code page 1252, as the player shows them.
    const std::string title = xmlEscaped(source.title.value.empty() ? "Quiz Vexal" : cp1252ToUtf8(source.title.value));
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest identifier=\"vexal-quiz\" version=\"1.0\"\n"
        "          xmlns=\"http://www.imsproject.org/xsd/imscp_rootv1p1p2\"\n"
        "          xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_rootv1p2\"\n"
        "          xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        "          xsi:schemaLocation=\"http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd "
        "http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd "
        "http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd\">\n"
        "  <metadata>\n    <schema>ADL SCORM</schema>\n    <schemaversion>1.2</schemaversion>\n  </metadata>\n"
        "  <organizations default=\"vexal-organization\">\n"
        "    <organization identifier=\"vexal-organization\">\n"
        "      <title>" + title + "</title>\n"
        "      <item identifier=\"vexal-item\" identifierref=\"vexal-sco\" isvisible=\"true\">\n"
        "        <title>" + title + "</title>\n"
        "      </item>\n    </organization>\n  </organizations>\n"
        "  <resources>\n"
        "    <resource identifier=\"vexal-sco\" type=\"webcontent\" adlcp:scormtype=\"sco\" href=\"index.html\">\n";
    for (const WebFile& f : files) xml += "      <file href=\"" + xmlEscaped(f.name) + "\"/>\n";
    xml += "    </resource>\n  </resources>\n</manifest>\n";
    return xml;
}

bool makeScormPackage(const QuizSource& source, const std::vector<QuizResource>& resources,
                      const std::vector<WebFile>& page, std::vector<uint8_t>* zip, Wording* error) {
    zip->clear();
    std::vector<WebFile> files;
    if (!makeWebFolder(source, resources, page, &files, error)) return false;
    const std::vector<uint8_t> manifest = bytesOf(scormManifest(source, files));
    std::vector<ZipEntry> entries{{"imsmanifest.xml", &manifest}};
    for (const WebFile& f : files) entries.push_back({f.name, &f.bytes});
    return writeStoredZip(entries, zip, error);
}
