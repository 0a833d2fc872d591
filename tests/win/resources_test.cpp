// The player's own resources: the hand cursor, the play and stop icons as drawn, the application icon, the pane
// templates and the player's manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <msxml2.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "base/utf16_text_win.h"

namespace {

// The icon drawn at 32 x 32 on white; the colour at (x, y).
COLORREF pixelOfIcon(HICON icon, int x, int y) {
    ScopedScreenDC screen;
    ScopedMemoryDC dc(screen.get());
    ScopedBitmap bitmap(CreateCompatibleBitmap(screen.get(), 32, 32));
    ScopedSelectObject selected(dc.get(), bitmap.get());
    EXPECT_TRUE(selected.ok());
    RECT all = {0, 0, 32, 32};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc.get(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    return GetPixel(dc.get(), x, y);
}

TEST(Resources, PlayAndStopIconsAreBlackShapesOnGrey) {
    HMODULE module = GetModuleHandleA(nullptr);
    struct { int id; COLORREF background; POINT inside; POINT outside; } icons[] = {
        {1004, 0x00F4F4F4, {14, 16}, {26, 4}},   // triangle pointing right
        {1005, 0x00EAEAEA, {16, 16}, {4, 4}},    // square
    };
    for (auto& i : icons) {
        HICON icon = LoadIconA(module, MAKEINTRESOURCEA(i.id));
        ASSERT_NE(icon, nullptr) << "icon " << i.id;
        EXPECT_EQ(pixelOfIcon(icon, i.inside.x, i.inside.y), 0u) << "icon " << i.id;
        EXPECT_EQ(pixelOfIcon(icon, i.outside.x, i.outside.y), i.background) << "icon " << i.id;
        EXPECT_EQ(pixelOfIcon(icon, 0, 0), i.background) << "icon " << i.id << " is opaque";
    }
    // The triangle's tip points right: its right part is thinner than its left.
    HICON play = LoadIconA(module, MAKEINTRESOURCEA(1004));
    EXPECT_EQ(pixelOfIcon(play, 11, 8), 0u);
    EXPECT_EQ(pixelOfIcon(play, 22, 8), 0x00F4F4F4u);
}

TEST(Resources, HandCursorAndApplicationIcon) {
    HMODULE module = GetModuleHandleA(nullptr);
    HCURSOR hand = LoadCursorA(module, MAKEINTRESOURCEA(1003));
    ASSERT_NE(hand, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 6u);
    EXPECT_EQ(info.yHotspot, 0u);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);

    // "A" is the file's icon; the window does not use it.
    EXPECT_NE(FindResourceA(module, "A", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */), nullptr);
    EXPECT_NE(LoadIconA(module, "A"), nullptr);
    for (int pane : {1001, 1002}) EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(pane), MAKEINTRESOURCEA(5)), nullptr);
}

}  // namespace

namespace {

// MSXML 3's DOM document (not in MinGW's uuid library).
const CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};

// The manifest resource of the player executable, as text; empty when missing.
std::string playerManifest() {
    HMODULE player = LoadLibraryExA(VEXAL_PLAYER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!player) return "";
    std::string text;
    HRSRC found = FindResourceA(player, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */);
    HGLOBAL loaded = found ? LoadResource(player, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (bytes) text.assign(bytes, SizeofResource(player, found));
    FreeLibrary(player);
    return text;
}

// Takes the string the parser handed over.
std::string taken(BSTR text) {
    std::string out = text ? narrow(text) : std::string();
    SysFreeString(text);
    return out;
}

struct ManifestElement {
    std::string name;       // without prefix
    std::string space;      // namespace URI
    std::string text;
    std::string parent;     // the parent element's name
    std::string attribute;  // the "name" attribute, if any
};

// Every element of `xml`; false when it is not well-formed XML.
bool parseManifest(const std::string& xml, std::vector<ManifestElement>* elements) {
    IXMLDOMDocument* document = nullptr;
    if (FAILED(CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&document)))) {
        ADD_FAILURE() << "no XML parser";
        return false;
    }
    document->put_async(VARIANT_FALSE);
    std::vector<WCHAR> wide(xml.size() + 1);
    int n = MultiByteToWideChar(CP_UTF8, 0, xml.data(), static_cast<int>(xml.size()), wide.data(),
                                static_cast<int>(wide.size()));
    wide[n] = 0;
    BSTR source = SysAllocString(wide.data());
    VARIANT_BOOL ok = VARIANT_FALSE;
    document->loadXML(source, &ok);
    SysFreeString(source);
    IXMLDOMNodeList* all = nullptr;
    BSTR star = SysAllocString(L"*");
    if (ok == VARIANT_TRUE) document->getElementsByTagName(star, &all);
    SysFreeString(star);
    long count = 0;
    if (all) all->get_length(&count);
    for (long i = 0; i < count; ++i) {
        IXMLDOMNode* node = nullptr;
        all->get_item(i, &node);
        if (!node) continue;
        ManifestElement e;
        BSTR value = nullptr;
        node->get_baseName(&value);
        e.name = taken(value);
        value = nullptr;
        node->get_namespaceURI(&value);
        e.space = taken(value);
        value = nullptr;
        node->get_text(&value);
        e.text = taken(value);
        IXMLDOMNode* parent = nullptr;
        if (SUCCEEDED(node->get_parentNode(&parent)) && parent) {
            value = nullptr;
            parent->get_baseName(&value);
            e.parent = taken(value);
            parent->Release();
        }
        IXMLDOMElement* element = nullptr;
        if (SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) && element) {
            VARIANT attribute;
            VariantInit(&attribute);
            BSTR name = SysAllocString(L"name");
            if (element->getAttribute(name, &attribute) == S_OK && attribute.vt == VT_BSTR) {
                e.attribute = taken(attribute.bstrVal);
                attribute.bstrVal = nullptr;
            }
            VariantClear(&attribute);
            SysFreeString(name);
            element->Release();
        }
        elements->push_back(e);
        node->Release();
    }
    if (all) all->Release();
    document->Release();
    return ok == VARIANT_TRUE;
}

const ManifestElement* findElement(const std::vector<ManifestElement>& all, const char* name) {
    for (const ManifestElement& e : all)
        if (e.name == name) return &e;
    return nullptr;
}

// The player's manifest turns on GDI scaling and asks for the code page of a
// Windows-1252 locale; it declares no DPI awareness (the windows are laid out
// in fixed pixels) and no Common Controls 6.
TEST(Resources, ThePlayerCarriesItsManifest) {
    const std::string xml = playerManifest();
    ASSERT_FALSE(xml.empty()) << "no RT_MANIFEST 1 in the player";
    ASSERT_EQ(CoInitialize(nullptr) >= 0, true);
    std::vector<ManifestElement> all;
    EXPECT_TRUE(parseManifest(xml, &all)) << "not well-formed:\n" << xml;
    CoUninitialize();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].name, "assembly");
    EXPECT_EQ(all[0].space, "urn:schemas-microsoft-com:asm.v1");

    const ManifestElement* scaling = findElement(all, "gdiScaling");
    ASSERT_NE(scaling, nullptr);
    EXPECT_EQ(scaling->space, "http://schemas.microsoft.com/SMI/2017/WindowsSettings");
    EXPECT_EQ(scaling->text, "true");
    EXPECT_EQ(scaling->parent, "windowsSettings");

    const ManifestElement* codePage = findElement(all, "activeCodePage");
    ASSERT_NE(codePage, nullptr);
    EXPECT_EQ(codePage->space, "http://schemas.microsoft.com/SMI/2019/WindowsSettings");
    EXPECT_EQ(codePage->parent, "windowsSettings");
    // The setting takes a locale name and gives the process that locale's ANSI code page.
    WCHAR locale[LOCALE_NAME_MAX_LENGTH] = L"";
    MultiByteToWideChar(CP_UTF8, 0, codePage->text.c_str(), -1, locale, LOCALE_NAME_MAX_LENGTH);
    WCHAR ansi[8] = L"";
    ASSERT_GT(GetLocaleInfoEx(locale, LOCALE_IDEFAULTANSICODEPAGE, ansi, 8), 0) << "unknown locale " << codePage->text;
    EXPECT_STREQ(ansi, L"1252") << codePage->text;

    const ManifestElement* settings = findElement(all, "windowsSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->parent, "application");
    for (const ManifestElement& e : all) {
        EXPECT_NE(e.name, "dpiAware");
        EXPECT_NE(e.name, "dpiAwareness");
        EXPECT_NE(e.name, "dependency");
        EXPECT_NE(e.attribute, "Microsoft.Windows.Common-Controls");
    }
}

}  // namespace
