// Makes a quiz's web forms natively, with the same portable code as vexal-pack,
// for the tests of the bundle and of the page (no Wine needed):
//   make_web_bundle SOURCE --web FOLDER | --web-single FILE.html | --scorm FILE.zip
#include <cstdio>
#include <string>
#include <vector>

#include "file_io.h"
#include "source_resources.h"
#include "web_bundle.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_web_bundle SOURCE --web FOLDER | --web-single FILE.html | --scorm FILE.zip\n");
        return 2;
    }
    const std::string sourcePath = argv[1], form = argv[2], output = argv[3];
    QuizSource source;
    std::vector<QuizResource> resources;
    if (!resourcesOfSource(sourcePath, &source, &resources)) return 1;
    Wording error;
    bool ok = false;
    if (form == "--web") {
        std::vector<WebFile> files;
        ok = makeWebFolder(source, resources, webPageFiles(), &files, &error) && writeWebFolder(output, files, &error);
    } else if (form == "--web-single") {
        std::string html;
        ok = makeWebSingleFile(source, resources, webPageFiles(), &html, &error) &&
             writeWholeFile(output, html.data(), html.size(), &error);
    } else if (form == "--scorm") {
        std::vector<uint8_t> zip;
        ok = makeScormPackage(source, resources, webPageFiles(), &zip, &error) &&
             writeWholeFile(output, zip.data(), zip.size(), &error);
    } else {
        error = sameInBoth("unknown form " + form);
    }
    if (!ok) std::fprintf(stderr, "make_web_bundle: %s\n", error.en.c_str());
    return ok ? 0 : 1;
}
